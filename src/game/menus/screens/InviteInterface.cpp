/*
 * Takes two or more players from an invitation to a shared race. A signed-in player either picks
 * friends to invite or opens the inbox; a task then waits for the service's answer and the
 * avatars, and on success opens the waiting room. There another task feeds the player list to the
 * rooms every frame, and its callbacks redraw the slots, show the host's play button, start a
 * joiner's race or report an error. The screen, its tasks and the race share one RealTimeRooms
 * object, made on first use. Named entries in the task table also serve as locks against repeated
 * presses, so the names must stay distinct.
 */
#include "game/menus/screens/InviteInterface.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "engine/core/Frame.h"
#include "engine/core/Value.h"
#include "engine/meta/Units.h"
#include "game/Globals.h"
#include "game/menus/screens/ForegroundInterface.h"
#include "game/menus/screens/TrackSelectionInterface.h"
#include "game/online/rooms/RealTimeRooms.h"
#include "game/online/rooms/RoomClient.h"
#include "game/progression/CharacterData.h"
#include "game/raceui/LoadingScreen.h"
#include "game/states/MenuState.h"
#include "game/tracks/TrackCatalogue.h"
#include "game/ui/SceneServices.h"
#include "platform/Log.h"
#include "platform/analytics/Analytics.h"

namespace Vesk {

namespace {

// Without a translate service the key itself is shown.
std::string Text(const std::string& key) {
    return Services().translate ? Services().translate(key) : key;
}

// Null when there is no global table, and the callers test for that.
TablePtr Selected() {
    return G().global ? G().global->GetTable("selectedTrack") : nullptr;
}

// Returns null when no sprite has the id, which lets the indicator code try one screen and then
// another.
std::shared_ptr<Sprite> FindSprite(const Interface& screen, const std::string& id) {
    for (const auto& s : screen.GetSprites())
        if (s->GetId() == id) return s;
    return nullptr;
}

// A null node, a missing child and a child of another type all give null, so callers need a single
// test.
std::shared_ptr<Sprite> ChildSprite(const NodePtr& node, const std::string& id) {
    return node ? std::dynamic_pointer_cast<Sprite>(node->GetChildByName(id)) : nullptr;
}

std::shared_ptr<Label> ChildLabel(const NodePtr& node, const std::string& id) {
    return node ? std::dynamic_pointer_cast<Label>(node->GetChildByName(id)) : nullptr;
}

// A service that supplies no shader leads to a null shader being set on the node.
void Look(Node& node, bool grey) {
    auto& s = Services();
    auto shader =
        grey ? (s.grayShader ? s.grayShader() : nullptr) : (s.normalShader ? s.normalShader() : nullptr);
    node.SetShader(shader);
}

// The selected track's key parts: area uid and track uid; empty without a selection.
std::pair<std::string, std::string> SelectedTrack() {
    // The selection stores the track's uid but only the index of its area, so the area's uid has
    // to come from the catalogue. If no area has that index the pair is empty, as it is without a
    // selection.
    TablePtr s = Selected();
    if (!s || s->GetText("uid").empty()) return {};
    const CatalogueContext c = LoadingScreen::GameServices().catalogue;
    auto area = TrackCatalogue::GetAreaByIndex(c, static_cast<int>(s->GetNumber("index")));
    return area ? std::pair{area->uid, s->GetText("uid")} : std::pair<std::string, std::string>{};
}

// The catalogue's records of the selected track's area and of the track itself.
std::pair<TablePtr, TablePtr> SelectedRecords() {
    const auto [areaUid, trackUid] = SelectedTrack();
    const CatalogueContext c = LoadingScreen::GameServices().catalogue;
    if (areaUid.empty()) return {};
    // A friend may invite to a track of a world this player is not in.
    std::vector<TablePtr> worlds{c.world};
    // The current world is already first in the list, so it wins when several worlds hold an area
    // with the same uid. It may turn up again here, which only repeats a failed lookup.
    if (c.worlds)
        for (const auto& [key, world] : c.worlds->Entries()) worlds.push_back(world.AsTable());
    // The first world whose area has a track table decides. If the track is not in that table, the
    // area record is returned with a null track.
    for (const TablePtr& world : worlds) {
        TablePtr areas = world ? world->GetTable("areas") : nullptr;
        TablePtr area = areas ? areas->GetTable(areaUid) : nullptr;
        TablePtr tracks = area ? area->GetTable("tracks") : nullptr;
        if (tracks) return {area, tracks->GetTable(trackUid)};
    }
    return {};
}

}  // namespace

InviteInterface::InviteInterface() : MenuScreen("Vesk.InviteInterface") {
    // Each screen polls its own rooms, whatever other screens share the hub's task table.
    static int made = 0;
    // The first screen keeps the plain name and the second gets "#2", because made has already
    // been increased when the suffix is built.
    if (made++ > 0) pollTask_ += "#" + std::to_string(made);
}

// Builds the screen hidden. The services must be set before the rooms are connected, as Rooms()
// reads its factory from them.
std::shared_ptr<InviteInterface> InviteInterface::Create(const MenuScreenParams& params) {
    auto screen = std::make_shared<InviteInterface>();
    screen->Build(params, "InviteInterface");
    screen->SetVisible(false);
    screen->services_ = InviteServices::FromGlobals();
    const unsigned seed =
        static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count() & 0xffffffffu);
    screen->random_.seed(seed);
    // With a room service named, the player is there to be invited from the start.
    if (const char* rooms = std::getenv("FENNOK_ROOMS"); rooms && *rooms) screen->ConnectRooms();
    // Runs of two game processes play a friend game without anyone at the keyboard.
    if (const char* role = std::getenv("FENNOK_FRIEND_GAME"); role && *role && screen->rooms_)
        screen->Tasks().Start("InviteInterface:scripted",
                              ScriptedTask(std::static_pointer_cast<InviteInterface>(screen), role));
    // The texts are looked up once and kept for later use by the tasks. The scripted task may
    // already be started, but it waits 1500 ms before it opens a box, so they are filled by then.
    screen->waitingOthersText_ = Text("3ggs3c");
    screen->waitingHostText_ = Text("nwnnxu");
    screen->signInText_ = Text("aaahtd");
    screen->explainText_ = Text("ycwfjf");
    screen->friendTitleText_ = Text("n7p0wn");
    screen->hostLeftText_ = Text("5e60a5");
    screen->notEnoughText_ = Text("a146d6");
    screen->errorText_ = Text("95b64c");

