#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/runs/RunFile.h"

namespace Vesk {

// One participant of a real-time room as the race sees it. For the local player it keeps what the
// player hands over (the current run frame, the pre-race data and what it reports at its finish);
// for a remote player it holds the run frames received from that player, oldest first.
class RealTimeParticipant {
public:
    explicit RealTimeParticipant(std::string id = "", std::string displayName = "");

    const std::string& GetId() const { return id_; }
    const std::string& GetDisplayName() const { return displayName_; }

    // What the own participant sends.
    void SetPreRaceData(const std::string& characterId);
    const std::optional<std::string>& GetPreRaceData() const { return preRaceCharacter_; }
    void SetInRaceData(double x, double y, double t, int a, double aF);
    // Every frame handed over through SetInRaceData, oldest first (the stand-in keeps them all).
    const std::vector<RunFrame>& GetSentInRaceData() const { return sent_; }

    // What a remote participant has sent us; frame 1 is the oldest held.
    int GetInRaceDataCount() const { return static_cast<int>(received_.size()); }
    // The n-th oldest held frame (1-based); nothing outside 1 .. count.
    std::optional<RunFrame> GetInRaceData(int n) const;
    // Removes the n oldest held frames (all of them when fewer are held).
    void PopInRaceData(int n);
    // A frame arriving from the peer (the service's receive side; tests feed it directly).
    void ReceiveInRaceData(const RunFrame& frame) { received_.push_back(frame); }

    // What the own participant reports at its finish, which the peers read.
    void SetTime(double ms) { time_ = ms; }
    void SetIngredients(long long count) { ingredients_ = count; }
    void SetFinished(bool finished) { finished_ = finished; }
    double GetTime() const { return time_; }
    long long GetIngredients() const { return ingredients_; }
    bool IsFinished() const { return finished_; }
    bool IsDisconnected() const { return disconnected_; }
    void SetDisconnected(bool disconnected) { disconnected_ = disconnected; }

private:
    std::string id_;
    std::string displayName_;
    std::optional<std::string> preRaceCharacter_;
    std::vector<RunFrame> sent_;
    std::deque<RunFrame> received_;
    double time_ = -1;
    long long ingredients_ = 0;
    bool finished_ = false;
    bool disconnected_ = false;
};

// The game service until the real one is joined: a signed-out player who is never in a room, and
// nothing leaves the machine. A quick game asked of it goes to "creating" and, at the next poll, to
// "failed", so that whoever waits for a match falls back to bots instead of waiting for ever. It
// keeps the race data the player hands over on the participant records, so races and tests can
// look at what would have been streamed.
class GameServiceStandIn {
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
                          double animationFactor);
    // How many frames UpdateInRaceData has handed over.
    int GetUpdateCount() const { return updates_; }

    // The network time in ms of the last pre-race send of the player's data.
    double GetSetDataTimer() const { return setDataTimer_; }
    void SetSetDataTimer(double ms) { setDataTimer_ = ms; }
    // The cached network time in ms.
    double GetTimeNowCacheMilliseconds() const { return networkTimeMs_ ? networkTimeMs_() : 0; }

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
