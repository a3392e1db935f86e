#pragma once

#include <map>
#include <memory>
#include <string>

#include "game/online/rooms/RealTimeParticipant.h"
#include "game/online/RoomState.h"

namespace Vesk {

// The real-time room half of the game service. Calls return at once; results are polled once per
// frame. Ids are text. The room state is one value: entering one state leaves the others.
class NativeRoomService {
public:
    virtual ~NativeRoomService() = default;

    // Once per frame; `signedIn` tells whether the player may be matched at all.
    virtual void Update(bool signedIn) = 0;

    // How many others a match may bring.
    virtual void SetMinRealtimePlayers(int n) = 0;
    virtual void SetMaxRealtimePlayers(int n) = 0;
    virtual void SetOwnCharacter(const std::string& characterId) = 0;
    // Automatic matching of a room of that variant; enters creatingRace.
    virtual void QuickMatch(long long variant) = 0;
    // A room with invited friends; InvitingFriendsResult: -1 busy, 1 room made, 0 nothing or failed.
    virtual void InviteFriends(long long variant) = 0;
    virtual int InvitingFriendsResult() const = 0;
    // The inbox of invitations; InboxOpen: -1 open, above 0 the accepted variant, 0 closed.
    virtual void ShowInvitations() = 0;
    virtual long long InboxOpen() const = 0;
    virtual bool NewInvitationsWating() const = 0;

    // The matched room is full.
    virtual bool IsConnectedSetReady() const = 0;
    virtual std::string GetHostParticipantId() const = 0;
    virtual std::string OwnParticipantId() const = 0;
    // The own record in the room (none outside one) and every record by id, the own one included.
    virtual std::shared_ptr<RealTimeParticipant> OwnRealTimeParticipant() const = 0;
    virtual std::map<std::string, std::shared_ptr<RealTimeParticipant>> RealTimeParticipants() const = 0;
    virtual void UnicastReliableReadyData(const std::string& participantId) = 0;
    virtual void BroadcastReliableReadyData() = 0;
    virtual void StartBroadcastingUnreliableRaceData() = 0;
    // Leaves the room, if any; enters leavingRace.
    virtual void LeaveRoom() = 0;

    virtual RoomState GetRoomState() const = 0;
    // Enters the state (the room flags written true).
    virtual void SetRoomState(RoomState state) = 0;
    // "unknown", "host_disconnected" or "not_enough_players": why the last room failed.
    virtual std::string LastError() const = 0;
};

}  // namespace Vesk
