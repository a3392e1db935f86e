/*
 * Shows one selected track and turns presses into races, leaderboards, sign-ins, invitations or a
 * step to a neighbouring track. Create wires the buttons to the private Press methods and to
 * Browse, which act through the hub. The selection is not kept here: selectedTrack in the global
 * table and selectedArea in the save data are read again on each call, so after a change there
 * UpdateLabels has to run before the medals, tent part and badge match. Starting a race is guarded
 * twice, by the buttons' active state and by the locked_ flag.
 */
#include "game/menus/screens/TrackSelectionInterface.h"

#include "engine/localizer/Localizer.h"
#include "engine/meta/Units.h"
#include "engine/tween/NodeAnimations.h"
#include "game/Globals.h"
#include "game/menus/UpdateInterface.h"
#include "game/menus/screens/InviteInterface.h"
#include "game/online/GameSharingService.h"
#include "game/raceui/LoadingScreen.h"
#include "game/states/MenuState.h"
#include "game/tracks/TrackCatalogue.h"
#include "game/ui/Label.h"
#include "platform/Log.h"
#include "platform/analytics/Analytics.h"

namespace Vesk {

namespace {

TablePtr Selected() {
    return G().global ? G().global->GetTable("selectedTrack") : nullptr;
}

std::string SelectedArea() {
    return G().data ? G().data->GetText("selectedArea") : "";
}

std::string SelectedUid() {
    TablePtr s = Selected();
    return s ? s->GetText("uid") : "";
}

// Only reads: a map that is not in the save yet gives null, and callers treat that as nothing won
// or found.
TablePtr Guids(const char* map) {
    TablePtr guids = G().data ? G().data->GetTable("guids") : nullptr;
    return guids ? guids->GetTable(map) : nullptr;
}

// The guid key of an identifier; nothing when GUIDS does not know the name.
std::optional<std::string> GuidKey(const std::string& name) {
    TablePtr id = G().GUIDS ? G().GUIDS->GetTable(name) : nullptr;
    if (!id || id->GetText("guid").empty()) return std::nullopt;
    return "guid_" + id->GetText("guid");
}

void MirrorImage(const std::shared_ptr<Button>& button) {
    if (auto image = button ? button->GetSprite() : nullptr) image->SetScaleX(-std::abs(image->GetScaleX()));
}

// The kind ends both the node names ("achievement-time") and the medal names; the column is the
// left edge of its cell in the medal sheet, as a fraction of the width.
struct MedalKind {
    const char* kind;
    double column;
};
constexpr MedalKind kMedalKinds[] = {{"time", 0}, {"ingredients", 0.333333333}, {"win", 0.666666667}};

}  // namespace

TrackSelectionInterface::TrackSelectionInterface() : MenuScreen("Vesk.TrackSelectionInterface") {}

// Builds the screen hidden, with the online buttons off. The ball panel is made here and not in
// the constructor, because it calls shared_from_this, which needs a shared owner to exist already.
std::shared_ptr<TrackSelectionInterface> TrackSelectionInterface::Create(const MenuScreenParams& params) {
    auto screen = std::make_shared<TrackSelectionInterface>();
    screen->Build(params, "TrackSelection interface");
    // Cells of the tent sheet by track uid. UpdateLabels hides the tent part for a uid that is not
    // listed.
    screen->tentPartsTable_ = {{"Track1", {0.33, 0, 0.33, 0.5}},   {"Track2", {0.66, 0, 0.33, 0.5}},
                               {"Track3", {0, 0, 0.33, 0.5}},      {"Track4", {0, 0.5, 0.33, 0.5}},
                               {"Track5", {0.33, 0.5, 0.33, 0.5}}, {"Track6", {0.66, 0.5, 0.33, 0.5}}};
    CoverScreen(*screen->GetSpriteByName("track-selection-background"));
    // The screen owns the buttons and the buttons own their handlers, so a strong pointer captured
    // there would form a cycle and the screen would never be freed.
    std::weak_ptr<TrackSelectionInterface> weak = screen;

    auto board = screen->GetButtonByName("line1");
    // Only the image is hidden; the button itself stays and still takes the press on the board.
    if (board->GetSprite()) board->GetSprite()->SetVisible(false);
    OnRelease(board, [weak] {
        if (auto s = weak.lock()) s->PressBoard();
    });
    OnRelease(screen->GetButtonByName("previous"), [weak] {
        if (auto s = weak.lock()) s->Browse(-1);
    });
    OnRelease(screen->GetButtonByName("next"), [weak] {
        if (auto s = weak.lock()) s->Browse(1);
    });
    MirrorImage(screen->GetButtonByName("next"));
    screen->GetLabelByName("empty-score-table")->SetVisible(false);
    screen->GetLabelByName("info")->SetVisible(false);
    board->SetRotation(3);
    // Set before SetRecordsScaling runs, which takes the board's scale at that moment as the
    // middle of its breathing.
    board->SetScale(Units::GetAspectCoefficient() != 1 ? 0.66 : 0.8);

    OnRelease(screen->GetButtonByName("single"), [weak] {
        if (auto s = weak.lock()) s->PressSingle();
    });
    OnRelease(screen->GetButtonByName("multi"), [weak] {
        if (auto s = weak.lock()) s->PressMulti();
    });
    OnRelease(screen->GetButtonByName("invite"), [weak] {
        if (auto s = weak.lock()) s->PressInvite();
    });
    auto toggle = screen->GetButtonByName("toggle-type");
    toggle->SetTouchHandler([weak](Button& b, TouchPhase phase, const TouchEvent&) {
        auto s = weak.lock();
        if (!s) return;
        // Has to be read before UpdateButton, which may flip the toggle. A cancelled touch is put
        // back to this value.
        if (phase == TouchPhase::Began) s->toggledBeforeTouch_ = b.IsToggled();
        b.UpdateButton(b, phase);
        if (phase == TouchPhase::Cancelled) {
            // A touch that slid off changes nothing: the toggle shows the stored type again.
            b.SetToggled(s->toggledBeforeTouch_);
            if (s->toggledBeforeTouch_)
                b.ManualSelect();
            else
                b.ManualDeselect();
            return;
        }
        if (phase != TouchPhase::Ended) return;
        Log("ToggleRecordType");
        const std::string key = SelectedArea() + "_" + SelectedUid();
        // Read after UpdateButton, so it is the new state: toggled asks for the public records,
        // untoggled for the social ones.
        const std::string type = b.IsToggled() ? "public" : "social";
        s->GetMenuState().SetTrackRecordLabels(key, type);
        platform::GetAnalytics().Event("Button", "Show_" + type, "TrackSelectionToggleRecordType");
    });
    MirrorImage(toggle);

    screen->SetVisible(false);
    screen->GetSpriteByName("load-indicator")->SetVisible(false);
    // The description's scale fits our card sheet; the aspect shrinks it on wide screens.
    auto picture = screen->GetSpriteByName("current-track");
    picture->SetScale(picture->GetScale() * 0.8 * Units::GetAspectCoefficient());

    // Ball mode: the badge of a held unlock, the buy button and their panel.
    auto badge = screen->GetButtonByName("achievement-ball");
    badge->SetTouchHandler([weak](Button& b, TouchPhase phase, const TouchEvent&) {
        auto image = b.GetSprite();
        if (phase == TouchPhase::Began && image) image->SetScale(1.2);
        if ((phase == TouchPhase::Cancelled || phase == TouchPhase::Ended) && image) image->SetScale(1);
        if (phase == TouchPhase::Ended)
            if (auto s = weak.lock()) s->OpenInspectBallInterface();
    });
    TaskTable& tasks = screen->GetMenuState().GetTasks();
    ScaleObject(tasks, badge, "Scale ball button", 1, 1.1, 10000);
    // May be null when the panel's description is missing; the screen then works without the
    // panel.
    screen->unlockBall_ = screen->GetBallShopInterface(tasks);
    if (screen->unlockBall_) screen->AddChild(screen->unlockBall_, 20);
    auto buy = screen->GetButtonByName("buyBall");
    buy->SetVisible(false);
    OnRelease(buy, [weak] {
        if (auto s = weak.lock()) s->OpenBuyBallInterface();
    });
    RotateObject(tasks, buy, "buyBallrotate", 1, -2, 2, 400);
    screen->unlockBallText_ = G().localizer ? G().localizer->GetString("sykwr9") : "sykwr9";
    screen->ballModeText_ = G().localizer ? G().localizer->GetString("egddii") : "egddii";

    // Online races wait for a sign-in and network time (the hub's game-service task).
    screen->GetButtonByName("multi")->Deactivate();
    screen->GetButtonByName("invite")->Deactivate();
    return screen;
}

// Takes the area from the track's index in the catalogue and not from selectedArea, so the key
// names the area the track really lies in. It is also empty when the catalogue has no area for the
// index.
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

// The panel is closed as well, or it would still be open the next time the screen is shown.
void TrackSelectionInterface::Hide() {
    SetVisible(false);
    if (unlockBall_) unlockBall_->SetVisible(false);
}

// Sets the flag as well as the buttons, because CanStartRace and PressInvite go by the flag even
// if something else activates a button later.
void TrackSelectionInterface::LockPlayButtons() {
    locked_ = true;
    for (const char* id : {"single", "invite", "multi"}) GetButtonByName(id)->Deactivate();
}

void TrackSelectionInterface::UnlockPlayButtons() {
    locked_ = false;
    for (const char* id : {"single", "invite", "multi"}) GetButtonByName(id)->Activate();
}

bool TrackSelectionInterface::CanStartRace() const {
    // The game-service task may wake "multi" and "invite" on any track; a locked one still never
    // races.
    if (locked_) return false;
    const std::string character = G().data ? G().data->GetText("selectedCharacterId") : "";
    return !SelectedUid().empty() && !character.empty();
}

// Signed in, it opens the track's leaderboard by guid; otherwise it starts the sign-in and asks
// for the record labels. A hub without a signedIn callback counts as signed out. The guid is
// passed as GUIDS holds it, without the "guid_" prefix of the save.
void TrackSelectionInterface::PressBoard() {
    const std::string key = SelectedArea() + "_" + SelectedUid();
    states::MenuState& hub = GetMenuState();
    GameSharingService* service = hub.GetServices().leaderboards;
    platform::Analytics& analytics = platform::GetAnalytics();
    if (hub.GetServices().signedIn && hub.GetServices().signedIn()) {
        analytics.ScreenName("GoogleUiLeaderboards");
        TablePtr id = G().GUIDS ? G().GUIDS->GetTable(key) : nullptr;
        if (service && id)
            service->ShowLeaderboardByTrackGuid(id->GetText("guid"));
        else
            Log("TrackSelectionInterface: no board to show for " + key);
    } else {
        analytics.ScreenName("GoogleUiLogin");
        if (service)
            service->SignIn(std::static_pointer_cast<Node>(hub.GetUpdateInterface()), &hub.GetTasks());
        hub.CreateGpgsUpdateCoroutine();
        hub.SetTrackRecordLabels(key);
    }
    // Reported last in both cases, so later events are counted under this screen and not under the
    // leaderboard or login.
    analytics.ScreenName("TrackSelection" + SelectedArea() + SelectedUid());
}

void TrackSelectionInterface::PressSingle() {
    if (CanStartRace()) GetMenuState().StartPlayState("single");
}

// Signed out, the press opens the invite box instead of racing, even on a locked track, because
// CanStartRace is only asked after the sign-in check.
void TrackSelectionInterface::PressMulti() {
    Log("multiplayer");
    states::MenuState& hub = GetMenuState();
    const bool signedIn = hub.GetServices().signedIn && hub.GetServices().signedIn();
    if (!signedIn) {
        if (auto invite = hub.GetInviteInterface()) invite->OpenInviteBox();
        return;
    }
    if (CanStartRace()) hub.StartPlayState("quick");
}

// Needs no character yet, unlike a race; only the lock stops it.
void TrackSelectionInterface::PressInvite() {
    if (locked_) return;
    if (auto invite = GetMenuState().GetInviteInterface()) invite->OpenInviteBox();
}

// Works in a fixed order: ball mode, tent part, medals. Without a selected track nothing changes,
// and when UpdateBall fails the tent part and medals keep what they showed before.
void TrackSelectionInterface::UpdateLabels() {
    if (!IsVisible() && unlockBall_) unlockBall_->SetVisible(false);
    const std::string area = SelectedArea(), uid = SelectedUid();
    if (uid.empty()) return;
    if (!UpdateBall(area, uid)) return;

    // The tent parts are the island's own.
    auto tentSprite = GetSpriteByName("tent-part");
    auto tentLabel = GetLabelByName("tent-part");
    const std::string world = G().data ? G().data->GetText("selectedWorld") : "";
    const auto tent = GuidKey("tent_" + uid);
    const auto cell = tentPartsTable_.find(uid);
    // Three conditions must hold: the island is the selected world, the part has a guid and the
    // sheet has a cell for this track. Otherwise the sprite and label are hidden, so nothing stays
    // from the last track.
    if (world == "ZappelsIsland" && tent && cell != tentPartsTable_.end()) {
        TablePtr parts = Guids("tentParts");
        const bool found = parts && parts->Has(*tent);
        tentSprite->SetTexture(found ? "tent-map-color.png" : "tent-map-grey.png");
        tentSprite->SetRect(cell->second);
        tentSprite->SetVisible(true);
        tentLabel->SetString(found ? "1/1" : "0/1");
        tentLabel->SetVisible(true);
    } else {
        tentSprite->SetVisible(false);
        tentLabel->SetVisible(false);
    }

    // Medals.
    const CatalogueContext c = LoadingScreen::GameServices().catalogue;
    TablePtr areas = c.world ? c.world->GetTable("areas") : nullptr;
    TablePtr areaTable = areas ? areas->GetTable(area) : nullptr;
    TablePtr tracks = areaTable ? areaTable->GetTable("tracks") : nullptr;
    const bool hasTracks = tracks && tracks->Count() > 0;
    TablePtr medals = Guids("medals");
    // Each medal stands alone: one without a guid is logged and hidden while the others are still
    // shown. In an area without tracks all three are hidden.
    for (const MedalKind& m : kMedalKinds) {
        auto sprite = GetSpriteByName(std::string("achievement-") + m.kind);
        auto label = GetLabelByName(std::string("achievement-") + m.kind);
        if (!hasTracks) {
            sprite->SetVisible(false);
            label->SetVisible(false);
            continue;
        }
        const std::string name = "medal_" + area + "_" + uid + "_" + m.kind;
        const auto key = GuidKey(name);
        if (!key) {
            Log("TrackSelectionInterface: no identifier " + name + "; the medals are not shown");
            sprite->SetVisible(false);
            label->SetVisible(false);
            continue;
        }
        sprite->SetVisible(true);
        // A medal counts as won when its entry is a number, and that number is the count shown: 3
        // gives "x 3" and the cell one row further along in y.
        const bool won = medals && medals->Get(*key).IsNumber();
        if (won) {
            label->SetString("x " + std::to_string(static_cast<long long>(medals->GetNumber(*key))));
            sprite->SetRect({m.column, 0.25, 0.333333333, 0.25});
        } else {
            label->SetString("x 0");
            sprite->SetRect({m.column, 0, 0.333333333, 0.25});
        }
        label->SetVisible(true);
    }
}

void TrackSelectionInterface::SetRecordsScaling(TaskTable& tasks) {
    // The scale is read only for the first start. Reading it again in mid-breath would take a
    // shifted value as the middle and let the board drift. From 0.8 it moves between 0.78 and
    // 0.82.
    if (tasks.Has(kScalingTask)) return;
    auto board = GetButtonByName("line1");
    const double s = board->GetScale();
    ScaleObject(tasks, board, kScalingTask, s - 0.02, s + 0.02, 40000);
}

// Without a selection the search starts from index 0. The area is looked up from the track found,
// because the neighbour may lie in another area than the current track.
void TrackSelectionInterface::Browse(int step) {
    const CatalogueContext c = LoadingScreen::GameServices().catalogue;
    TablePtr s = Selected();
    const int index = s ? static_cast<int>(s->GetNumber("index")) : 0;
    TablePtr track = step < 0 ? TrackCatalogue::GetPreviousTrackFromIndex(c, index)
                              : TrackCatalogue::GetNextTrackFromIndex(c, index);
    if (!track) return;
    auto area = TrackCatalogue::GetAreaByIndex(c, static_cast<int>(track->GetNumber("index")));
    if (!area) return;
    platform::GetAnalytics().ScreenName("TrackSelection" + area->uid + track->GetText("uid"));
    GetMenuState().SelectTrack(track->GetText("uid"), area->uid);
}

}  // namespace Vesk