    // The full-screen button keeps touches from the screens behind.
    auto background = screen->GetButtonByName("background");
    CoverScreen(*background);
    // The handler only updates the button's own look; a touch on the background does not close the
    // box.
    background->SetTouchHandler(
        [](Button& b, TouchPhase phase, const TouchEvent&) { b.UpdateButton(b, phase); });
    auto banner = screen->GetSpriteByName("inviteBanner");
    // The banner's content size ignores its scale, so the width on screen is worked out first. At
    // 500 pixels and a scale of 1.2 it is 600, and the text may use 480 of them.
    const double bannerWidth = banner->GetContentSize().x * banner->GetScaleX();
    screen->GetLabelByName("info")->SetMaxWidth(static_cast<int>(bannerWidth * 0.8));
    screen->GetSpriteByName("banner")->SetVisible(false);
    screen->GetButtonByName("play")->SetVisible(false);
    screen->GetSpriteByName("load-indicator-screen-center")->SetVisible(false);

    // The buttons belong to the screen, so handlers that held it by a shared pointer would keep it
    // alive in a cycle.
    std::weak_ptr<InviteInterface> weak = screen;
    OnRelease(screen->GetButtonByName("login"), [weak] {
        if (auto s = weak.lock()) s->PressLogin();
    });
    OnRelease(screen->GetButtonByName("invite"), [weak] {
        if (auto s = weak.lock()) s->PressInvite();
    });
    OnRelease(screen->GetButtonByName("join"), [weak] {
        if (auto s = weak.lock()) s->PressJoin();
    });
    OnRelease(screen->GetButtonByName("play"), [weak] {
        if (auto s = weak.lock()) s->PressPlay();
    });
    for (const char* close : {"closeInvite", "closeBanner"})
        OnRelease(screen->GetButtonByName(close), [weak] {
            if (auto s = weak.lock()) s->CloseInterface();
        });
    return screen;
}

// A table given by the services replaces the hub's. Tasks are started, tested and removed through
// here, so a name is always looked up in the table it was put in.
TaskTable& InviteInterface::Tasks() {
    return services_.tasks ? *services_.tasks : GetMenuState().GetTasks();
}

// Makes the rooms on first use and starts their polling at that moment, so there is one poll task
// for one rooms object. If the factory gives null nothing is kept, and the next call tries again.
std::shared_ptr<RealTimeRooms> InviteInterface::Rooms() {
    if (!rooms_ && services_.rooms) {
        rooms_ = services_.rooms();
        // Invitations come in between the screen's own waits too.
        if (rooms_)
            Tasks().Start(pollTask_, PollTask(std::static_pointer_cast<InviteInterface>(shared_from_this())));
    }
    return rooms_;
}

// Called for its side effect: once the rooms exist they are polled, and invitations can arrive
// before the player opens the box.
void InviteInterface::ConnectRooms() {
    Rooms();
}

