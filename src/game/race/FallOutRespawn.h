#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/core/Task.h"
#include "engine/core/TaskTable.h"
#include "game/runs/SavedRun.h"
#include "game/ui/Label.h"

namespace Vesk {

class AchievementManager;

// What the fall-out needs of the player's runner.
class FallOutRunner {
public:
    virtual ~FallOutRunner() = default;
    // Where and when (race clock, ms) the body last left the ground, in normalized units.
    virtual std::optional<RewindPoint> GetPointBeforeOnAir() const = 0;
    // Cuts the recording back to the newest frame at or before `timeMs` (that frame included) and
    // answers it in the recording's units (normalized units times the aspect coefficient).
    virtual std::optional<RewindPoint> PopSavedRunBackToTime(double timeMs) = 0;
    virtual void SetSaveRunToFile(bool on) = 0;
    virtual void StopBody() = 0;
    virtual void PlaceAt(double x, double y) = 0;
};

struct FallOutParams {
    std::weak_ptr<Label> label;  // the race interface's "text-game-breaker"
    AchievementManager* achievements = nullptr;
    std::string areaUid, trackUid;
    double aspectCoefficient = 1;
};

// Puts a runner that fell below the track back onto it, a little before where it took off, and
// shows the fall-out text meanwhile. The run of such a race is not written to a run file.
class FallOutRespawn {
public:
    static constexpr const char* kTaskName = "ShowGameBreakerLabel";
    static constexpr double kRewindMs = 3000;
    static constexpr double kFadeInMs = 350, kHoldMs = 350, kWaitMs = 350, kFadeOutMs = 4700;

    explicit FallOutRespawn(FallOutParams params);

    // Called every race update while the runner is below the track; nothing while the previous
    // fall-out still runs. True when a fall-out starts.
    bool ShowGameBreakerLabel(TaskTable& tasks, const std::shared_ptr<FallOutRunner>& runner);

    // Where the runner comes back (normalized units, before the lift); cuts the recording back.
    static std::optional<RewindPoint> RespawnPoint(FallOutRunner& runner, double aspectCoefficient);

private:
    static Task Run(FallOutParams params, std::weak_ptr<FallOutRunner> runner, TaskTable* tasks);
    FallOutParams params_;
};

}  // namespace Vesk
