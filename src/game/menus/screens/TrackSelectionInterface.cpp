#include "game/menus/screens/TrackSelectionInterface.h"

#include "engine/tween/NodeAnimations.h"
#include "game/Globals.h"
#include "game/raceui/LoadingScreen.h"
#include "game/states/MenuState.h"
#include "game/tracks/TrackCatalogue.h"
#include "platform/Log.h"

namespace Vesk {

namespace {
TablePtr Selected() {
    return G().global ? G().global->GetTable("selectedTrack") : nullptr;
}
}  // namespace

TrackSelectionInterface::TrackSelectionInterface() : MenuScreen("Vesk.TrackSelectionInterface") {}

std::shared_ptr<TrackSelectionInterface> TrackSelectionInterface::Create(const MenuScreenParams& params) {
    auto screen = std::make_shared<TrackSelectionInterface>();
    screen->Build(params, "TrackSelectionInterface");
    screen->SetVisible(false);
    std::weak_ptr<TrackSelectionInterface> weak = screen;
    OnRelease(screen->GetButtonByName("single"), [weak] {
        auto s = weak.lock();
        if (s && !s->locked_) s->GetMenuState().StartPlayState("single");
    });
    OnRelease(screen->GetButtonByName("previous"), [weak] {
        if (auto s = weak.lock()) s->Browse(-1);
    });
    OnRelease(screen->GetButtonByName("next"), [weak] {
        if (auto s = weak.lock()) s->Browse(1);
    });
    OnRelease(screen->GetButtonByName("close"), [weak] {
        if (auto s = weak.lock()) s->Hide();
    });
    auto toggle = screen->GetButtonByName("toggle-type");
    toggle->SetTouchHandler([weak](Button& b, TouchPhase phase, const TouchEvent&) {
        if (phase != TouchPhase::Ended) return;
        auto s = weak.lock();
        const std::string key = SelectedTrackKey();
        // Toggled is the public board; a press switches to the other one.
        if (s && !key.empty())
            s->GetMenuState().SetTrackRecordLabels(key, b.IsToggled() ? "social" : "public");
    });
    // Online races wait for a sign-in and network time.
    screen->GetButtonByName("multi")->Deactivate();
    screen->GetButtonByName("invite")->Deactivate();
    return screen;
}

std::string TrackSelectionInterface::SelectedTrackKey() {
    TablePtr s = Selected();
    if (!s || s->GetText("uid").empty()) return "";
    const CatalogueContext c = LoadingScreen::GameServices().catalogue;
    auto area = TrackCatalogue::GetAreaByIndex(c, static_cast<int>(s->GetNumber("index")));
    return area ? area->uid + "_" + s->GetText("uid") : "";
}

void TrackSelectionInterface::Show() {
    SetVisible(true);
}

void TrackSelectionInterface::Hide() {
    SetVisible(false);
}

void TrackSelectionInterface::LockPlayButtons() {
    locked_ = true;
    GetButtonByName("single")->Deactivate();
}

void TrackSelectionInterface::UnlockPlayButtons() {
    locked_ = false;
    GetButtonByName("single")->Activate();
}

void TrackSelectionInterface::UpdateLabels() {
    TablePtr s = Selected();
    const std::string key = SelectedTrackKey();
    TablePtr medals =
        G().data && G().data->GetTable("guids") ? G().data->GetTable("guids")->GetTable("medals") : nullptr;
    int won = 0;
    for (const char* kind : {"time", "ingredients", "win"}) {
        TablePtr id = G().GUIDS ? G().GUIDS->GetTable("medal_" + key + "_" + kind) : nullptr;
        if (id && medals && medals->GetNumber("guid_" + id->GetText("guid")) > 0) ++won;
    }
    if (auto label = GetLabelByName("medals")) label->SetString(std::to_string(won) + " / 3");
}

void TrackSelectionInterface::SetRecordsScaling(TaskTable& tasks) {
    if (auto labels = GetSpriteByName("record-labels"))
        ScaleObject(tasks, labels, "record-labels-scaling", 0.98, 1.02, 40000);
}

void TrackSelectionInterface::Browse(int step) {
    const CatalogueContext c = LoadingScreen::GameServices().catalogue;
    TablePtr s = Selected();
    const int index = s ? static_cast<int>(s->GetNumber("index")) : 0;
    TablePtr track = step < 0 ? TrackCatalogue::GetPreviousTrackFromIndex(c, index)
                              : TrackCatalogue::GetNextTrackFromIndex(c, index);
    if (!track) return;
    if (auto area = TrackCatalogue::GetAreaByIndex(c, static_cast<int>(track->GetNumber("index"))))
        GetMenuState().SelectTrack(track->GetText("uid"), area->uid);
}

}  // namespace Vesk
