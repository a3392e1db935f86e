/*
 * Holds a single race phase: QuickGame moves it to creating, the next Update to failed while
 * SignedIn answers false, and LeaveRoom resets it from any phase.
 */
#include "game/race/GameServiceStandIn.h"

#include "engine/core/Error.h"
#include "engine/core/Value.h"
#include "platform/Log.h"

namespace Vesk {

void GameServiceStandIn::QuickGame(int maximumPlayers, double variant) {
    // Checked before any member changes, so a refused call leaves the phase and settings as they
    // were.
    if (variant > 2147483647.0)
        throw Error("GameSharingService:QuickGame variant(" + FormatNumber(variant) +
                    ") is bigger than max of int(2147483647).");
    maximumPlayers_ = maximumPlayers;
    variant_ = variant;
    lastError_ = "unknown";
    phase_ = Phase::CreatingRace;
}

void GameServiceStandIn::Update() {
    if (phase_ == Phase::CreatingRace && !SignedIn()) {
        Log("GameSharingService: not signed in, no match can be made");
        lastError_ = "unknown";
        phase_ = Phase::FailedCreatingRace;
    }
}

void GameServiceStandIn::LeaveRoom() {
    phase_ = Phase::NotRace;
}

}  // namespace Vesk
