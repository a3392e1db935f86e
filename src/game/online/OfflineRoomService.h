#pragma once

#include "game/online/NativeRoomService.h"

namespace Vesk {

// Rooms where no room can be made: a match or an invitation asked for goes to creatingRace and,
// at the next poll, to failedCreatingRace, so whoever waits for a match falls back to bots instead
// of waiting for ever. No participant, no invitation, nothing leaves the machine.
class OfflineRoomService : public NativeRoomService {
public:
    void Update(bool signedIn) override;
    void SetMinRealtimePlayers(int n) override { minPlayers_ = n; }
    void SetMaxRealtimePlayers(int n) override { maxPlayers_ = n; }
    void SetOwnCharacter(const std::string& characterId) override { ownCharacter_ = characterId; }
    void QuickMatch(long long variant) override;
    void InviteFriends(long long variant) override;
    int InvitingFriendsResult() const override { return invitingResult_; }
    void ShowInvitations() override;
    long long InboxOpen() const override { return 0; }
    bool NewInvitationsWating() const override { return false; }
    bool IsConnectedSetReady() const override { return false; }
    std::string GetHostParticipantId() const override { return ""; }
    std::string OwnParticipantId() const override { return ""; }
    std::shared_ptr<RealTimeParticipant> OwnRealTimeParticipant() const override { return nullptr; }
    std::map<std::string, std::shared_ptr<RealTimeParticipant>> RealTimeParticipants() const override {
        return {};
    }
    void UnicastReliableReadyData(const std::string&) override {}
    void BroadcastReliableReadyData() override {}
    void StartBroadcastingUnreliableRaceData() override {}
    void LeaveRoom() override;
    RoomState GetRoomState() const override { return state_; }
    void SetRoomState(RoomState state) override { state_ = state; }
    std::string LastError() const override { return "unknown"; }

    int MinPlayers() const { return minPlayers_; }
    int MaxPlayers() const { return maxPlayers_; }
    const std::string& OwnCharacter() const { return ownCharacter_; }
    long long Variant() const { return variant_; }

private:
    RoomState state_ = RoomState::NotRace;
    int minPlayers_ = 0, maxPlayers_ = 0;
    std::string ownCharacter_;
    long long variant_ = 0;
    int invitingResult_ = 0;
    bool failNextPoll_ = false;
};

}  // namespace Vesk
