#include "game/states/MenuState.h"

#include <functional>

#include "engine/core/Frame.h"
#include "engine/localizer/Localizer.h"
#include "engine/state/Manager.h"
#include "game/Globals.h"
#include "game/audio/Audio.h"
#include "game/menus/MenuRace.h"
#include "game/raceui/LoadingScreen.h"
#include "game/states/PreMenuState.h"
#include "game/tracks/TrackCatalogue.h"
#include "game/ui/Button.h"
#include "game/ui/Label.h"
#include "game/ui/RootNode.h"
#include "platform/Log.h"
#include "platform/analytics/Analytics.h"

namespace states {

using namespace Vesk;

namespace {
TablePtr Announce() {
    Log("MenuState.__constructor");
    return nullptr;
}

std::string Translate(const std::string& key) {
    return G().localizer ? G().localizer->GetString(key) : key;
}

TablePtr Selected() {
    return G().global ? G().global->GetTable("selectedTrack") : nullptr;
}

bool HasSelection() {
    TablePtr s = Selected();
    return s && s->Get("uid").IsText() && !s->GetText("uid").empty();
}

void OnRelease(const std::shared_ptr<Interface>& screen, const char* id, std::function<void()> action) {
    auto button = screen->GetButtonByName(id);
    button->SetTouchHandler([action = std::move(action)](Button& b, TouchPhase phase, const TouchEvent&) {
        b.UpdateButton(b, phase);
        if (phase == TouchPhase::Ended) action();
    });
}
}  // namespace

MenuState::MenuState() : GameState(Announce()) {
    builtLanguage_ = G().data ? G().data->GetText("selectedLanguage", "en") : std::string("en");
    auto root = RootNode::Make("MenuState_RootNode");
    root_ = root->GetNode();
    SetRootNode(root);
    description_ = Interface::LoadDescription(kDescription);
    if (description_) {
        InterfaceParams p;
        p.xml = description_->document_element();
        p.parent = root_;
        p.localZ = 1;
        screen_ = Interface::Create(p);
        CoverScreen(screen_->GetSpriteByName("background"));
        OnRelease(screen_, "play", [this] { PressPlay(); });
        OnRelease(screen_, "back", [this] { PressBack(); });
        OnRelease(screen_, "previous", [this] { Browse(-1); });
        OnRelease(screen_, "next", [this] { Browse(1); });
    }
    loadingScreen_ = LoadingScreen::ForGame(root_, 13, &tasks_);
}

MenuState::~MenuState() {
    Log("~~~~~~~~~ MenuState.__destructor ~~~~~~~~~");
}

void MenuState::ShowSelection() {
    const CatalogueContext c = LoadingScreen::GameServices().catalogue;
    if (!HasSelection() && c.worlds) {
        // The last unlocked track of the current world, as the world map opens on it.
        TablePtr last = TrackCatalogue::GetLastUnlockedTrack(c);
        const int index = last ? static_cast<int>(last->GetNumber("index")) : 0;
        TablePtr track = index > 0 ? TrackCatalogue::GetTrackByIndex(c, index) : nullptr;
        if (!track) track = TrackCatalogue::GetTrackByIndex(c, TrackCatalogue::GetFirstTrackIndex(c));
        if (track)
            if (auto area = TrackCatalogue::GetAreaByIndex(c, static_cast<int>(track->GetNumber("index"))))
                TrackCatalogue::SelectTrack(c, track->GetText("uid"), area->uid);
    }
    if (!screen_) return;
    TablePtr s = Selected();
    std::string areaName, trackName;
    bool locked = true;
    bool unbuilt = false;
    if (HasSelection()) {
        trackName = Translate(s->GetText("name"));
        if (auto area = TrackCatalogue::GetAreaByIndex(c, static_cast<int>(s->GetNumber("index")))) {
            areaName = Translate(area->area->GetText("name"));
            TablePtr tracks = area->area->GetTable("tracks");
            locked = TrackCatalogue::IsLocked(c, tracks ? tracks->GetTable(s->GetText("uid")) : nullptr);
            // A track whose map is not made yet cannot be raced, open or not.
            unbuilt = !TrackCatalogue::IsBuilt(c, area->uid, s->GetText("uid"));
        }
    }
    if (auto label = screen_->GetLabelByName("area")) label->SetString(areaName);
    if (auto label = screen_->GetLabelByName("track")) label->SetString(trackName);
    if (auto label = screen_->GetLabelByName("locked")) label->SetVisible(locked && !unbuilt);
    if (auto label = screen_->GetLabelByName("unbuilt")) label->SetVisible(unbuilt);
    auto play = screen_->GetButtonByName("play");
    if (locked || unbuilt)
        play->Deactivate();
    else
        play->Activate();
}

void MenuState::Browse(int step) {
    const CatalogueContext c = LoadingScreen::GameServices().catalogue;
    TablePtr s = Selected();
    const int index = s ? static_cast<int>(s->GetNumber("index")) : 0;
    TablePtr track = step < 0 ? TrackCatalogue::GetPreviousTrackFromIndex(c, index)
                              : TrackCatalogue::GetNextTrackFromIndex(c, index);
    if (!track) return;
    if (auto area = TrackCatalogue::GetAreaByIndex(c, static_cast<int>(track->GetNumber("index")))) {
        TrackCatalogue::SelectTrack(c, track->GetText("uid"), area->uid);
        G().data->Set("selectedArea", area->uid);
    }
    ShowSelection();
}

void MenuState::PressPlay() {
    if (!HasSelection()) return;
    MenuRace::Start(loadingScreen_.get(), tasks_, "single");
}

void MenuState::PressBack() {
    Manager& manager = *G().manager;
    if (manager.GetTopGameState() == this) manager.PopGameState();
}

void MenuState::Update() {
    tasks_.ResumeAll();
}

void MenuState::Start() {
    Log("Starting MenuState");
    platform::GetAnalytics().ScreenName("MenuState");
    ShowSelection();
}

void MenuState::Stop() {
    Log("Stopping MenuState");
}

void MenuState::Pause() {
    Log("Pausing MenuState");
}

void MenuState::Resume() {
    Log("Resuming MenuState");
    platform::GetAnalytics().ScreenName("MenuState");
    if (loadingScreen_) loadingScreen_->Hide();
    ShowSelection();
    tasks_.Start("afterRace", AfterRaceTask(this));
}

Task MenuState::AfterRaceTask(MenuState* self) {
    // A rematch is asked for after the race has left the stack: look one frame later.
    co_await Yield();
    if (MenuRace::TakeRematch()) MenuRace::Start(self->loadingScreen_.get(), self->tasks_, "single");
    self->tasks_.Remove("afterRace");
}

}  // namespace states
