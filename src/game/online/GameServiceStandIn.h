#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/online/rooms/RaceDataService.h"
#include "game/online/rooms/RealTimeParticipant.h"
#include "game/runs/RunFile.h"

namespace Vesk {

// The game service until the real one is joined: a signed-out player who is never in a room, and
// nothing leaves the machine. A quick game asked of it goes to "creating" and, at the next poll, to
// "failed", so that whoever waits for a match falls back to bots instead of waiting for ever. It
// keeps the race data the player hands over on the participant records, so races and tests can
// look at what would have been streamed.
class GameServiceStandIn : public RaceDataService {
public:
    enum class Phase { NotRace, CreatingRace, FailedCreatingRace, PreRace, InRace, PostRace, LeavingRace };

    // `networkTimeMs` gives the cached network time in ms (0 until the first answer); the set-data
    // timer starts at its value.
    explicit GameServiceStandIn(std::function<double()> networkTimeMs = nullptr);
    virtual ~GameServiceStandIn() = default;

    virtual bool Authorizing() const { return false; }
    virtual bool SignedIn() const { return false; }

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

    // The own participant record (none outside a room) and the room's records by id.
    std::shared_ptr<RealTimeParticipant> ownRealTimeParticipant;
    std::map<std::string, std::shared_ptr<RealTimeParticipant>> realTimeParticipants;

    // Hands the player's frame to its participant record, positions multiplied by the aspect
    // coefficient as every peer expects them.
    void UpdateInRaceData(RealTimeParticipant& participant, double x, double y, double timeMs, int animation,
                          double animationFactor) override;
    // How many frames UpdateInRaceData has handed over.
    int GetUpdateCount() const { return updates_; }

    // The network time in ms of the last pre-race send of the player's data.
    double GetSetDataTimer() const override { return setDataTimer_; }
    void SetSetDataTimer(double ms) override { setDataTimer_ = ms; }
    // The cached network time in ms.
    double GetTimeNowCacheMilliseconds() const override { return networkTimeMs_ ? networkTimeMs_() : 0; }

private:
    Phase phase_ = Phase::NotRace;
    std::string lastError_ = "unknown";
    int maximumPlayers_ = 0;
    double variant_ = 0;
    std::function<double()> networkTimeMs_;
    double setDataTimer_ = 0;
    int updates_ = 0;
};

}  // namespace Vesk