// Plays one side of a friend game without input: "join" waits for an invitation and opens the
// inbox, any other role acts as the host. Needs rooms_ to be set, which Create checks before
// starting it.
Task InviteInterface::ScriptedTask(std::weak_ptr<InviteInterface> weak, std::string role) {
    Log("InviteInterface: scripted friend game as " + role);
    double waited = 0;
    // The hub is on top and the broker knows everyone before anything is asked.
    while (waited < 1500) {
        co_await Yield();
        waited += Delta();
    }
    if (role == "join") {
        for (;;) {
            auto s = weak.lock();
            if (!s) co_return;
            // Only a RoomClient can report waiting invitations; with another kind of service the
            // loop just keeps waiting.
            auto client = std::dynamic_pointer_cast<RoomClient>(s->rooms_->GetService());
            if (client && client->NewInvitationsWaiting()) {
                Log("InviteInterface: an invitation waits, opening the inbox");
                s->OpenInviteInbox();
                break;
            }
            // Lets go of the screen before the yield, so the wait does not keep it alive.
            s.reset();
            co_await Yield();
        }
    } else {
        if (auto s = weak.lock()) {
            const char* track = std::getenv("FENNOK_FRIEND_TRACK");
            std::string t = track && *track ? track : "Beach/Track1";
            // "Beach/Track1" splits at index 5 into the area "Beach" and the track "Track1".
            // SelectTrack takes the track first. Without a slash the current selection stays.
            const auto cut = t.find('/');
            if (cut != std::string::npos) s->GetMenuState().SelectTrack(t.substr(cut + 1), t.substr(0, cut));
            s->OpenInviteBox();
            s->PressInvite();
        }
        // The host starts a moment after everyone is in, so the full room can be seen.
        double shown = 0;
        for (;;) {
            co_await Yield();
            auto s = weak.lock();
            if (!s) co_return;
            // The time counts only in frames where the play button can be seen, that is, after the
            // rooms have reported everyone in to the host.
            if (s->IsVisible() && s->GetButtonByName("play")->IsVisible()) {
                shown += Delta();
                if (shown >= 2500) {
                    Log("InviteInterface: the host presses play");
                    s->PressPlay();
                    break;
                }
            }
        }
    }
    if (auto s = weak.lock()) s->Tasks().Remove("InviteInterface:scripted");
}

// Steps the rooms once per frame, whether or not the screen is visible, and ends when the screen
// or its rooms are gone. The shared pointer is dropped before the yield so that it cannot prolong
// the screen's life.
Task InviteInterface::PollTask(std::weak_ptr<InviteInterface> weak) {
    for (;;) {
        auto s = weak.lock();
        if (!s || !s->rooms_) co_return;
        s->rooms_->Update();
        s.reset();
        co_await Yield();
    }
}

void InviteInterface::ScreenName(const std::string& name) const {
    platform::GetAnalytics().ScreenName(name);
}

// Reports the screen the player falls back to, then the track itself as area and track uid joined:
// "Beach" and "Track1" become "BeachTrack1". Without a selection the second report is left out.
void InviteInterface::SendTrackSelectionScreen() const {
    const auto [area, track] = SelectedTrack();
    ScreenName("TrackSelection");
    if (!area.empty()) ScreenName(area + track);
}

// ---------------------------------------------------------------------------------------------
// The invitation box

void InviteInterface::OpenInviteBox(bool isMultiplayer) {
    ++opened_;
    isMultiplayerGame_ = isMultiplayer;
    SetVisible(true);
    GetSpriteByName("inviteBanner")->SetVisible(true);
    GetSpriteByName("banner")->SetVisible(false);
    // A missing sign-in service counts as signed out, which leads to the login view.
    const bool signedIn = services_.signedIn && services_.signedIn();
    auto login = GetButtonByName("login"), invite = GetButtonByName("invite"), join = GetButtonByName("join");
    // Signed-out players get only the login button, with a title that depends on the mode.
    // Signed-in players get invite and join for a friend game.
    if (!signedIn) {
        GetLabelByName("friend2")->SetString(isMultiplayer ? Text("f317a3") : friendTitleText_);
        GetLabelByName("info")->SetString(signInText_);
        login->SetVisible(true);
        invite->SetVisible(false);
        join->SetVisible(false);
        ScreenName("InviteBoxLogin");
    } else if (!isMultiplayer) {
        GetLabelByName("info")->SetString(explainText_);
        GetLabelByName("friend2")->SetString(friendTitleText_);
        login->SetVisible(false);
        invite->SetVisible(true);
        join->SetVisible(true);
        ScreenName("InviteBoxChoose");
    } else {
        // A signed-in player has nothing to choose for a multiplayer game, so the box shown above
        // is closed again in the same call.
        CloseInterface();
    }
}

// Starts the sign-in and hides the banner while the service shows its own view. For multiplayer
// the whole screen goes and the track selection is reported; for a friend game the screen itself
// stays visible.
void InviteInterface::PressLogin() {
    ScreenName("GoogleUiLogin");
    if (services_.signIn) services_.signIn(Tasks());
    // The foreground's background button takes the touches meanwhile, so the menu behind cannot be
    // used.
    if (auto fg = GetMenuState().GetForeground()) fg->GetButtonByName("background")->SetVisible(true);
    GetMenuState().CreateGpgsUpdateCoroutine();
    GetSpriteByName("inviteBanner")->SetVisible(false);
    if (isMultiplayerGame_) {
        SetVisible(false);
        SendTrackSelectionScreen();
    } else {
        ScreenName("InviteBoxChoose");
    }
}

// Does nothing but occupy its name for kDebounceMs: the press handlers return early while the
// table has it. The name is taken by value so that the coroutine owns a copy across its yields.
Task InviteInterface::DebounceTask(TaskTable* tasks, std::string name) {
    double waited = 0;
    for (;;) {
        waited += Delta();
        if (waited >= kDebounceMs) break;
        co_await Yield();
    }
    tasks->Remove(name);
}

