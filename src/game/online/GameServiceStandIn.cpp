/*
 * Keeps a small race phase machine and passes race data to participant records without any
 * network. QuickGame enters CreatingRace, the next Update turns that into FailedCreatingRace while
 * signed out, and LeaveRoom returns to NotRace from whichever phase is current.
 */
#include "game/online/GameServiceStandIn.h"

#include "engine/core/Error.h"
#include "engine/core/Value.h"
#include "engine/meta/Units.h"
#include "platform/Log.h"

namespace Vesk {

GameServiceStandIn::GameServiceStandIn(std::function<double()> networkTimeMs)
    : networkTimeMs_(std::move(networkTimeMs)) {
    // The clock has to be stored before this call reads it. Virtual calls in a constructor reach
    // this class's own version, not an override.
    setDataTimer_ = GetTimeNowCacheMilliseconds();
}

void GameServiceStandIn::UpdateInRaceData(RealTimeParticipant& participant, double x, double y, double timeMs,
                                          int animation, double animationFactor) {
    const double a = Units::GetAspectCoefficient();
    participant.SetInRaceData(x * a, y * a, timeMs, animation, animationFactor);
    ++updates_;
}

void GameServiceStandIn::QuickGame(int maximumPlayers, double variant) {
    // The check comes before any assignment, so a refused variant leaves phase and settings
    // unchanged; 2147483647 itself passes.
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
