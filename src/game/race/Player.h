#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "game/race/Participant.h"
#include "game/runs/RunStore.h"
#include "game/runs/SavedRun.h"

namespace Vesk {

class RaceDataService;
namespace platform {
class PhysicsWorldBody;
}

// What the runner asks of the race interface around a boost (the boost button, the basket count
// and the boost indicator). Any of them may be left out by passing no interface.
class BoostDisplay {
public:
    virtual ~BoostDisplay() = default;
    virtual void HideBoostButton(TaskTable& tasks) = 0;
    virtual void ShowBoostButton(TaskTable& tasks) = 0;
    virtual void AnimateBasket(TaskTable& tasks, long long score) = 0;
    virtual void AnimateBoostIndicator(TaskTable& tasks, bool on) = 0;
};

struct PlayerParams : ParticipantParams {
    IndicatorCoordinates indicatorCoordinates;
    Rect indicatorRect;
    std::string color;  // the player's marker is green whatever this says
    // The race clock in ms (counting from the start word of the countdown).
    std::function<double()> raceClock;
    // The game service of online races; null: nothing is handed over.
    std::shared_ptr<RaceDataService> gssService;
    // Where the finished run is saved, and the track key ("<area>_<track>") at the moment of
    // saving; without a store the run is kept in memory only.
    std::shared_ptr<RunStore> runStore;
    std::function<std::string()> trackKey;
    // The size of the runner's body against its design size; none: as large as it is drawn. The
    // body's size sets the running speed (the body rolls at a fixed angular speed).
    std::optional<double> bodyScale;
};

// The local runner: a physics body driven forward by its angular velocity, jumps and double jumps
// on touches, a boost that spends ingredients, hits that knock it back and cost ingredients, slow
// zones, and the recording of one run frame per race frame.
class Player : public Participant {
public:
    static constexpr double DEFAULT_RUNNING_SPEED = -17;
    static constexpr double JUMP_SPEED = 11.45834;       // normalized units per second, before / a
    static constexpr double SLOW_JUMP_SPEED = 5.45834;   // on slow ground
    static constexpr double KNOCK_BACK_SPEED = 7.29166;  // normalized units per second, not / a
    static constexpr double GRACE_MS = 370;
    static constexpr double RUN_UP_PER_SECOND = 20;
    static constexpr double BOOST_WAIT_MS = 700;
    static constexpr double BOOST_RAMP_MS = 700;
    static constexpr double BOOST_HOLD_MS = 5600;
    static constexpr double BOOST_RATE_PER_SECOND = 10;
    static constexpr double STUN_MS = 1500;
    static constexpr double IMMUNITY_MS = 1000;
    static constexpr long long MAX_HIT_LOSS = 5;
    static constexpr double PRE_RACE_RESEND_MS = 500;

    // The take-off point: position (normalized units) and race-clock time.
    struct AirPoint {
        double x = 0;
        double y = 0;
        double time = 0;
    };

    explicit Player(std::string boundClass = "Vesk.Player");
    ~Player() override;
    // Builds the runner with its body (in the world of `Services().createBody`), marker and sounds.
    static std::shared_ptr<Player> Create(const PlayerParams& params);

    std::string GetParticipantType() const override { return "Player"; }

    // One frame of the runner. `raceState` is "preRace", "race" or "postRace"; `tasks` the race's
    // task table (resumed before this call).
    void Update(const std::string& raceState, TaskTable& tasks);

    // A touch: jump, or double jump while rising from the first one.
    void Jump();
    // The body left the ground or an obstacle: 370 ms of grace in which it still counts as standing.
    void OnAir(TaskTable& tasks);
    // The body stands on something again.
    void ResetJumping(TaskTable& tasks);
    std::optional<AirPoint> GetPointBeforeOnAir() const { return lastPointBeforeOnAir_; }

