#pragma once

#include <memory>
#include <optional>
#include <string>

#include "game/race/FallOutRespawn.h"
#include "game/race/RaceRunner.h"

namespace Vesk {

// The local player as the fall-out respawn sees it, whichever runner the race gave it: a runner
// with a body answers for itself; the course runner's take-off point is noted here every frame it
// stands on the ground.
class RaceFallOut : public FallOutRunner {
public:
    // Below this height the runner has fallen out of the track.
    static constexpr double kBelowTrack = -10;

    explicit RaceFallOut(RaceRunnerPtr runner) : runner_(std::move(runner)) {}

    // Once a frame after the runner moved: `raceTimeMs` is the race clock (0 before the race).
    void Note(const std::string& phase, double raceTimeMs);

    std::optional<RewindPoint> GetPointBeforeOnAir() const override;
    std::optional<RewindPoint> PopSavedRunBackToTime(double timeMs) override;
    void SetSaveRunToFile(bool on) override;
    void StopBody() override;
    void PlaceAt(double x, double y) override;

private:
    RaceRunnerPtr runner_;
    std::optional<RewindPoint> takeOff_;
};

}  // namespace Vesk
