/*
 * Plays out a match request with a state and one pending flag: a request sets both, the next
 * Update turns them into a failure, and LeaveRoom before that poll cancels it.
 */
#include "game/online/OfflineRoomService.h"

#include "platform/Log.h"

namespace Vesk {

void OfflineRoomService::Update(bool) {
    if (!failNextPoll_) return;
    // One request fails once; later polls return early and leave the state alone.
    failNextPoll_ = false;
    Log("GameService: no real-time room can be made here");
    if (invitingResult_ == -1) invitingResult_ = 0;
    state_ = RoomState::FailedCreatingRace;
}

void OfflineRoomService::QuickMatch(long long variant) {
    variant_ = variant;
    state_ = RoomState::CreatingRace;
    failNextPoll_ = true;
}

void OfflineRoomService::InviteFriends(long long variant) {
    variant_ = variant;
    invitingResult_ = -1;
    state_ = RoomState::CreatingRace;
    failNextPoll_ = true;
}

void OfflineRoomService::ShowInvitations() {
    Log("GameService: ShowInvitations (no invitations here)");
}

void OfflineRoomService::LeaveRoom() {
    // No room to leave: nothing stays in leavingRace waiting for a room that never answers.
    failNextPoll_ = false;
    state_ = RoomState::NotRace;
}

}  // namespace Vesk