bool InviteInterface::SelectedTrackLocked() const {
    // No selection is reported as not locked, so a caller that needs a track has to test for one
    // separately, as PressInvite does.
    if (SelectedTrack().second.empty()) return false;
    const CatalogueContext c = LoadingScreen::GameServices().catalogue;
    // A selection the catalogue does not hold counts as locked.
    return TrackCatalogue::IsLocked(c, SelectedRecords().second);
}

// Checks the selection and the lock, turns the track's GUID into a room variant, opens the friend
// picker and leaves the waiting to FriendsGameTask.
void InviteInterface::PressInvite() {
    TaskTable& tasks = Tasks();
    if (tasks.Has(kInviteTask)) return;
    // The hold-off starts before the checks, so a press that is refused below also blocks the next
    // one for a while.
    tasks.Start(kInviteTask, DebounceTask(&tasks, kInviteTask));
    ScreenName("GoogleUiInviteFriends");
    const auto [area, track] = SelectedTrack();
    const std::string character = G().data ? G().data->GetText("selectedCharacterId") : "";
    // Both a track and a chosen character are needed before friends are asked.
    if (track.empty() || character.empty()) return;
    if (SelectedTrackLocked()) {
        // Friends would race where the host may not.
        Log("InviteInterface: " + area + "/" + track + " is locked, no friend race on it");
        return;
    }
    std::optional<double> variant;
    // GUID entries are keyed by area and track with an underscore, such as "Beach_Track1";
    // TrackOfVariant takes the same key apart on the joiner's side.
    TablePtr id = G().GUIDS ? G().GUIDS->GetTable(area + "_" + track) : nullptr;
    const std::string google = id ? id->GetText("google") : "";
    if (!google.empty()) {
        char* end = nullptr;
        const unsigned long long v = std::strtoull(google.c_str(), &end, 16);
        // The whole text must be hexadecimal, at most eight digits long and within the room's
        // limit. "0000001a" gives 26, while "1g" is refused because parsing stops at the g.
        if (end && *end == '\0' && google.size() <= 8 && v <= RoomService::MAX_VARIANT)
            variant = static_cast<double>(v);
        else
            Log("InviteInterface: the variant " + google + " of " + area + "/" + track +
                " does not fit a room");
    }
    auto rooms = Rooms();
    if (!rooms) {
        Log("InviteInterface: no rooms to invite to");
        return;
    }
    // Without a usable variant the picker still opens, with 1 in its place. The flag passed below
    // tells the task so, and it then closes the screen instead of opening a waiting room.
    rooms->FriendsGame(variant.value_or(1));
    tasks.Start(kFriendsTask, FriendsGameTask(std::static_pointer_cast<InviteInterface>(shared_from_this()),
                                              variant.has_value()));
}

// Switches the foreground's touch blocker and the spinner together, so the menu cannot be used
// while a task waits. The spinner is looked for in the foreground first and then in this screen.
// Without a foreground nothing changes.
void InviteInterface::ShowIndicator(bool shown) {
    auto fg = GetMenuState().GetForeground();
    if (!fg) return;
    fg->GetButtonByName("background")->SetVisible(shown);
    auto indicator = FindSprite(*fg, "load-indicator-screen-center");
    if (!indicator) indicator = FindSprite(*this, "load-indicator-screen-center");
    if (indicator) indicator->SetVisible(shown);
}

void InviteInterface::TurnIndicator() {
    auto fg = GetMenuState().GetForeground();
    auto indicator = fg ? FindSprite(*fg, "load-indicator-screen-center") : nullptr;
    if (!indicator) indicator = FindSprite(*this, "load-indicator-screen-center");
    // A third of a degree per millisecond: a 15 ms frame turns it by 5 degrees, and a full turn
    // takes 1080 ms.
    if (indicator) indicator->SetRotation(indicator->GetRotation() + Delta() / 3);
}

// True without rooms, as there is nothing to wait for. A room in the NotRace state counts as not
// loaded, since its participants cannot be judged yet; after that a single avatar still marked
// "downloading" is enough for false.
bool InviteInterface::AvatarsLoaded() const {
    if (!rooms_) return true;
    const RoomService& room = rooms_->Service();
    if (room.Is(RoomService::RoomState::NotRace)) return false;
    for (const auto& [id, p] : room.GetRealTimeParticipants())
        if (p && p->GetAvatarFilePath() == "downloading") return false;
    return true;
}

// Here -1 means that no answer has come yet; any other value ends the wait, 0 included. After
// kServiceWaitMs the answer is set to 0, which both callers treat as a refusal, so a silent
// service ends like a cancelled one.
template <typename Answer>
bool InviteInterface::AnswerCame(Answer& answer, double waited, const char* service) {
    if (answer != -1) return true;
    if (waited < kServiceWaitMs) return false;
    Log(std::string("InviteInterface: the ") + service + " did not answer");
    answer = 0;
    return true;
}

// Ends the avatar wait on whichever comes first: all loaded, no rooms, a room that is no longer
// usable, or the time limit.
bool InviteInterface::AvatarWaitOver(double waited) const {
    // A room that has fallen back, or avatars that never come, must not hold the menu.
    return AvatarsLoaded() || !rooms_ || !rooms_->Service().IsUsable() || waited >= kAvatarWaitMs;
}

