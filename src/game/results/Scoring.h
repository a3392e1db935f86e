#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace Vesk {

// One runner's finish as the results see it. Runners are told apart by their position in the
// list handed to `Scoring::Calculate`, never by name or character.
struct RunnerResult {
    double time = 0;            // race time in ms
    int score = 0;              // ingredients carried at the finish
    bool disconnected = false;  // a remote runner that dropped out
    bool localPlayer = false;   // the runner this device controls
};

struct RunnerScore {
    double coefficient = 1;    // 1 to 3, two decimals
    long long finalScore = 0;  // S to 3 S
};

// Everything the results sequence needs; runner references are indices into the input list.
struct RaceOutcome {
    std::vector<RunnerScore> scores;    // one per runner, in input order
    std::vector<std::size_t> ranking;   // every runner, winner first
    std::size_t timeMedal = 0;          // fastest runner
    std::size_t ingredientMedal = 0;    // most ingredients, the faster on equal counts
    std::size_t winner = 0;             // highest final score, the faster on equal scores
    std::optional<std::size_t> player;  // the first runner marked localPlayer
    long long playerFinalScore = 0;     // 0 when no runner is the local player
    double playerTime = 0;              // likewise
};

// Coefficients, final scores, medal holders and the winner of a finished race.
class Scoring {
public:
    // The largest time of the runners not marked disconnected; 0 when there is none.
    static double SlowestTime(const std::vector<RunnerResult>& runners);
    // Coefficient and final score of one runner against the reference time.
    static RunnerScore Score(const RunnerResult& runner, double slowestTime);
    // The whole outcome. An empty list gives an empty outcome (indices 0, no player).
    static RaceOutcome Calculate(const std::vector<RunnerResult>& runners);
};

}  // namespace Vesk
