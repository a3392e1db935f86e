/*
 * Builds a title screen from two interface descriptions and plays its opening as a coroutine that
 * the state's own task table resumes once per Update. The constructor leaves the two banner
 * buttons hidden and inactive; the first Update starts the splash, which slides the foreground in,
 * drops the banners and then activates the buttons. From there a press changes the language,
 * pushes the menu hub or starts a race on a random track. The language is read from the save data
 * whenever it is needed, and a change only flags the foreground, which the next Update rebuilds.
 */
#include "game/states/PreMenuState.h"

#include "engine/core/Frame.h"
#include "engine/localizer/Localizer.h"
#include "engine/meta/Units.h"
#include "engine/state/Manager.h"
#include "engine/system/Debug.h"
#include "engine/system/Util.h"
#include "engine/tween/Transition.h"
#include "game/Globals.h"
#include "game/audio/Audio.h"
#include "game/menus/GodMode.h"
#include "game/menus/MenuRace.h"
#include "game/online/GameSharingService.h"
#include "game/raceui/LoadingScreen.h"
#include "game/save/DataTable.h"
#include "game/states/MenuState.h"
#include "game/tracks/TrackCatalogue.h"
#include "game/ui/Button.h"
#include "game/ui/Label.h"
#include "game/ui/RootNode.h"
#include "game/ui/SkeletonAnimation.h"
#include "game/ui/Sprite.h"
#include "platform/Log.h"
#include "platform/analytics/Analytics.h"
#include "platform/files/FileUtils.h"