// Waits in two stages, first for the friend picker and then for the avatars, turning the spinner
// each frame. Only a result of 1 together with a real variant leads to the waiting room;
// everything else closes the screen.
Task InviteInterface::FriendsGameTask(std::weak_ptr<InviteInterface> weak, bool hasVariant) {
    if (auto s = weak.lock()) {
        s->ShowIndicator(true);
        s->GetSpriteByName("inviteBanner")->SetVisible(false);
    }
    double waited = 0;
    int result = 0;
    for (;;) {
        auto s = weak.lock();
        if (!s || !s->rooms_) co_return;
        result = s->rooms_->Service().InvitingFriendsResult();
        if (AnswerCame(result, waited, "friend picker")) break;
        s->TurnIndicator();
        waited += Delta();
        co_await Yield();
    }
    if (result == 1 && hasVariant) {
        // The clock starts again so that the avatars get their full limit, however long the player
        // took to pick friends.
        waited = 0;
        for (;;) {
            auto s = weak.lock();
            if (!s) co_return;
            if (s->AvatarWaitOver(waited)) break;
            s->TurnIndicator();
            waited += Delta();
            co_await Yield();
        }
    }
    auto s = weak.lock();
    if (!s) co_return;
    // The spinner and the touch blocker are removed before either outcome, so the next view can be
    // used at once.
    s->ShowIndicator(false);
    if (result == 1 && hasVariant)
        s->OpenWaitingInterface("invite");
    else
        s->CloseInterface();
    s->Tasks().Remove(kFriendsTask);
}

void InviteInterface::PressJoin() {
    OpenInviteInbox();
}

// ---------------------------------------------------------------------------------------------
// The inbox

void InviteInterface::OpenInviteInbox() {
    // The inbox can be opened without the invitation box, as the scripted joiner does, so the
    // screen is made visible here.
    SetVisible(true);
    TaskTable& tasks = Tasks();
    // While the last opening still holds the name, a second press neither asks the service again
    // nor starts another waiting task.
    if (tasks.Has(kInboxTask)) return;
    tasks.Start(kInboxTask, DebounceTask(&tasks, kInboxTask));
    ScreenName("GoogleUiInviteInbox");
    auto rooms = Rooms();
    if (!rooms) {
        Log("InviteInterface: no rooms, no inbox");
        // The screen was shown above and would otherwise stay open with nothing to wait for.
        CloseInterface();
        return;
    }
    rooms->InvitationGame();
    tasks.Start(kInvitationTask,
                InvitationGameTask(std::static_pointer_cast<InviteInterface>(shared_from_this())));
}

// Finds the track whose GUID belongs to a room variant, the reverse of the parsing in PressInvite.
// Returns nothing for a variant outside 1 to 32 bits' maximum, a missing GUID table or an unknown
// variant.
std::optional<std::pair<std::string, std::string>> InviteInterface::TrackOfVariant(long long variant) {
    if (variant <= 0 || variant > 0xffffffffLL || !G().GUIDS) return std::nullopt;
    char text[16];
    // The number is compared as text, so it is padded to eight lower-case digits: 26 becomes
    // "0000001a". An entry is found only if it is written in that form. Eight digits and the
    // terminator fit the buffer.
    std::snprintf(text, sizeof text, "%08llx", variant);
    for (const auto& [key, value] : G().GUIDS->Entries()) {
        TablePtr entry = value.AsTable();
        if (!entry || entry->GetText("google") != text) continue;
        const std::string name = key.AsText();
        // The first underscore separates area from track, so a track uid may contain more of them
        // but an area uid may not. A key without one, or with nothing after it, gives no track.
        const auto cut = name.find('_');
        if (cut == std::string::npos || cut + 1 >= name.size()) return std::nullopt;
        return std::pair{name.substr(0, cut), name.substr(cut + 1)};
    }
    return std::nullopt;
}

// The joiner's counterpart of FriendsGameTask. The inbox answers with the variant of the accepted
// room, so a value above 0 both reports success and names the track.
Task InviteInterface::InvitationGameTask(std::weak_ptr<InviteInterface> weak) {
    if (auto s = weak.lock()) {
        s->ShowIndicator(true);
        s->GetSpriteByName("inviteBanner")->SetVisible(false);
    }
    double waited = 0;
    long long inbox = 0;
    for (;;) {
        auto s = weak.lock();
        if (!s || !s->rooms_) co_return;
        inbox = s->rooms_->Service().InboxOpen();
        if (AnswerCame(inbox, waited, "inbox")) break;
        s->TurnIndicator();
        waited += Delta();
        co_await Yield();
    }
    // Avatars are waited for only after an accepted invitation; a dismissed or silent inbox goes
    // straight to closing.
    if (inbox > 0) {
        waited = 0;
        for (;;) {
            auto s = weak.lock();
            if (!s) co_return;
            if (s->AvatarWaitOver(waited)) break;
            s->TurnIndicator();
            waited += Delta();
            co_await Yield();
        }
    }
    auto s = weak.lock();
    if (!s) co_return;
    s->ShowIndicator(false);
    std::optional<std::pair<std::string, std::string>> track;
    if (inbox > 0) {
        track = TrackOfVariant(inbox);
        if (!track) Log("InviteInterface: no track has the variant " + std::to_string(inbox));
    }
    if (track) {
        // The invited track must be selected first, because SelectedTrackLocked and the waiting
        // room both read the selection.
        s->GetMenuState().SelectTrack(track->second, track->first);
        if (s->SelectedTrackLocked()) {
            Log("InviteInterface: " + track->first + "/" + track->second + " is locked here, no friend race");
            s->CloseInterface();
        } else {
            s->OpenWaitingInterface("join");
        }
    } else {
        s->CloseInterface();
    }
    s->Tasks().Remove(kInvitationTask);
}

