/*
 * Checks the race scoring as plain arithmetic, without cards or animation. A table row lists
 * runners with the coefficients, final scores, ranking and medal holders expected for them, and
 * all positions refer to the order of that list. A runner's factor comes from its time and the
 * slowest time of those who did not drop out; the ranking then goes by final score and, on a tie,
 * by time. Separate tests cover the reference time, the player lookup and the empty race.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/results/Scoring.h"

using Vesk::RunnerResult;
using Vesk::Scoring;

namespace {

struct Case {
    std::string name;
    std::vector<RunnerResult> runners;
    std::vector<double> coefficients;
    std::vector<long long> finals;
    std::vector<std::size_t> ranking;  // winner first
    // The medals are independent of the ranking: with equal times the last runner in the list
    // takes the time medal, whoever wins.
    std::size_t timeMedal;
    std::size_t ingredientMedal;
};

// Leaves the runner unflagged as the local player; a test that needs one sets localPlayer itself.
RunnerResult R(double time, int score, bool disconnected = false) {
    return RunnerResult{time, score, disconnected, false};
}

const std::vector<Case>& Cases() {
    // The factors agree with 1 + 2.7 * (slowest / time - 1), held at 3: 47000 / 27000 gives
    // exactly 3, and 47000 / 27100 about 2.983. The last is stored as 2.98, but 100 ingredients
    // make 298.3 and round up to 299, so the score comes from the unrounded factor. A dropped
    // runner has factor 1, yet can hold the time medal.
    static const std::vector<Case> cases = {
        {"faster runner multiplies its ingredients",
         {R(50000, 20), R(60000, 10)},
         {1.54, 1},
         {31, 10},
         {0, 1},
         0,
         0},
        {"one runner alone takes everything unchanged", {R(43210, 7)}, {1}, {7}, {0}, 0, 0},
        {"equal final scores go to the faster runner",
         {R(60000, 19), R(50000, 12)},
         {1, 1.54},
         {19, 19},
         {1, 0},
         1,
         0},
        {"equal ingredients give the medal to the faster runner, whatever the order",
         {R(60000, 10), R(55000, 10), R(58000, 4)},
         {1, 1.25, 1.09},
         {10, 13, 5},
         {1, 0, 2},
         1,
         1},
        {"the factor is capped at three", {R(30000, 10), R(60000, 10)}, {3, 1}, {30, 10}, {0, 1}, 0, 0},
        {"exactly at the cap", {R(27000, 10), R(47000, 10)}, {3, 1}, {30, 10}, {0, 1}, 0, 0},
        {"just above the cap rounds the coefficient and the score apart",
         {R(27100, 100), R(47000, 1)},
         {2.98, 1},
         {299, 1},
         {0, 1},
         0,
         0},
        {"a time of zero gets the capped factor", {R(0, 5), R(60000, 5)}, {3, 1}, {15, 5}, {0, 1}, 0, 0},
        {"a dropped remote runner keeps its score and does not set the reference time",
         {R(666000, 0, true), R(60000, 10), R(50000, 20)},
         {1, 1, 1.54},
         {0, 10, 31},
         {2, 1, 0},
         2,
         2},
        {"a dropped runner with ingredients still has coefficient one",
         {R(20000, 9, true), R(60000, 3), R(40000, 3)},
         {1, 1, 2.35},
         {9, 3, 8},
         {0, 2, 1},
         0,
         0},
        {"equal times leave everyone unchanged; more ingredients win",
         {R(50000, 3), R(50000, 8), R(50000, 5)},
         {1, 1, 1},
         {3, 8, 5},
         {1, 2, 0},
         2,
         1},
        {"runners tied on everything keep their list order; the time medal goes to the later one",
         {R(50000, 4), R(50000, 4)},
         {1, 1},
         {4, 4},
         {0, 1},
         1,
         0},
        {"more ingredients lose to a faster runner with a higher final score",
         {R(60000, 20), R(35000, 12)},
         {1, 2.93},
         {20, 36},
         {1, 0},
         1,
         0},
    };
    return cases;
}

}  // namespace

TEST(Scoring, OutcomesOfFinishedRaces) {
    for (const auto& c : Cases()) {
        SCOPED_TRACE(c.name);
        auto out = Scoring::Calculate(c.runners);
        // A wrong size ends the test here, before the loop reads past the end of a list.
        ASSERT_EQ(out.scores.size(), c.runners.size());
        for (std::size_t i = 0; i < c.runners.size(); ++i) {
            EXPECT_DOUBLE_EQ(out.scores[i].coefficient, c.coefficients[i]) << "runner " << i;
            EXPECT_EQ(out.scores[i].finalScore, c.finals[i]) << "runner " << i;
        }
        EXPECT_EQ(out.ranking, c.ranking);
        // front() needs a ranking that is not empty, which holds because each row has at least one
        // runner.
        EXPECT_EQ(out.winner, c.ranking.front());
        EXPECT_EQ(out.timeMedal, c.timeMedal);
        EXPECT_EQ(out.ingredientMedal, c.ingredientMedal);
    }
}

// A dropped runner is left out even with the longest time. If nobody remains, the answer is 0,
// which stands for no reference time.
TEST(Scoring, ReferenceTimeIgnoresDroppedRunners) {
    struct {
        std::vector<RunnerResult> runners;
        double slowest;
    } cases[] = {
        {{R(50000, 1), R(60000, 1)}, 60000},
        {{R(666000, 0, true), R(60000, 1)}, 60000},
        {{R(666000, 0, true)}, 0},
        {{}, 0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(Scoring::SlowestTime(c.runners), c.slowest);
}

TEST(Scoring, PlayerIsFoundByRunnerNotByName) {
    // Two runners that would show the same name: only the flagged one is the player.
    std::vector<RunnerResult> runners = {R(60000, 10), R(50000, 20), R(55000, 2)};
    // The flag picks the second runner: 60000 / 50000 gives 1.54, and 20 * 1.54 = 30.8 is rounded
    // up to 31.
    runners[1].localPlayer = true;
    auto out = Scoring::Calculate(runners);
    ASSERT_TRUE(out.player.has_value());
    EXPECT_EQ(*out.player, 1u);
    EXPECT_EQ(out.playerFinalScore, 31);
    EXPECT_DOUBLE_EQ(out.playerTime, 50000);

    // Without a flag the score and time are 0, which a real result can be too, so only the empty
    // player tells the difference.
    runners[1].localPlayer = false;
    out = Scoring::Calculate(runners);
    EXPECT_FALSE(out.player.has_value());
    EXPECT_EQ(out.playerFinalScore, 0);
    EXPECT_DOUBLE_EQ(out.playerTime, 0);
}

// Without runners there is no position that a winner or medal could name, so only the lists and
// the player are checked.
TEST(Scoring, EmptyRaceGivesEmptyOutcome) {
    auto out = Scoring::Calculate({});
    EXPECT_TRUE(out.scores.empty());
    EXPECT_TRUE(out.ranking.empty());
    EXPECT_FALSE(out.player.has_value());
}
