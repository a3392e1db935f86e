#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/online/rooms/RoomLink.h"
#include "game/online/rooms/RoomService.h"

namespace Vesk {

// The game's side of the room service: talks to the broker through a link, keeps the room's
// participants with their flags and streams, and tells the broker what the own participant hands
// over. The room's network time is the broker's clock, measured over the link. Every message from
// the broker or a peer is checked where it comes in (known participant, sizes, finite numbers,
// animation states, character ids); refusals are logged and change nothing.
class RoomClient : public RoomService {
public:
    struct Def {
        std::shared_ptr<RoomLink> link;
        std::string name = "Player";
        std::string playerId;
        // A monotonic clock in ms; empty: the steady clock.
        std::function<double()> monotonicMs;
        // The network time in ms; empty: the broker's clock as measured over the link.
        std::function<double()> networkTimeMs;
        // Whether the game knows a character id; empty: every well-formed id is known.
        std::function<bool(const std::string&)> knownCharacter;
        // The desktop stand-in of the friend picker: InviteFriends invites every free player the
        // broker knows instead of opening a room that anyone may accept.
        bool pickFriends = false;
        // The stand-in of the inbox's answer: ShowInvitations declines the oldest invitation.
        bool inboxDeclines = false;
        double timeRequestEveryMs = 1000;
        int refusalsLogged = 20;
    };
    explicit RoomClient(Def def);
    ~RoomClient() override;

    void SetMinRealtimePlayers(int others) override { fewestOthers_ = others; }
    void SetMaxRealtimePlayers(int others) override { mostOthers_ = others; }
    void SetOwnCharacter(const std::string& characterId) override { ownCharacter_ = characterId; }
    void QuickMatch(std::uint32_t variant) override;
    void InviteFriends(std::uint32_t variant) override;
    int InvitingFriendsResult() const override { return invitingResult_; }
    void ShowInvitations() override;
    long long InboxOpen() const override { return inbox_; }
    bool IsConnectedSetReady() const override { return formed_ && IsUsable(); }
    std::string GetHostParticipantId() const override { return hostId_; }
    std::string GetOwnParticipantId() const override { return ownId_; }
    std::shared_ptr<RealTimeParticipant> GetOwnRealTimeParticipant() const override { return own_; }
    const Participants& GetRealTimeParticipants() const override { return participants_; }
    void UnicastReliableReadyData(const std::string& participantId) override;
    void BroadcastReliableReadyData() override;
    void StartBroadcastingUnreliableRaceData() override { broadcasting_ = true; }
    void LeaveRoom() override;
    RoomState GetRoomState() const override { return state_; }
    void SetRoomState(RoomState state, bool value = true) override;
    void Update() override;
    double GetNetworkTimeMs() const override;

    // An invitation in the inbox: who asks and for which track variant.
    struct Invitation {
        std::string hostId, hostName;
        std::uint32_t variant = 0;
    };
    const std::vector<Invitation>& GetInvitations() const { return invitations_; }
    bool NewInvitationsWaiting() const { return !invitations_.empty(); }
    // Says no to the oldest invitation; the inbox reads closed.
    void DeclineInvitation();

    int RefusedCount() const { return refused_; }
    int SentFrames() const { return sentFrames_; }
    bool IsLinkConnected() const { return def_.link && def_.link->IsConnected(); }

private:
    double Monotonic() const;
    void Send(const std::vector<std::uint8_t>& bytes, bool reliable = true);
    void Refuse(const std::string& why);
    void Handle(const std::vector<std::uint8_t>& bytes);
    // The participant a peer message names, or null (refused) for an unknown or the own id.
    RealTimeParticipant* Peer(const std::string& id, const char* what);
    void ResetRoom();
    void Fail(const std::string& why);
    void SendOwnData();

    Def def_;
    RoomState state_ = RoomState::NotRace;
    std::vector<std::pair<std::vector<std::uint8_t>, bool>> pending_;  // before the link is up
    std::string ownId_;
    std::string hostId_;
    std::string ownCharacter_;
    std::optional<std::string> sentCharacter_;
    Participants participants_;
    std::shared_ptr<RealTimeParticipant> own_;
    bool linkUp_ = false;  // the link said it is connected, and the broker has our hello
    bool formed_ = false;
    bool inRoom_ = false;  // asked the broker for a room and not left it
    bool broadcasting_ = false;
    bool finishSent_ = false;
    int fewestOthers_ = 1;
    int mostOthers_ = 1;
    int invitingResult_ = 0;
    long long inbox_ = 0;
    std::uint32_t variant_ = 0;
    // The broker's clock: its offset to the monotonic clock, from the answer with the shortest trip.
    bool haveTime_ = false;
    double offset_ = 0;
    double bestTrip_ = 0;
    double nextTimeRequest_ = 0;
    int refused_ = 0;
    int sentFrames_ = 0;
    std::vector<Invitation> invitations_;
};

}  // namespace Vesk