// ---------------------------------------------------------------------------------------------
// The waiting room

std::string InviteInterface::PlainName(const std::string& name) {
    // Makes a peer's name fit for a label. Control characters are dropped, while bytes from 0x80
    // up are kept because they form the multi-byte characters of UTF-8.
    std::string out;
    for (unsigned char c : name)
        if (c >= 0x20 && c != 0x7f) out += static_cast<char>(c);
    if (out.size() > 32) {
        // The limit is 32 bytes, moved back so that it never splits a character. If a two-byte
        // character fills bytes 31 and 32, the cut goes to 31 and the character is dropped whole.
        std::size_t cut = 32;
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xc0) == 0x80) --cut;
        out.resize(cut);
    }
    // A name that had nothing printable still gets a text in its slot.
    return out.empty() ? "Player" : out;
}

// Picks one of four pictures from an FNV-1a hash of the id, so a participant gets the same one
// wherever this runs. The unsigned arithmetic wraps by design. An empty id leaves the starting
// value, whose remainder by 4 is 1, and gives avatar-2.
std::string InviteInterface::AvatarFor(const std::string& participantId) {
    unsigned h = 2166136261u;
    for (unsigned char c : participantId) h = (h ^ c) * 16777619u;
    return "invite/avatar-" + std::to_string(1 + h % 4) + ".png";
}

// Fills the banner and the player list from the room and starts the task that follows the
// connections. The kind "invite" marks the host; anything else is treated as a joiner.
void InviteInterface::OpenWaitingInterface(const std::string& kind) {
    ScreenName(kind == "invite" ? "InviteRoomHost" : "InviteRoomNonHost");
    const auto [areaRecord, trackRecord] = SelectedRecords();
    std::string areaName = areaRecord ? areaRecord->GetText("name") : "";
    const std::string trackName = trackRecord ? trackRecord->GetText("name") : "";
    if (areaName.empty() && G().data) {
        // The current world's area of that name, else the name itself.
        const CatalogueContext c = LoadingScreen::GameServices().catalogue;
        const std::string selectedArea = G().data->GetText("selectedArea");
        TablePtr areas = c.world ? c.world->GetTable("areas") : nullptr;
        TablePtr area = areas ? areas->GetTable(selectedArea) : nullptr;
        areaName = area ? area->GetText("name") : selectedArea;
    }
    // An area without a known name may show its uid here, as Text is given whatever name was
    // found. A track without a name becomes "Other track".
    GetLabelByName("track")->SetString(Text(areaName) + ": " +
                                       Text(trackName.empty() ? "Other track" : trackName));

    players_.clear();
    const TablePtr& data = G().data;
    TablePtr player = data ? data->GetTable("player") : nullptr;
    const std::string characterId = data ? data->GetText("selectedCharacterId") : "";
    const auto characters = services_.characters ? services_.characters() : RealTimeRooms::Characters{};
    // The local player is always entry 0, even without rooms. The loop below relies on that when
    // it fills in the own id and picture.
    PlayerEntry own = PlayerEntry::Local(player ? player->GetText("name") : "",
                                         PlayerEntry::FindCharacter(characters, characterId));
    own.connected = true;
    players_.push_back(own);
    if (rooms_) {
        const RoomService& room = rooms_->Service();
        const std::string ownId = room.GetOwnParticipantId();
        for (const auto& [id, p] : room.GetRealTimeParticipants()) {
            if (!p) continue;
            if (id == ownId) {
                // Avatars are the game's own pictures: nothing a peer names is ever opened.
                players_[0].image = AvatarFor(id);
                players_[0].gssId = id;
            } else {
                PlayerEntry e;
                // Peers start as not connected and are drawn grey until the rooms change their
                // entry.
                e.connected = false;
                e.image = AvatarFor(id);
                e.name = PlainName(p->GetDisplayName());
                e.gssId = id;
                players_.push_back(e);
            }
            // The local player counts towards the limit, so the room's participants can never
            // outnumber the slots on the banner.
            if (players_.size() >= static_cast<std::size_t>(kSlots)) break;
        }
    }
    // The list must be complete by now, because the task passes players_ itself to the rooms,
    // which update its entries.
    Tasks().Start(kConnectingTask,
                  ConnectingTask(std::static_pointer_cast<InviteInterface>(shared_from_this())));
    UpdateBannerInfo();
    SetVisible(true);
    GetSpriteByName("inviteBanner")->SetVisible(false);
    GetSpriteByName("banner")->SetVisible(true);
    GetButtonByName("play")->SetVisible(false);
    // Remembered until the race starts, when it is passed on as the type of the game.
    friendGameType_ = kind == "invite" ? "invited" : "friends";
    GetLabelByName("wait")->SetVisible(true);
    GetLabelByName("dots")->SetVisible(true);
    GetLabelByName("wait")->SetString(waitingOthersText_);
    MakeWaitAnimation(Tasks());
    Log("InviteInterface: waiting room (" + kind + ") with " + std::to_string(players_.size()) + " players");
}

