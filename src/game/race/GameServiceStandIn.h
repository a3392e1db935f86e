#pragma once

#include <string>

namespace Vesk {

// The game service as the race sees it while no real service is signed in: a signed-out player
// who is never in a room. A quick game asked of it goes to "creating" and, at the next poll, to
// "failed", so that whoever waits for a match falls back to bots instead of waiting for ever.
// The real service replaces it with the same questions.
class GameServiceStandIn {
public:
    enum class Phase { NotRace, CreatingRace, FailedCreatingRace, PreRace, InRace, PostRace, LeavingRace };

    virtual ~GameServiceStandIn() = default;

    // The race phase flags: reading asks for the phase; setting one moves there.
    bool NotRace() const { return phase_ == Phase::NotRace; }
    bool CreatingRace() const { return phase_ == Phase::CreatingRace; }
    bool FailedCreatingRace() const { return phase_ == Phase::FailedCreatingRace; }
    bool PreRace() const { return phase_ == Phase::PreRace; }
    bool InRace() const { return phase_ == Phase::InRace; }
    bool PostRace() const { return phase_ == Phase::PostRace; }
    bool LeavingRace() const { return phase_ == Phase::LeavingRace; }
    void SetPhase(Phase phase) { phase_ = phase; }
    Phase GetPhase() const { return phase_; }

    virtual bool Authorizing() const { return false; }
    virtual bool SignedIn() const { return false; }
    // "unknown", "host_disconnected" or "not_enough_players".
    const std::string& LastError() const { return lastError_; }

    // Starts automatic matching; a variant above 2147483647 raises
    // "GameSharingService:QuickGame variant(<variant>) is bigger than max of int(2147483647).".
    virtual void QuickGame(int maximumPlayers = 2, double variant = 1);
    // Once per frame: a signed-out service cannot match, so a match being made fails.
    virtual void Update();
    virtual void LeaveRoom();

    int MaximumPlayers() const { return maximumPlayers_; }
    double Variant() const { return variant_; }

private:
    Phase phase_ = Phase::NotRace;
    std::string lastError_ = "unknown";
    int maximumPlayers_ = 0;
    double variant_ = 0;
};

}  // namespace Vesk
