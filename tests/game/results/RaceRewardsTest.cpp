/*
 * Checks what a race pays: the tests hand a RewardInput to RaceRewards::Grant and compare the
 * returned grant, the save data and the achievement steps with worked amounts. The main test runs
 * a table of cases, each on fresh save data with a scripted random source, and reads the written
 * file back through DataTable. The others cover counters over several races, a missing total, a
 * track without identifiers, and how a race outcome becomes a RewardInput.
 */
#include <deque>

#include "ResultsTestSupport.h"
#include "support/RecordingAchievementManager.h"
#include "game/results/RaceRewards.h"
#include "game/save/DataTable.h"

namespace Vesk::testing {
namespace {

// Names follow the pattern medal_area_track_kind, plus area_track for the track itself. The short
// guids reappear in the save data with a prefix: mT is counted under guid_mT.
TablePtr Guids() {
    auto guids = MakeTable();
    auto add = [&](const std::string& name, const std::string& guid) {
        guids->Set(name, Table::Make({{"guid", guid}}));
    };
    add("Beach_Track1", "trackBeachTrack1");
    add("medal_Beach_Track1_time", "mT");
    add("medal_Beach_Track1_ingredients", "mI");
    add("medal_Beach_Track1_win", "mW");
    add("medal_Beach_Track1_ball", "mB");
    return guids;
}

// The amounts all differ, so a grant that adds to the wrong field shows up. Passing nullopt leaves
// totalIngredients out of the table altogether, which is not the same as a total of 0.
TablePtr SaveData(std::optional<double> totalIngredients = 50) {
    auto data = MakeTable();
    auto player = data->Ensure("player");
    player->Set("ingredients", 40);
    if (totalIngredients) player->Set("totalIngredients", *totalIngredients);
    player->Set("jam", 3);
    player->Set("boughtJam", 1);
    player->Set("totalJam", 5);
    player->Set("name", "Player");
    data->Ensure("guids");
    return data;
}

// One row of the table: the input and starting state first, then what the grant, the saved file
// and the achievements must show.
struct Case {
    std::string name;
    RewardInput in;
    // The number of draws is part of the expectation. With a ball medal already held, {2} is a
    // single draw that ends in 200 ingredients, while {4, 3} takes a second draw and ends in 3
    // jam.
    std::vector<int> randoms;  // answers of the random source, in order
    double ballBefore;         // ball medal counter before (0: never won)
    // expected
    int t, i, w, ball, jam;
    // Balances after the grant, not the gain. They start at 40 and 50 and grow by the same amount,
    // so the second is 10 above the first in each row.
    long long ingredients, totalIngredients;
    // Counters after one grant. The ball counter may start above 0, from ballBefore; the other
    // three start absent.
    double medalT, medalI, medalW, medalB;
    // An empty list means that no step may be reported. The first ball medal gives ballmedal/all
    // and later ones give nothing; a winner without another medal adds worst/winner.
    std::vector<std::string> steps;  // "first/second"
};

// The defaults describe an open, short track without the ball ending, so a row names only what
// departs from that. The area and track are fixed because they have to match the names in Guids.
RewardInput In(long long s, bool t, bool i, bool w, bool locked = false, bool isLong = false,
               bool ball = false, int d = 2, bool doubled = false) {
    RewardInput in;
    in.score = s;
    in.timeMedal = t;
    in.ingredientMedal = i;
    in.winner = w;
    in.trackLocked = locked;
    in.isLong = isLong;
    in.ballModeEnding = ball;
    in.ballDifficulty = d;
    in.doubleScore = doubled;
    in.areaUid = "Beach";
    in.trackUid = "Track1";
    return in;
}

// Adds nothing to ResultsTest; the derived name gives these tests a suite of their own.
class RaceRewardsTest : public ResultsTest {};

TEST_F(RaceRewardsTest, GrantsAndWritesAtOnce) {
    // A short track pays 15 for time, 15 for ingredients and 20 for the win; a long one pays twice
    // that. In the second case the ingredients end at 40 + 30 + 15 + 15 + 20 = 120 and the total
    // at 50 + 80 = 130. A locked track still pays the bonuses, 40 + 10 + 50 = 100, but leaves the
    // time, ingredient and win counters at 0; the ball counter grows even there. A doubled score
    // of 25 counts as 50, so 40 + 50 + 15 = 105.
    const std::vector<Case> cases = {
        {"nothing held", In(12, false, false, false), {}, 0, 0, 0, 0, 0, 0, 52, 62, 0, 0, 0, 0, {}},
        {"all three on a short track",
         In(30, true, true, true),
         {},
         0,
         15,
         15,
         20,
         0,
         0,
         120,
         130,
         1,
         1,
         1,
         0,
         {"gotMedal/time", "gotMedal/ingredients", "gotMedal/victory", "winRun/all", "winRun/track",
          "gotMedal/all"}},
        {"all three on a long track",
         In(30, true, true, true, false, true),
         {},
         0,
         30,
         30,
         40,
         0,
         0,
         170,
         180,
         1,
         1,
         1,
         0,
         {"gotMedal/time", "gotMedal/ingredients", "gotMedal/victory", "winRun/all", "winRun/track",
          "gotMedal/all"}},
        {"winner with nothing else",
         In(10, false, false, true),
         {},
         0,
         0,
         0,
         20,
         0,
         0,
         70,
         80,
         0,
         0,
         1,
         0,
         {"gotMedal/victory", "winRun/all", "winRun/track", "worst/winner"}},
        {"locked track: bonuses but no medals counted",
         In(10, true, true, true, true),
         {},
         0,
         15,
         15,
         20,
         0,
         0,
         100,
         110,
         0,
         0,
         0,
         0,
         {"gotMedal/victory", "winRun/all", "winRun/track", "gotMedal/all"}},
        {"first ball prize is D jam",
         In(10, false, false, false, false, false, true, 3),
         {1},
         0,
         0,
         0,
         0,
         0,
         3,
         50,
         60,
         0,
         0,
         0,
         1,
         {"ballmedal/all"}},
        {"later ball prize of ingredients",
         In(10, false, false, false, false, false, true, 2),
         {2},
         1,
         0,
         0,
         0,
         200,
         0,
         250,
         260,
         0,
         0,
         0,
         2,
         {}},
        {"later ball prize of jam",
         In(10, false, false, false, false, false, true, 4),
         {4, 3},
         2,
         0,
         0,
         0,
         0,
         3,
         50,
         60,
         0,
         0,
         0,
         3,
         {}},
        {"ball counted on a locked track",
         In(10, false, false, false, true, false, true, 1),
         {5, 1},
         1,
         0,
         0,
         0,
         0,
         1,
         50,
         60,
         0,
         0,
         0,
         2,
         {}},
        {"doubled score gives S twice",
         In(25, true, false, false, false, false, false, 2, true),
         {},
         0,
         15,
         0,
         0,
         0,
         0,
         105,
         115,
         1,
         0,
         0,
         0,
         {"gotMedal/time"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto data = SaveData();
        // The counter is written only when above 0, so a first ball medal is tested with the
        // medals table absent, as in a new save.
        if (c.ballBefore > 0) data->Ensure("guids")->Ensure("medals")->Set("guid_mB", c.ballBefore);
        Vesk::testing::RecordingAchievementManager achievements;
        std::deque<int> randoms(c.randoms.begin(), c.randoms.end());
        // Plays back the scripted draws and checks that each lies within the limits the rewards
        // ask for, so a changed range fails here even if the payout happens to match.
        RaceRewards rewards(data, Guids(), &achievements, [&randoms](int lo, int hi) {
            EXPECT_FALSE(randoms.empty());
            // An unexpected extra draw gets the lower limit, which avoids reading an empty queue
            // and lets the remaining checks run.
            int r = randoms.empty() ? lo : randoms.front();
            if (!randoms.empty()) randoms.pop_front();
            EXPECT_GE(r, lo);
            EXPECT_LE(r, hi);
            return r;
        });
        RewardGrant g = rewards.Grant(c.in);
        // A draw left over means that the grant asked for fewer numbers than the case expects.
        EXPECT_TRUE(randoms.empty());
        EXPECT_EQ(g.timeBonus, c.t);
        EXPECT_EQ(g.ingredientBonus, c.i);
        EXPECT_EQ(g.winBonus, c.w);
        EXPECT_EQ(g.ballIngredients, c.ball);
        EXPECT_EQ(g.jam, c.jam);
        EXPECT_EQ(g.ingredientsAfter, c.ingredients);
        EXPECT_TRUE(g.written);

        // What reached the disk, read back as the game reads it.
        auto saved = DataTable::Create(":data.xml");
        auto player = saved->GetTable("player");
        EXPECT_EQ(player->GetNumber("ingredients"), c.ingredients);
        EXPECT_EQ(player->GetNumber("totalIngredients"), c.totalIngredients);
        // Jam won as a prize raises all three jam fields by the same amount, boughtJam included.
        EXPECT_EQ(player->GetNumber("jam"), 3 + c.jam);
        EXPECT_EQ(player->GetNumber("boughtJam"), 1 + c.jam);
        EXPECT_EQ(player->GetNumber("totalJam"), 5 + c.jam);
        auto medals = saved->GetTable("guids")->GetTable("medals");
        // A race that counts no medal may leave no medals table at all, so both a missing table
        // and a missing key read as 0.
        auto medal = [&](const char* key) { return medals ? medals->GetNumber(key, 0) : 0; };
        EXPECT_EQ(medal("guid_mT"), c.medalT);
        EXPECT_EQ(medal("guid_mI"), c.medalI);
        EXPECT_EQ(medal("guid_mW"), c.medalW);
        EXPECT_EQ(medal("guid_mB"), c.medalB);
        // The finished counter grows in each case, also for a lost race and on a locked track.
        EXPECT_EQ(saved->GetTable("guids")->GetTable("finished")->GetNumber("guid_trackBeachTrack1"), 1);

        std::vector<std::string> steps;
        for (const auto& s : achievements.Steps()) steps.push_back(s.first + "/" + s.second);
        // Compares the order as well as the content, so a step reported twice or too early fails.
        EXPECT_EQ(steps, c.steps);
        // The step list above drops the track argument; this checks that a win passes the joined
        // area and track name exactly once.
        EXPECT_EQ(achievements.CountOf("winRun", "track", std::string("Beach_Track1")), c.in.winner ? 1 : 0);
    }
}

TEST_F(RaceRewardsTest, CountersGrowRaceAfterRace) {
    auto data = SaveData();
    Vesk::testing::RecordingAchievementManager achievements;
    RaceRewards rewards(data, Guids(), &achievements, [](int lo, int) { return lo; });
    // Each race has the time medal and only the second is won. All three grants use the same data
    // table, so each one starts from the previous counters.
    for (int race = 1; race <= 3; ++race) rewards.Grant(In(10, true, false, race == 2));
    auto saved = DataTable::Create(":data.xml");
    auto guids = saved->GetTable("guids");
    EXPECT_EQ(guids->GetTable("medals")->GetNumber("guid_mT"), 3);
    EXPECT_EQ(guids->GetTable("medals")->GetNumber("guid_mW"), 1);
    EXPECT_EQ(guids->GetTable("finished")->GetNumber("guid_trackBeachTrack1"), 3);
    // Starts at 40, then three races of 10 plus the time bonus of 15, and one win bonus of 20:
    // 135.
    EXPECT_EQ(saved->GetTable("player")->GetNumber("ingredients"), 40 + 3 * (10 + 15) + 20);
}

// Without a stored total the new balance is taken over: 40 + 10 = 50, not the 10 earned in this
// race. The achievement manager is null here, which Grant has to accept.
TEST_F(RaceRewardsTest, MissingTotalIngredientsStartsFromTheNewIngredients) {
    auto data = SaveData(std::nullopt);
    RaceRewards rewards(data, Guids(), nullptr, [](int lo, int) { return lo; });
    RewardGrant g = rewards.Grant(In(10, false, false, false));
    EXPECT_EQ(g.ingredientsAfter, 50);
    EXPECT_EQ(data->GetTable("player")->GetNumber("totalIngredients"), 50);
}

// The empty identifier table stops the counters but not the payment: 40 + 10 + 15 = 65 is still
// granted, and each counter that can't be kept leaves its own log line.
TEST_F(RaceRewardsTest, UnknownTrackGrantsIngredientsAndLogs) {
    auto data = SaveData();
    Vesk::testing::RecordingAchievementManager achievements;
    RaceRewards rewards(data, MakeTable(), &achievements, [](int lo, int) { return lo; });
    LogCapture log;
    RewardInput in = In(10, true, false, false);
    RewardGrant g = rewards.Grant(in);
    EXPECT_EQ(g.ingredientsAfter, 40 + 10 + 15);
    EXPECT_TRUE(
        log.Contains("RaceRewards: no identifier medal_Beach_Track1_time, its medals counter is not kept"));
    EXPECT_TRUE(log.Contains("RaceRewards: no identifier Beach_Track1, its finished counter is not kept"));
}

TEST(RewardInputTest, MedalsFollowThePlayersRunnerNotItsName) {
    // Two runners of the same name: only the one marked as the local player counts.
    std::vector<RunnerResult> runners = {
        {50000, 20, false, false}, {60000, 10, false, true}, {55000, 25, false, false}};
    // The marked runner, index 1, has the slowest time and the lowest score, so it gets no medal
    // and its own score of 10, although others in the race earned medals.
    RaceOutcome outcome = Scoring::Calculate(runners);
    RewardInput in = RewardInput::FromOutcome(outcome);
    EXPECT_FALSE(in.timeMedal);
    EXPECT_FALSE(in.ingredientMedal);
    EXPECT_FALSE(in.winner);
    EXPECT_EQ(in.score, 10);
    // Moving the mark to runner 0 changes the answers with the same times and scores: 50000 is the
    // fastest, but the highest score, 25, belongs to runner 2.
    runners[1].localPlayer = false;
    runners[0].localPlayer = true;
    in = RewardInput::FromOutcome(Scoring::Calculate(runners));
    EXPECT_TRUE(in.timeMedal);
    EXPECT_FALSE(in.ingredientMedal);
    // The winner is taken from the scoring itself, so this checks only that the input agrees with
    // it.
    EXPECT_EQ(in.winner, Scoring::Calculate(runners).winner == 0);
    // An outcome without runners must not make the player a winner.
    EXPECT_FALSE(RewardInput::FromOutcome(RaceOutcome{}).winner);
}

}  // namespace
}  // namespace Vesk::testing