// Calls SetGamePlayers once per frame until it reports that it is done or the screen is hidden.
// What happens in the room reaches the screen through the callbacks, which hold it weakly because
// they may be called later.
Task InviteInterface::ConnectingTask(std::weak_ptr<InviteInterface> weak) {
    RealTimeRooms::Characters characters;
    std::shared_ptr<RealTimeRooms> rooms;
    if (auto s = weak.lock()) {
        characters = s->services_.characters ? s->services_.characters() : RealTimeRooms::Characters{};
        const int times = std::uniform_int_distribution<int>(2, 4)(s->random_);
        // The characters are a private copy, so mixing them does not change the order of the list
        // the services hand out.
        for (int i = 0; i < times; ++i) std::shuffle(characters.begin(), characters.end(), s->random_);
        rooms = s->rooms_;
    }
    if (!rooms) {
        if (auto s = weak.lock()) s->ShowError(s->errorText_);
        co_return;
    }
    // Lives as long as the coroutine and goes into every call by reference, so what one frame
    // records is still there in the next.
    std::map<std::string, bool> used;
    // Cleared once before the first call, so nothing of an earlier friend room is carried into
    // this one.
    rooms->ClearFriendRoom();
    RealTimeRooms::Callbacks callbacks;
    // Turns the failure type into the text to show; a type that is not listed here is ignored.
    callbacks.onFail = [weak](const std::string& type) {
        auto s = weak.lock();
        if (!s) return;
        if (type == "unknown") s->ShowError(s->errorText_);
        if (type == "host_disconnected") s->ShowError(s->hostLeftText_);
        if (type == "not_enough_players") s->ShowError(s->notEnoughText_);
    };
    callbacks.onSuccessIsHost = [weak] {
        auto s = weak.lock();
        if (!s) return;
        s->GetLabelByName("wait")->SetVisible(false);
        s->GetLabelByName("dots")->SetVisible(false);
        s->Tasks().Remove(kDotsTask);
        auto play = s->GetButtonByName("play");
        // Logged only while the button is still hidden, so a repeated callback does not write the
        // line again.
        if (!play->IsVisible()) Log("InviteInterface: everyone is in, the host may start");
        play->SetVisible(true);
    };
    // A joiner has no play button: its race starts as soon as the rooms report success.
    callbacks.onSuccessNotHost = [weak] {
        if (auto s = weak.lock()) s->StartFriendRace();
    };
    callbacks.onPass = [weak] {
        if (auto s = weak.lock()) s->UpdateBannerInfo();
    };
    // Only joiners get the new text, since they now wait for the host to press play.
    callbacks.onAllConnected = [weak](bool isHost) {
        auto s = weak.lock();
        if (s && !isHost) s->GetLabelByName("wait")->SetString(s->waitingHostText_);
    };
    for (;;) {
        auto s = weak.lock();
        // Hiding the screen is what stops this task, so CloseInterface does not have to remove it
        // by name.
        if (!s || !s->IsVisible()) break;
        if (rooms->SetGamePlayers(s->players_, characters, used, callbacks, "friend")) break;
        s.reset();
        co_await Yield();
    }
    if (auto s = weak.lock()) s->Tasks().Remove(kConnectingTask);
}

// Redraws all slots from players_, and can be called whenever an entry has changed. Slots beyond
// the end of the list are drawn empty.
void InviteInterface::UpdateBannerInfo() {
    for (int i = 0; i < kSlots; ++i) {
        auto slot = GetSpriteByName("e" + std::to_string(i + 1));
        auto image = ChildSprite(slot, "image");
        auto connected = ChildSprite(slot, "connected");
        auto error = ChildSprite(slot, "error");
        auto title = ChildLabel(slot, "title");
        const PlayerEntry* e =
            i < static_cast<int>(players_.size()) ? &players_[static_cast<std::size_t>(i)] : nullptr;
        enum { None, NotConnected, Connected, Declined, Disconnected } look = None;
        if (e) {
            // Later lines override earlier ones: a player who is both connected and declined shows
            // as declined, and disconnected beats them all.
            look = NotConnected;
            if (e->connected) look = Connected;
            if (e->declined) look = Declined;
            if (e->disconnected) look = Disconnected;
        }
        // Someone who has left looks like a free slot, although the entry stays in players_ and
        // the others keep their places.
        const bool empty = look == None || look == Disconnected;
        Look(*slot, empty);
        if (image) {
            std::string picture = kEmptyAvatar;
            // Without a pictureExists service the file is taken to be there. In every other
            // doubtful case the empty avatar is used, so the sprite always gets a texture name.
            if (!empty && !e->image.empty() &&
                (!services_.pictureExists || services_.pictureExists(e->image)))
                picture = e->image;
            image->SetTexture(picture);
            image->SetVisible(!empty);
            // The picture is grey for players who have not connected or have declined, while the
            // frame above is grey only for an empty slot.
            Look(*image, look == NotConnected || look == Declined);
        }
        if (connected) connected->SetVisible(look == Connected);
        if (error) error->SetVisible(look == Declined);
        if (title) title->SetString(empty ? Text("5d9fbf") : e->name);
    }
}

