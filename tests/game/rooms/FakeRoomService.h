/*
 * Stands in for the online room in handshake tests, with no network behind it. Nothing happens by
 * itself: Update does nothing, and the state changes only when a test writes it or when a
 * matching, leaving or state call is made. Calls from the code under test leave their arguments or
 * a count in public fields, which the test reads afterwards.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/online/rooms/RoomService.h"

namespace Vesk::testing {

// A room whose participants and flags the test sets by hand; it records what is asked of it.
class FakeRoomService : public RoomService {
public:
    RoomState state = RoomState::CreatingRace;
    std::string hostId, ownId;
    Participants participants;
    bool ready = true;
    double networkMs = 0;
    std::vector<std::string> unicasts;
    int broadcasts = 0;
    // The limits last asked for, as numbers of other players rather than of everyone in the room.
    int fewest = 0, most = 0;
    std::string character;
    std::uint32_t variant = 0;
    std::string matchedBy;

    // Adds a connected participant and returns it, so the test can go on setting its flags while
    // the room holds the same object. An empty name falls back to the id. An id that is already
    // present is replaced by a new participant with its flags reset.
    std::shared_ptr<RealTimeParticipant> Add(const std::string& id, const std::string& name = "") {
        auto p = std::make_shared<RealTimeParticipant>(id, name.empty() ? id : name);
        p->SetConnected(true);
        participants[id] = p;
        return p;
    }

    void SetMinRealtimePlayers(int n) override { fewest = n; }
    void SetMaxRealtimePlayers(int n) override { most = n; }
    void SetOwnCharacter(const std::string& c) override { character = c; }
    void QuickMatch(std::uint32_t v) override {
        variant = v;
        matchedBy = "quick";
        state = RoomState::CreatingRace;
    }
    void InviteFriends(std::uint32_t v) override {
        variant = v;
        matchedBy = "friends";
        state = RoomState::CreatingRace;
    }
    int InvitingFriendsResult() const override { return 1; }
    void ShowInvitations() override { matchedBy = "inbox"; }
    long long InboxOpen() const override { return 0; }
    bool IsConnectedSetReady() const override { return ready; }
    std::string GetHostParticipantId() const override { return hostId; }
    std::string GetOwnParticipantId() const override { return ownId; }
    // Null until the test has added a participant under ownId; setting ownId alone is not enough.
    std::shared_ptr<RealTimeParticipant> GetOwnRealTimeParticipant() const override {
        auto it = participants.find(ownId);
        return it == participants.end() ? nullptr : it->second;
    }
    const Participants& GetRealTimeParticipants() const override { return participants; }
    void UnicastReliableReadyData(const std::string& id) override { unicasts.push_back(id); }
    void BroadcastReliableReadyData() override { ++broadcasts; }
    void StartBroadcastingUnreliableRaceData() override {}
    void LeaveRoom() override { state = RoomState::LeavingRace; }
    RoomState GetRoomState() const override { return state; }
    // A call with false changes nothing: it neither clears the state nor goes back to an earlier
    // one.
    void SetRoomState(RoomState s, bool value = true) override {
        if (value) state = s;
    }
    void Update() override {}
    double GetNetworkTimeMs() const override { return networkMs; }
};

}  // namespace Vesk::testing
