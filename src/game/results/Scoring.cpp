/*
 * Scores a finished race from times and carried ingredients. Calculate takes the slowest connected
 * time as reference, has Score multiply each runner's ingredients by how far it beat that time,
 * then picks medals, ranking and the local player. All results are indices into the input list, so
 * its order must not change while the outcome is in use.
 */
#include "game/results/Scoring.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace Vesk {

double Scoring::SlowestTime(const std::vector<RunnerResult>& runners) {
    double slowest = 0;
    bool any = false;
    for (const auto& r : runners) {
        // A dropped-out runner's time must not become the reference, or it would raise everyone
        // else's coefficient.
        if (r.disconnected) continue;
        if (!any || r.time > slowest) slowest = r.time;
        any = true;
    }
    return any ? slowest : 0;
}

RunnerScore Scoring::Score(const RunnerResult& runner, double slowestTime) {
    RunnerScore out;
    const double t = runner.time;
    const double s = runner.score;
    if (!runner.disconnected && t < slowestTime) {
        // Against a slowest time of 60000 ms, a time of 50000 gives v = 0.54: coefficient 1.54,
        // and 10 ingredients become 15.4, rounded up to 16.
        double v = (slowestTime - t) * 2.7 / t;  // a time of 0 gives infinity, capped below
        if (std::isnan(v) || v > 2) v = 2;
        // A negative time is not a race time; it must not push the score below the ingredients.
        if (v < 0) v = 0;
        out.coefficient = std::floor((1 + v) * 100 + 0.5) / 100;
        // Uses the unrounded v, so the result can differ from the displayed coefficient times the
        // score.
        out.finalScore = static_cast<long long>(std::ceil(s + v * s));
    } else {
        out.coefficient = 1;
        out.finalScore = runner.score;
    }
    return out;
}

RaceOutcome Scoring::Calculate(const std::vector<RunnerResult>& runners) {
    RaceOutcome out;
    if (runners.empty()) return out;
    const double slowest = SlowestTime(runners);
    for (const auto& r : runners) out.scores.push_back(Score(r, slowest));

    // Fastest time; on equal times the later runner, as the finish list keeps the fastest last.
    for (std::size_t i = 1; i < runners.size(); ++i)
        if (runners[i].time <= runners[out.timeMedal].time) out.timeMedal = i;

    for (std::size_t i = 1; i < runners.size(); ++i) {
        const auto& best = runners[out.ingredientMedal];
        const auto& r = runners[i];
        // A full tie in count and time leaves the medal with the earlier runner, unlike the time
        // medal.
        if (r.score > best.score || (r.score == best.score && r.time < best.time)) out.ingredientMedal = i;
    }

    out.ranking.resize(runners.size());
    std::iota(out.ranking.begin(), out.ranking.end(), std::size_t{0});
    // Stable, so runners equal in both score and time keep their input order and the winner is
    // predictable.
    std::stable_sort(out.ranking.begin(), out.ranking.end(), [&](std::size_t a, std::size_t b) {
        if (out.scores[a].finalScore != out.scores[b].finalScore)
            return out.scores[a].finalScore > out.scores[b].finalScore;
        return runners[a].time < runners[b].time;
    });
    out.winner = out.ranking.front();

    for (std::size_t i = 0; i < runners.size(); ++i) {
        if (!runners[i].localPlayer) continue;
        out.player = i;
        out.playerFinalScore = out.scores[i].finalScore;
        out.playerTime = runners[i].time;
        break;
    }
    return out;
}

}  // namespace Vesk