void InviteInterface::MakeWaitAnimation(TaskTable& tasks) {
    tasks.Start(kDotsTask, DotsTask(std::static_pointer_cast<InviteInterface>(shared_from_this()), &tasks));
}

Task InviteInterface::DotsTask(std::weak_ptr<InviteInterface> weak, TaskTable*) {
    double gathered = 0;
    int count = 1;
    for (;;) {
        gathered += Delta();
        // Whole steps of 500 ms are taken and the rest is kept, so the pace does not depend on the
        // frame rate. A frame of 1200 ms makes two steps and leaves 200.
        while (gathered >= 500) {
            gathered -= 500;
            // The count runs 2, 3, 0, 1 and round again, because it starts at 1 and is raised
            // before it is first shown.
            count = count >= 3 ? 0 : count + 1;
            auto s = weak.lock();
            if (!s) co_return;
            s->GetLabelByName("dots")->SetString(std::string(static_cast<std::size_t>(count), '.'));
        }
        co_await Yield();
    }
}

void InviteInterface::ShowError(const std::string& text) {
    Tasks().Start(kErrorTask, ErrorTask(std::static_pointer_cast<InviteInterface>(shared_from_this()), text));
}

// Replaces the waiting line with the error, leaves it up for kErrorShowMs and then closes the
// screen. The wait needs nothing from the screen, which may go away in the meantime.
Task InviteInterface::ErrorTask(std::weak_ptr<InviteInterface> weak, std::string text) {
    if (auto s = weak.lock()) {
        s->GetButtonByName("play")->SetVisible(false);
        s->GetLabelByName("wait")->SetVisible(true);
        s->GetLabelByName("wait")->SetString(text);
        s->GetLabelByName("dots")->SetVisible(false);
        // The dots are hidden, so their task has nothing left to animate.
        s->Tasks().Remove(kDotsTask);
    }
    double waited = 0;
    for (;;) {
        waited += Delta();
        if (waited >= kErrorShowMs) break;
        co_await Yield();
    }
    if (auto s = weak.lock()) {
        s->players_.clear();
        s->CloseInterface();
        s->Tasks().Remove(kErrorTask);
    }
}

void InviteInterface::PressPlay() {
    if (!rooms_) return;
    // The other players are told first, while the room and the list are still as they were; only
    // then does the host's own race start.
    rooms_->Service().BroadcastReliableReadyData();
    StartFriendRace();
}

void InviteInterface::StartFriendRace() {
    // The joiner's copy of the game may not have the track open; it never races there.
    if (SelectedTrackLocked()) {
        Log("InviteInterface: the track is locked, the friend race does not start");
        ShowError(errorText_);
        return;
    }
    // Taken as copies, so the race keeps its list and type whatever this screen does with its own
    // afterwards.
    const std::vector<PlayerEntry> players = players_;
    const std::string type = friendGameType_;
    // False keeps the room and the players: the race goes on over the same connection, and leaving
    // here would cut it.
    CloseInterface(false);
    Log("InviteInterface: the " + type + " race starts with " + std::to_string(players.size()) + " players");
    // A start function given by the services replaces the hub's loading screen entirely.
    if (services_.startRace) {
        services_.startRace(type, players, rooms_);
        return;
    }
    // The hub's own start knows no rooms: the friend race goes behind its loading screen here.
    auto loading = GetMenuState().GetLoadingScreen();
    // The screen is already closed by now, so the player is back in the menu and only the log
    // tells why.
    if (!loading) {
        Log("InviteInterface: no loading screen to start the friend race behind");
        return;
    }
    try {
        // The launcher carries the rooms into the race, and the start task runs in the table this
        // screen uses, which does not depend on the screen being visible.
        loading->SetStartPlayStateCoRoutine(type, players, Tasks(), states::MenuState::kStartTask, false,
                                            InviteServices::FriendRaceLauncher(rooms_));
    } catch (const std::exception& e) {
        // A start that throws is logged and goes no further, so the menu keeps running.
        Log(std::string("InviteInterface: the friend race could not be started: ") + e.what());
    }
}

// Hides everything the waiting room showed. With leaveRoom the connection and the player list are
// given up too, and the track selection is reported as the current screen; without it they are
// kept for the race.
void InviteInterface::CloseInterface(bool leaveRoom) {
    Tasks().Remove(kDotsTask);
    SetVisible(false);
    GetSpriteByName("banner")->SetVisible(false);
    GetButtonByName("play")->SetVisible(false);
    if (leaveRoom) {
        if (rooms_) rooms_->Service().LeaveRoom();
        players_.clear();
        SendTrackSelectionScreen();
    }
}

}  // namespace Vesk