namespace states {

using namespace Vesk;

namespace {
constexpr const char* kForeground = "data/game/res/pre-menu-items/foreground-interface.xml";
constexpr const char* kBackground = "data/game/res/pre-menu-items/background-interface.xml";
constexpr const char* kAtlas = "pre-menu-item.atlas";
// The labels of the foreground that name the banners' buttons; they show with the banners.
constexpr const char* kBannerLabels[] = {"quickPlay-text", "mapMenu-text"};

}  // namespace

// The scene behind the title covers the whole screen, whatever its shape.
void CoverScreen(const std::shared_ptr<Sprite>& picture) {
    if (!picture) return;
    // The picture is centred between 0 and the top. A top of 0.75 gives a scale of 0.75 / 0.5625 =
    // 1.33; a top of 0.45 would give 0.8, so the scale is held at 1 and the width stays covered.
    const double top = Units::GetTop();
    picture->SetY(top / 2);
    const double cover = std::max(1.0, top / 0.5625);
    picture->SetScale(cover);
}

namespace {

// Runs as the argument of the base constructor, so the line is logged before the base and the
// members are built.
TablePtr Announce() {
    Log("PreMenuState.__constructor");
    return nullptr;
}

// Null without save data, so callers test the table before they read or set a flag.
TablePtr Tutorials() {
    TablePtr data = G().data;
    return data ? data->Ensure("player")->Ensure("tutorials") : nullptr;
}
}  // namespace

std::string PreMenuState::NextLanguage(const std::string& code) {
    const std::size_t n = std::size(kLanguages);
    // The modulo closes the cycle: "ja" at index 2 gives (2 + 1) % 3 = 0, which is "en".
    for (std::size_t i = 0; i < n; ++i)
        if (code == kLanguages[i].code) return kLanguages[(i + 1) % n].code;
    return "";
}

std::string PreMenuState::CurrentLanguage() {
    return G().data ? G().data->GetText("selectedLanguage", "en") : std::string("en");
}

// root_ has to be set before anything is built, since it is the parent of the interfaces and the
// banners.
PreMenuState::PreMenuState() : GameState(Announce()) {
    auto root = RootNode::Make("PreMenuState_RootNode");
    root_ = root->GetNode();
    SetRootNode(root);

    BuildForeground();
    if (auto description = Interface::LoadDescription(kBackground)) {
        InterfaceParams p;
        p.xml = description->document_element();
        p.parent = root_;
        p.localZ = 1;
        background_ = Interface::Create(p);
        CoverScreen(background_->GetSpriteByName("background"));
    }
    InitQuickPlayButton();
    InitMapMenuButton();
    // BuildForeground ran before the background existed, so its own call placed nothing; the
    // labels get their positions here.
    PlaceBannerLabels();
    // The banners take their place from the background's buttons. Without a background both stay
    // null, which is why later code tests each banner.
    if (background_) {
        quickPlayAnimation_ = MakeAnimation(background_->GetButtonByName("quickPlay"),
                                            "data/game/res/pre-menu-items/quick-match.json");
        mapMenuAnimation_ = MakeAnimation(background_->GetButtonByName("mapMenu"),
                                          "data/game/res/pre-menu-items/world-map.json");
    }
    loadingScreen_ = LoadingScreen::ForGame(root_, 13, &tasks_);
    lastLanguage_ = CurrentLanguage();
    if (G().audio) G().audio->LoadSound({kDropSound});
    GodMode::CreateButtons(root_);
    loaded_ = false;
}

PreMenuState::~PreMenuState() {
    Log("~~~~~~~~~ PreMenuState.__destructor ~~~~~~~~~");
}

void PreMenuState::BuildForeground() {
    // The foreground is off the screen until the splash slides it in; a rebuild keeps its place.
    std::optional<double> y;
    if (foreground_) {
        // Once the splash has moved the foreground to y 0, a new one at its described place would
        // be off the screen again.
        y = foreground_->GetY();
        foreground_->RemoveFromParent();
        foreground_.reset();
    }
    // An XML element is only a handle into its document, so the member keeps the document alive
    // for the foreground. If loading fails, foreground_ stays empty and its users return early.
    foregroundDescription_ = Interface::LoadDescription(kForeground);
    if (!foregroundDescription_) return;
    InterfaceParams p;
    p.xml = foregroundDescription_->document_element();
    p.parent = root_;
    p.localZ = 2;
    foreground_ = Interface::Create(p);
    if (y) foreground_->SetY(*y);
    // The rebuilt nodes are new, so the touch handler, the label positions and the label
    // visibility have to be applied again.
    InitLanguageButton();
    PlaceBannerLabels();
    SetBannerLabelsVisible(bannersShown_);
}

// Reads positions from the background and writes them to the foreground, so it does nothing until
// both are built.
void PreMenuState::PlaceBannerLabels() {
    if (!foreground_ || !background_) return;
    // The ribbons hang over the buttons; the names go right of the ribbons' emblems.
    const double aspect = Units::GetAspectCoefficient();
    for (const char* id : {"quickPlay", "mapMenu"}) {
        auto label = foreground_->GetLabelByName(std::string(id) + "-text");
        auto button = background_->GetButtonByName(id);
        if (!label) continue;
        // The offset shrinks with the aspect coefficient: at 0.8 the label sits 0.0344 to the
        // right of the button's x.
        label->SetX(button->GetX() + 0.043 * aspect);
        label->SetY(button->GetY());
    }
}

// Needs a built foreground; BuildForeground calls it right after creating one.
void PreMenuState::InitLanguageButton() {
    auto button = foreground_->GetButtonByName("language");
    // The wider "ja" cell grows to the right.
    if (const auto& image = button->GetSprite()) image->SetAnchor({0, 0.5});
    ShowLanguageCell();
    button->SetTouchHandler([this](Button& b, TouchPhase phase, const TouchEvent&) {
        b.UpdateButton(b, phase);
        if (phase == TouchPhase::Ended) PressLanguage();
    });
}

// The cells are fractions of the image: "ja" takes the left half, "en" and "fi" a quarter each. A
// language outside the table leaves the current cell as it is.
void PreMenuState::ShowLanguageCell() {
    if (!foreground_) return;
    const std::string code = CurrentLanguage();
    for (const Language& l : kLanguages)
        if (code == l.code)
            if (const auto& image = foreground_->GetButtonByName("language")->GetSprite())
                image->SetRect({l.x, l.y, l.width, l.height});
}

void PreMenuState::InitQuickPlayButton() {
    if (!background_) return;
    auto button = background_->GetButtonByName("quickPlay");
    button->SetTouchHandler([this](Button& b, TouchPhase phase, const TouchEvent&) {
        b.UpdateButton(b, phase);
        if (phase == TouchPhase::Ended) PressQuickPlay();
    });
    // The skeleton banner is drawn in place of the sprite. The button stays inactive until
    // SplashTask activates it or, while the tutorial is pending, until RemoveTutorial does.
    if (const auto& image = button->GetSprite()) image->SetVisible(false);
    button->Deactivate();
}

void PreMenuState::InitMapMenuButton() {
    if (!background_) return;
    auto button = background_->GetButtonByName("mapMenu");
    button->SetTouchHandler([this](Button& b, TouchPhase phase, const TouchEvent&) {
        b.UpdateButton(b, phase);
        if (phase == TouchPhase::Ended) PressMapMenu();
    });
    // Hidden and inactive like the quick-play button, but SplashTask activates this one even while
    // the tutorial is pending.
    if (const auto& image = button->GetSprite()) image->SetVisible(false);
    button->Deactivate();
}

std::shared_ptr<SkeletonAnimation> PreMenuState::MakeAnimation(const std::shared_ptr<Button>& button,
                                                               const std::string& json) {
    const double aspect = Units::GetAspectCoefficient();
    const double top = Units::GetTop();
    SkeletonParams p;
    p.json = json;
    p.atlas = kAtlas;
    p.parent = root_;
    p.localZ = 1;
    p.x = button->GetX();
    // This comes to the button's y plus aspect * top / 5: with a top of 0.5 and an aspect of 0.8,
    // 0.1 - 0.02 = 0.08 above the button.
    p.y = button->GetY() + top / 5 - (1 - aspect) * top / 5;
    p.anchor = button->GetAnchor();
    auto banner = SkeletonAnimation::Create(p);
    // Loaded at the resolution coefficient; the node's own scale adds the aspect coefficient.
    banner->SetScale(aspect);
    // Blends each language's drop into its idle loop, so the change at the end of SplashTask does
    // not jump.
    for (const char* code : {"fi", "en", "ja"})
        banner->SetMix(std::string(code) + "-drop", std::string(code) + "-idle", 0.3);
    banner->SetVisible(false);
    banner->SetAnimation(0, "start", true);
    return banner;
}

// Does not record the state: bannersShown_ does, so that a rebuilt foreground gets the same
// visibility.
void PreMenuState::SetBannerLabelsVisible(bool visible) {
    if (!foreground_) return;
    for (const char* id : kBannerLabels)
        if (auto label = foreground_->GetLabelByName(id)) label->SetVisible(visible);
}

void PreMenuState::ShowSplashscreen() {
    // The key is in the table only while the splash runs, as the task removes it at its end;
    // loaded_ is what keeps Update from starting a second one.
    if (tasks_.Has("SplashScreen")) return;
    tasks_.Start("SplashScreen", SplashTask(this));
}

// Counted from its start, the music and the slide begin at about 1000 ms, the banners drop at
// 1400, the buttons come alive after 2000 and the idle loops start at 2900. It advances only while
// Update resumes the table.
Task PreMenuState::SplashTask(PreMenuState* self) {
    co_await WaitMs(1000);
    if (G().audio) G().audio->PlayMusic(kMusic, true);
    // The slide is not awaited: it takes 500 ms against the 400 ms wait below, so the banners
    // start to drop just before it ends.
    if (self->foreground_) Transition::EaseInQuad(self->tasks_, "foreground", self->foreground_, "y", 0, 500);
    co_await WaitMs(400);
    const std::string code = CurrentLanguage();
    for (const auto& banner : {self->quickPlayAnimation_, self->mapMenuAnimation_})
        if (banner) {
            banner->SetAnimation(0, code + "-drop", false);
            banner->SetVisible(true);
        }
    if (G().audio) G().audio->PlaySound(kDropSound);
    double waited = 0;
    bool enabled = false;
    while (waited < 1500) {
        waited += Delta();
        // Frame times add up, so the mark is passed rather than hit: at 16 ms a frame, 37 frames
        // give 592 and the 38th gives 608. The flag makes this happen once.
        if (!enabled && waited > 600) {
            enabled = true;
            self->bannersShown_ = true;
            self->SetBannerLabelsVisible(true);
            if (self->background_) {
                TablePtr tutorials = Tutorials();
                // With the tutorial pending, only the map button is activated, so the player has
                // to go through the map first.
                if (tutorials && tutorials->GetBool("enterVerururezodu"))
                    self->PlayTutorial();
                else
                    self->background_->GetButtonByName("quickPlay")->Activate();
                self->background_->GetButtonByName("mapMenu")->Activate();
            }
        }
        co_await Yield();
    }
    // Read again because the language button may have been pressed during the drop.
    const std::string now = CurrentLanguage();
    for (const auto& banner : {self->quickPlayAnimation_, self->mapMenuAnimation_})
        if (banner) banner->SetAnimation(0, now + "-idle", true);
    self->tasks_.Remove("SplashScreen");
}

void PreMenuState::PlayTutorial() {
    const double aspect = Units::GetAspectCoefficient();
    const double top = Units::GetTop();
    SkeletonParams p;
    // No member holds the finger; RemoveTutorial finds it under root_ by this id.
    p.id = "tutorial";
    p.json = "data/game/res/menuItems/finger.json";
    p.atlas = "menu-map-details.atlas";
    p.parent = root_;
    p.localZ = 24;
    p.x = 0.7;
    // At an aspect of 1 the finger is at half height; with a top of 0.5 and an aspect of 0.8 it is
    // at 0.25 + 0.05 = 0.3.
    p.y = top / 2 + (1 - aspect) * top / 2;
    auto finger = SkeletonAnimation::Create(p);
    finger->SetScale(aspect);
    finger->SetRotation(-15);
    finger->SetAnimation(0, "tap", true);
}

void PreMenuState::RemoveTutorial() {
    if (background_) background_->GetButtonByName("quickPlay")->Activate();
    // The flag is cleared before the save below, so the stored data has the tutorial as done.
    if (TablePtr tutorials = Tutorials()) tutorials->Set("enterVerururezodu", false);
    if (NodePtr finger = root_->GetChildByName("tutorial")) root_->RemoveChild(finger);
    WriteSaveData(G().data);
}

void PreMenuState::PressLanguage() {
    const std::string next = NextLanguage(CurrentLanguage());
    if (next.empty()) return;
    if (G().localizer) G().localizer->ChangeLanguage(next);
    // Looks the language up again, so it has to follow the change.
    ShowLanguageCell();
    // The banners hang under root_, not under the foreground, so the rebuild does not reach them
    // and they are switched here.
    for (const auto& banner : {quickPlayAnimation_, mapMenuAnimation_})
        if (banner) banner->SetAnimation(0, next + "-idle", true);
    // Every text of the title in the new language, in the new language's font.
    rebuildForeground_ = true;
}

void PreMenuState::PressMapMenu() {
    TablePtr tutorials = Tutorials();
    if (tutorials && tutorials->GetBool("enterVerururezodu")) RemoveTutorial();
    StartMenuState();
}

void PreMenuState::PressQuickPlay() {
    Globals& g = G();
    // Drops the previous choice; SelectTrack below runs only if a track is drawn.
    g.data->Set("selectedArea", "");
    g.global->Set("selectedTrack", MakeTable());
    // Only tracks the game can build are drawn: until every track of the catalogue has its
    // description, the loading screen's own draw could land on one that cannot be raced.
    const CatalogueContext c = LoadingScreen::GameServices().catalogue;
    std::vector<std::pair<std::string, std::string>> raceable, lockedRaceable;
    if (TablePtr areas = c.world ? c.world->GetTable("areas") : nullptr)
        for (const auto& [areaKey, area] : areas->Entries()) {
            TablePtr tracks = area.IsTable() ? area.AsTable()->GetTable("tracks") : nullptr;
            if (!tracks) continue;
            for (const auto& [trackKey, track] : tracks->Entries()) {
                const std::string a = areaKey.AsText(), t = trackKey.AsText();
                // An entry counts only if it is a table and its description exists, for "Beach"
                // and "Track1" at data/game/tracks/Beach/Track1/track.xml.
                if (!track.IsTable() ||
                    !platform::FileExists("data/game/tracks/" + a + "/" + t + "/track.xml"))
                    continue;
                (TrackCatalogue::IsLocked(c, track.AsTable()) ? lockedRaceable : raceable).emplace_back(a, t);
            }
        }
    if (raceable.empty() && !lockedRaceable.empty()) {
        Log("Quick play: no unlocked track can be raced yet, drawing among the locked ones");
        raceable = lockedRaceable;
    }
    if (!raceable.empty()) {
        // The last index is size - 1, so four tracks draw from 0 to 3.
        const auto& [area, track] = raceable[Util::RandomInt(0, static_cast<int>(raceable.size()) - 1)];
        TrackCatalogue::SelectTrack(c, track, area);
    }
    const std::string type = g.gssService && g.gssService->SignedIn() ? "quick" : "single";
    MenuRace::Start(loadingScreen_.get(), tasks_, type);
}

void PreMenuState::LoadMenuState() {
    Manager& manager = *G().manager;
    const std::string current = CurrentLanguage();
    // lastLanguage_ only goes into the log here; the hub's own built language decides whether it
    // is rebuilt.
    Log("data.selectedLanguage: " + current + " other: " + lastLanguage_);
    // The hub's screens hold the texts of the language they were built in.
    if (manager.IsGameStateLoaded("MenuState")) {
        auto hub = std::dynamic_pointer_cast<MenuState>(manager.GetGameState("MenuState"));
        if (!hub || hub->GetBuiltLanguage() != current) manager.DeleteGameState("MenuState");
    }
    // Covers both a hub that was never loaded and one just deleted for its language.
    if (!manager.IsGameStateLoaded("MenuState")) {
        std::shared_ptr<GameState> hub;
        Debug::TracebackCall([&] { hub = std::make_shared<MenuState>(); });
        manager.LoadGameState("MenuState", hub);
    }
}

void PreMenuState::StartMenuState() {
    // The push goes by name, so the hub has to be loaded first.
    LoadMenuState();
    G().manager->PushGameState("MenuState");
}

void PreMenuState::Update() {
    if (!loaded_) {
        ShowSplashscreen();
        loaded_ = true;
    }
    // Done before the tasks resume, so they find the new foreground in this same frame.
    if (rebuildForeground_) {
        rebuildForeground_ = false;
        BuildForeground();
    }
    tasks_.ResumeAll();
}

void PreMenuState::Start() {
    Log("Starting PreMenuState");
    platform::GetAnalytics().ScreenName("PreMenuState");
    lastLanguage_ = CurrentLanguage();
    if (G().gssService) G().gssService->SetNotRace();
}

void PreMenuState::Stop() {
    Log("Stopping PreMenuState");
}

void PreMenuState::Pause() {
    Log("Pausing PreMenuState");
}

// The state is on top again: the loading screen left by a race start is hidden, the title music
// restarts, and a task checks for a rematch.
void PreMenuState::Resume() {
    Log("Resuming PreMenuState");
    platform::GetAnalytics().ScreenName("PreMenuState");
    if (loadingScreen_) loadingScreen_->Hide();
    lastLanguage_ = CurrentLanguage();
    if (G().audio) G().audio->PlayMusic(kMusic, true);
    tasks_.Start("afterRace", AfterRaceTask(this));
}

Task PreMenuState::AfterRaceTask(PreMenuState* self) {
    // A rematch is asked for after the race has left the stack: look one frame later.
    co_await Yield();
    // A rematch starts as "single", even if the race before it was "quick".
    if (MenuRace::TakeRematch()) MenuRace::Start(self->loadingScreen_.get(), self->tasks_, "single");
    self->tasks_.Remove("afterRace");
}

}  // namespace states
