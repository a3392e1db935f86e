#pragma once

#include <optional>
#include <random>

#include "game/race/RaceRunner.h"

namespace states {
class PlayState;
}  // namespace states

namespace Vesk {

// What the autopilot reads of the player's runner, whichever kind it is.
struct RunnerState {
    double x = 0, y = 0;
    int score = 0;
    bool onGround = false;
    bool boosting = false;
    // The physics body's: velocity in units per second, and the jumps since it last stood.
    bool body = false;
    double vx = 0, vy = 0;
    int jumps = 0;
    bool hurt = false;
};

// What the autopilot reads of a runner; nothing for a runner it cannot fly.
std::optional<RunnerState> StateOf(const RaceRunner& runner);

// Touches like a player: a jump shortly before each obstacle or gap, a second one over a gap,
// a boost whenever it carries enough ingredients. A lower skill misjudges more jumps.
class Autopilot {
public:
    Autopilot(double skill, unsigned seed) : skill_(skill), random_(seed) {}

    // One frame of the race: touches and boosts as the runner and the course ask for.
    void Frame(states::PlayState& race);

private:
    double skill_;
    std::mt19937 random_;
    std::optional<double> planned_;
    std::optional<double> plannedFor_;
    bool secondDone_ = false;
    double stalledMs_ = 0;
    double lastX_ = 0;
    bool wasHurt_ = false;
};

}  // namespace Vesk
