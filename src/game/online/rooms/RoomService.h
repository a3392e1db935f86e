#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "game/online/RoomState.h"
#include "game/online/rooms/RealTimeParticipant.h"

namespace Vesk {

// The real-time room half of the game service: forming rooms (automatic matching, inviting
// friends, accepting an invitation), the participants with their flags and streams, the reliable
// ready messages and unreliable race data, and the room state. Calls return at once; results are
// polled; `Update` runs once per frame.
class RoomService {
public:
    // The game service's own room states: one set of names for both halves.
    using RoomState = Vesk::RoomState;
    using Participants = std::map<std::string, std::shared_ptr<RealTimeParticipant>>;
    // The largest variant a room can carry.
    static constexpr std::uint32_t MAX_VARIANT = 2147483647u;

    virtual ~RoomService() = default;

    // How many others a room formed from now on takes.
    virtual void SetMinRealtimePlayers(int others) = 0;
    virtual void SetMaxRealtimePlayers(int others) = 0;
    virtual void SetOwnCharacter(const std::string& characterId) = 0;
    // Automatic matching with others asking for the same variant; enters `creatingRace`.
    virtual void QuickMatch(std::uint32_t variant) = 0;
    // A room that friends join through their inbox; enters `creatingRace`.
    virtual void InviteFriends(std::uint32_t variant) = 0;
    // -1 while the invitation is being made, 1 once the room exists, 0 when none is asked.
    virtual int InvitingFriendsResult() const = 0;
    // Accepts the oldest waiting invitation.
    virtual void ShowInvitations() = 0;
    // -1 while the inbox is open, the accepted room's variant once one is accepted, 0 otherwise.
    virtual long long InboxOpen() const = 0;
    // The room is full: every participant is known.
    virtual bool IsConnectedSetReady() const = 0;
    virtual std::string GetHostParticipantId() const = 0;
    virtual std::string GetOwnParticipantId() const = 0;
    // The own record; null outside a room.
    virtual std::shared_ptr<RealTimeParticipant> GetOwnRealTimeParticipant() const = 0;
    // Every participant of the room by id, the own one included.
    virtual const Participants& GetRealTimeParticipants() const = 0;
    virtual void UnicastReliableReadyData(const std::string& participantId) = 0;
    virtual void BroadcastReliableReadyData() = 0;
    // From now on the own run frames go out as they are handed over.
    virtual void StartBroadcastingUnreliableRaceData() = 0;
    // Enters `leavingRace` and leaves the room.
    virtual void LeaveRoom() = 0;

    virtual RoomState GetRoomState() const = 0;
    // Writing true enters the state; false does nothing.
    virtual void SetRoomState(RoomState state, bool value = true) = 0;
    void SetNotRace() { SetRoomState(RoomState::NotRace); }
    bool Is(RoomState state) const { return GetRoomState() == state; }
    // None of `failedCreatingRace`, `notRace` and `leavingRace`.
    bool IsUsable() const {
        const RoomState s = GetRoomState();
        return s != RoomState::FailedCreatingRace && s != RoomState::NotRace && s != RoomState::LeavingRace;
    }

    // Once per frame: what arrived is taken in and what the own participant handed over goes out.
    virtual void Update() = 0;
    // The room's clock in ms since 1970; 0 while it is not known.
    virtual double GetNetworkTimeMs() const = 0;
};

}  // namespace Vesk
