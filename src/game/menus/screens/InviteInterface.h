#pragma once

#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Task.h"
#include "engine/core/TaskTable.h"
#include "game/menus/screens/InviteServices.h"
#include "game/menus/screens/MenuScreen.h"
#include "game/race/PlayerEntry.h"

namespace Vesk {

class RealTimeRooms;
class Sprite;

// Races with friends: the invitation box (sign in first, or invite friends / join an invitation),
// the service's inbox, and the waiting room that shows the track and up to four players while the
// players handshake runs, from which the host starts the race. Hidden until opened.
class InviteInterface : public MenuScreen {
public:
    static constexpr const char* kDescription = "data/game/res/menuItems/invite-interface.xml";
    static constexpr const char* kInviteTask = "InvitePlayer(sender, eventType)";
    static constexpr const char* kInboxTask = "OpenInviteInbox(sender, eventType)";
    static constexpr const char* kFriendsTask = "FriendsGame(variant)";
    static constexpr const char* kInvitationTask = "InvitationGame()";
    static constexpr const char* kConnectingTask = "RoomConnecting";
    static constexpr const char* kDotsTask = "Invite-wait-animation";
    static constexpr const char* kErrorTask = "invite-error-animation";
    static constexpr const char* kPollTask = "InviteInterface:rooms";
    static constexpr double kDebounceMs = 800;
    static constexpr double kErrorShowMs = 1500;
    // The picker and the inbox get this long before the screen gives up on them.
    static constexpr double kServiceWaitMs = 60000;
    // Avatars that have not come after this long are shown as they are.
    static constexpr double kAvatarWaitMs = 10000;
    static constexpr const char* kEmptyAvatar = "sun.png";
    static constexpr int kSlots = 4;

    InviteInterface();
    static std::shared_ptr<InviteInterface> Create(const MenuScreenParams& params);
    void SetServices(InviteServices services) { services_ = std::move(services); }
    // Joins the room service now, so that friends can invite this player.
    void ConnectRooms();
    InviteServices& GetServices() { return services_; }

    // Shows the invitation box in the current sign-in state.
    void OpenInviteBox(bool isMultiplayer = false);
    // Opens the service's inbox and, on acceptance, the waiting room as joiner.
    void OpenInviteInbox();
    // The waiting room: "invite" (host) or "join".
    void OpenWaitingInterface(const std::string& kind = "invite");
    // Hides the screen; leaves the room unless `leaveRoom` is false.
    void CloseInterface(bool leaveRoom = true);
    // Redraws the four player slots from the players list.
    void UpdateBannerInfo();
    // Starts the dots task in `tasks`.
    void MakeWaitAnimation(TaskTable& tasks);

    // The box's buttons.
    void PressLogin();
    void PressInvite();
    void PressJoin();
    // The host's start.
    void PressPlay();

    // The track an invitation's variant stands for, as {area, track}; none when no track has it.
    static std::optional<std::pair<std::string, std::string>> TrackOfVariant(long long variant);
    // A peer's name as shown: control characters dropped, cut to 32 bytes at a character's start.
    static std::string PlainName(const std::string& name);
    // The game's own placeholder picture for a participant.
    static std::string AvatarFor(const std::string& participantId);

    std::vector<PlayerEntry>& GetPlayers() { return players_; }
    const std::string& GetFriendGameType() const { return friendGameType_; }
    bool IsMultiplayerGame() const { return isMultiplayerGame_; }
    const std::shared_ptr<RealTimeRooms>& GetRooms() const { return rooms_; }
    int GetOpenCount() const { return opened_; }

private:
    std::shared_ptr<RealTimeRooms> Rooms();
    TaskTable& Tasks();
    void ShowIndicator(bool shown);
    void TurnIndicator();
    bool AvatarsLoaded() const;
    // Whether the avatar wait is over: the avatars are in, the room is no longer usable, or the
    // time is up.
    bool AvatarWaitOver(double waited) const;
    // Whether a wait for the service's `answer` (-1 while none has come) is over; after the
    // service wait's time the answer becomes 0 with a logged line naming `service`.
    template <typename Answer>
    static bool AnswerCame(Answer& answer, double waited, const char* service);
    void ShowError(const std::string& text);
    void StartFriendRace();
    bool SelectedTrackLocked() const;
    void ScreenName(const std::string& name) const;
    void SendTrackSelectionScreen() const;

    static Task PollTask(std::weak_ptr<InviteInterface> weak);
    static Task ScriptedTask(std::weak_ptr<InviteInterface> weak, std::string role);
    static Task DebounceTask(TaskTable* tasks, std::string name);
    static Task FriendsGameTask(std::weak_ptr<InviteInterface> weak, bool hasVariant);
    static Task InvitationGameTask(std::weak_ptr<InviteInterface> weak);
    static Task ConnectingTask(std::weak_ptr<InviteInterface> weak);
    static Task DotsTask(std::weak_ptr<InviteInterface> weak, TaskTable* tasks);
    static Task ErrorTask(std::weak_ptr<InviteInterface> weak, std::string text);

    InviteServices services_;
    std::shared_ptr<RealTimeRooms> rooms_;
    bool isMultiplayerGame_ = true;
    std::string friendGameType_;
    std::vector<PlayerEntry> players_;
    std::string waitingOthersText_, waitingHostText_, signInText_, explainText_, friendTitleText_,
        hostLeftText_, notEnoughText_, errorText_;
    std::mt19937 random_;
    int opened_ = 0;
    std::string pollTask_ = kPollTask;
};

}  // namespace Vesk