    // The start signal (and the end of a stun): control on, speed running up to -17.
    void StartRunning(TaskTable& tasks);
    // Spends `cost` ingredients for a few seconds of extra speed.
    void BoostCharacter(TaskTable& tasks, BoostDisplay* display, long long cost = 4);
    void RemoveBoost(TaskTable& tasks, BoostDisplay* display);
    // An obstacle: loses up to 5 ingredients and is knocked back and stunned; answers the
    // ingredients lost and left. A hit during the stun or the immunity after it costs nothing.
    // With a target {x, y} the runner is moved there after the stun.
    std::pair<long long, long long> TakeAHit(TaskTable& tasks, BoostDisplay* display,
                                             std::optional<std::pair<double, double>> target = std::nullopt);
    void GetTemporaryStunImmunity(TaskTable& tasks);
    // Adds ingredients; answers the new score.
    long long AddScore(long long n = 1);
    // A slow zone: the given speed (while in control) and lower jumps.
    void SlowPlayer(double speed, BoostDisplay* display, TaskTable& tasks);
    void ResetSpeed();
    // Reports time, ingredients and the finish to the own real-time participant.
    void SetGpgsFinished();
    void SetUpdateInRaceData(bool on) { updateInRaceData_ = on; }
    void SetSaveRun(bool on) { saveRun_ = on; }
    void SetSaveRunToFile(bool on) { saveRunToFile_ = on; }
    std::optional<RewindPoint> PopSavedRunBackToTime(double t) { return lastSavedRace_->PopBackToTime(t); }
    const std::shared_ptr<SavedRun>& GetSavedRun() const { return lastSavedRace_; }

    // The node follows its body (after each physics step); positions written to the node move the
    // body with it.
    void SyncWithBody();
    const std::shared_ptr<platform::PhysicsWorldBody>& GetBody() const { return body_; }

    double GetRunningSpeed() const { return runningSpeed_; }
    double GetDefaultRunningSpeed() const { return defaultRunningSpeed_; }
    bool IsControlEnabled() const { return enableControl_; }
    int GetJumping() const { return jumping_; }
    bool IsOnGround() const { return onGround_; }
    bool IsOnSlowGround() const { return onSlowGround_; }

    // Task names of this runner.
    std::string TaskName(const std::string& suffix) const { return name_ + suffix; }
    static constexpr const char* ON_AIR_TASK = "playerOnAir";

    static constexpr const char* SOUND_BOOST = "data/game/sounds/boost.mp3";
    static constexpr const char* SOUND_EAT = "data/game/sounds/eat.mp3";
    static constexpr const char* SOUND_JUMP1 = "data/game/sounds/jump1.mp3";
    static constexpr const char* SOUND_JUMP2 = "data/game/sounds/jump2.mp3";
    static constexpr const char* SOUND_HIT = "data/game/sounds/take-a-hit.mp3";

protected:
    bool WriteProperty(const std::string& name, const Value& value) override;

private:
    std::weak_ptr<Player> Weak();
    double Clock() const { return raceClock_ ? raceClock_() : 0; }
    void SendOnlineData(const std::string& raceState, double clock);
    static void PlaySound(const char* file);

    static Task RunUpTask(std::weak_ptr<Player> self, TaskTable* tasks);
    static Task OnAirTask(std::weak_ptr<Player> self, TaskTable* tasks);
    static Task BoostTask(std::weak_ptr<Player> self, TaskTable* tasks, BoostDisplay* display,
                          long long cost);
    static Task HurtTask(std::weak_ptr<Player> self, TaskTable* tasks, BoostDisplay* display,
                         std::optional<std::pair<double, double>> target);
    static Task ImmunityTask(std::weak_ptr<Player> self, TaskTable* tasks);

    double defaultRunningSpeed_ = DEFAULT_RUNNING_SPEED;
    double runningSpeed_ = 0;
    bool enableControl_ = false;
    int jumping_ = 0;
    bool onGround_ = true;
    bool onSlowGround_ = false;
    std::optional<AirPoint> lastPointBeforeOnAir_;
    std::shared_ptr<SavedRun> lastSavedRace_;
    bool saveRun_ = true;
    bool saveRunToFile_ = true;
    bool updateInRaceData_ = true;
    double oldTime_ = -1;
    Rect indicatorRect_;
    std::function<double()> raceClock_;
    std::shared_ptr<RaceDataService> gssService_;
    std::shared_ptr<RunStore> runStore_;
    std::function<std::string()> trackKey_;
    std::shared_ptr<platform::PhysicsWorldBody> body_;
};

}  // namespace Vesk
