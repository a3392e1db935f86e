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

// Touches like a player: the start button once it is offered, the first race's lesson card by
// card, then a jump shortly before each obstacle or gap, a second one over a gap, a boost whenever
// it carries enough ingredients. A lower skill misjudges more jumps.
class Autopilot {
public:
    // How long it looks at the start button, and at each of the lesson's cards, before it taps.
    static constexpr double kStartLookMs = 500;
    static constexpr double kCardLookMs = 2000;

    Autopilot(double skill, unsigned seed) : skill_(skill), random_(seed) {}

    // One frame of the race: touches and boosts as the runner and the course ask for.
    void Frame(states::PlayState& race);

private:
    // Before the race: the start gate and the lesson; true while they hold the race.
    bool BeforeTheRace(states::PlayState& race);

    double skill_;
    double lookedMs_ = 0;
    std::mt19937 random_;
    std::optional<double> planned_;
    std::optional<double> plannedFor_;
    bool secondDone_ = false;
    double stalledMs_ = 0;
    double lastX_ = 0;
    bool wasHurt_ = false;
};

}  // namespace Vesk
