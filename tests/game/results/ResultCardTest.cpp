/*
 * Checks the result card, from its text and number helpers up to whole races scored through a list
 * of cards. A typical test builds a hidden card with the fixture, binds a runner, sets time and
 * ingredients, and reads labels, sprites and recorded sounds back. Animations run as tasks in a
 * TaskTable: a card call adds one and returns its name, and one ResumeAll is one frame of 20 ms,
 * so the expected frame numbers follow from the durations. Coefficient and final score are set on
 * a card before its count-up is started.
 */
#include <cmath>

#include "ResultsTestSupport.h"
#include "engine/system/Util.h"
#include "game/results/Scoring.h"

namespace Vesk::testing {
namespace {

using Card = GameInterfaceScore;

// A name of up to 18 bytes stays whole. A longer one keeps the whole UTF-8 characters that fit in
// 15 bytes and gets three dots, so the limit counts bytes and not letters. With "a" before
// three-byte characters, four of them end at byte 13 and a fifth would end at 16, so the result is
// 13 + 3 = 16 bytes long.
TEST(ShortNameTest, CutsLongNamesAtCharacterBoundaries) {
    struct Case {
        std::string name, expected;
    } cases[] = {
        {"", ""},
        {"Player", "Player"},
        {"exactly18bytes-abc", "exactly18bytes-abc"},
        {"nineteen-bytes-long", "nineteen-bytes-..."},
        // "ä" is two bytes; the 15th byte would be its first half, so the cut falls before it.
        {"abcdefghijklmnäxyzw", "abcdefghijklmn..."},
        {"abcdefghijklmä-xyzw", "abcdefghijklmä..."},
        // Three-byte characters: 5 of them fill 15 bytes exactly; 6 would pass it.
        {"ああああああああ", "あああああ..."},
        {"aあああああああ", "aああああ..."},
        // A four-byte character straddling the cut.
        {"abcdefghijkl😀zzzz", "abcdefghijkl..."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Card::ShortName(c.name), c.expected) << c.name;
        std::string cut = Card::ShortName(c.name);
        // The bound is 15 kept bytes plus 3 dots; a cut before a wide character stays below it.
        EXPECT_LE(cut.size(), 18u);
    }
}

// The value is rounded to two decimals and then loses its trailing zeros, so 1.5 does not become
// "1.50 x". 1.125 is exact in binary, which makes it a true half: it must go up to 1.13, where
// rounding half to even would give 1.12.
TEST(CoefficientTextTest, TwoDecimalsWithoutTrailingZeros) {
    struct Case {
        double c;
        const char* text;
    } cases[] = {{1, "1 x"},     {3, "3 x"},        {1.54, "1.54 x"},
                 {1.5, "1.5 x"}, {1.125, "1.13 x"}, {2.994, "2.99 x"}};
    for (const auto& c : cases) EXPECT_EQ(Card::CoefficientText(c.c), c.text) << c.c;
}

TEST(CountAtTest, ScoreRisesWhileCoefficientFalls) {
    struct Case {
        int score;
        long long finalScore;
        // The elapsed time is in milliseconds from the start of the count, not of the whole
        // animation.
        double coefficient, elapsed;
        // Empty means that the score label is to be left alone. The coefficient text is still
        // computed then: 3 - 2 * 1.02 gives 0.96.
        std::optional<long long> shown;
        std::string coefficientText;
    } cases[] = {
        {20, 31, 1.54, 0, 20, "1.54 x"},
        {20, 31, 1.54, 1000, 26, "1.27 x"},
        {20, 31, 1.54, 2000, 31, "1 x"},
        {20, 31, 1.54, 20, 21, "1.53 x"},
        {10, 10, 1, 1000, 10, "1 x"},
        {10, 30, 3, 500, 15, "2.5 x"},
        // Past the end the value would pass the final score: the label keeps what it shows.
        {10, 30, 3, 2040, std::nullopt, "0.96 x"},
    };
    for (const auto& c : cases) {
        auto f = Card::CountAt(c.score, c.finalScore, c.coefficient, c.elapsed);
        EXPECT_EQ(f.score, c.shown) << c.elapsed;
        EXPECT_EQ(f.coefficient, c.coefficientText) << c.elapsed;
    }
}

// Inside these tests Card(...) calls the factory of the fixture, while Card:: still means the
// alias above, because name lookup in front of :: ignores functions.
class ResultCardTest : public ResultsTest {};

// A fresh card has neither runner nor result, so this pins its placeholders. The time 666000 is
// also the one that the scoring cases give to a runner who left the race.
TEST_F(ResultCardTest, BuiltHiddenWithItsLabels) {
    auto card = Card();
    EXPECT_FALSE(card->IsVisible());
    EXPECT_EQ(card->GetCardId(), "player1score-interface");
    EXPECT_EQ(card->GetCharacter(), "unknown");
    EXPECT_DOUBLE_EQ(card->GetTime(), 666000);
    EXPECT_DOUBLE_EQ(card->GetSpriteByName("background")->GetScale(), 0.8);
    EXPECT_FALSE(card->GetSpriteByName("ball-achievement")->IsVisible());
    // A label reports its own flag: these count as visible although the card that holds them is
    // hidden.
    for (const char* shown : {"name-label", "time-label", "bonus-label", "plus-label"})
        EXPECT_TRUE(card->GetLabelByName(shown)->IsVisible()) << shown;
    for (const char* hidden :
         {"ing-label", "score-label", "coefficient-label", "ani-time-label", "disconnected-label"})
        EXPECT_FALSE(card->GetLabelByName(hidden)->IsVisible()) << hidden;
    EXPECT_EQ(card->GetLabelByName("name-label")->GetStyle().color.r, 165);
}

// The runner's name is translated if a translation exists and shortened if it is too long:
// "bot_fox" becomes "Fox", "Matti" stays, and the 20-byte name keeps 15 bytes and the dots. For
// "Player" the id and the shown name part ways, which is why both are checked.
TEST_F(ResultCardTest, NamesFromTheRunner) {
    struct Case {
        std::string runnerName, id, shown;
    } cases[] = {
        {"Player", "Player", "You"},
        {"bot_fox", "Fox", "Fox"},
        {"Matti", "Matti", "Matti"},
        {"AVeryLongPlayerName1", "AVeryLongPlayer...", "AVeryLongPlayer..."},
    };
    for (const auto& c : cases) {
        auto card = Card();
        // The empty character is passed on purpose: the default of CardRunner would replace the
        // card's "unknown".
        auto runner = std::make_shared<CardRunner>(c.runnerName, "");
        card->SetParticipant(runner);
        EXPECT_EQ(card->GetCardId(), c.id);
        EXPECT_EQ(card->GetName(), c.shown);
        EXPECT_EQ(card->GetLabelByName("name-label")->GetString(), c.shown);
        EXPECT_TRUE(card->IsCardOf(runner.get()));
        // The runner has no character id of its own: the card's stays.
        EXPECT_EQ(card->GetCharacter(), "unknown");
    }
}

// Two runners called Player give their cards equal ids. The id therefore cannot tell the cards
// apart: the owner has to be matched by the runner's address, and task names need more than the id
// to be unique.
TEST_F(ResultCardTest, CardsOfRunnersWithTheSameNameStayApart) {
    auto a = std::make_shared<CardRunner>("Player"), b = std::make_shared<CardRunner>("Player");
    auto cardA = Card("player1score-interface"), cardB = Card("player2score-interface");
    cardA->SetParticipant(a);
    cardB->SetParticipant(b);
    EXPECT_EQ(cardA->GetCardId(), cardB->GetCardId());
    EXPECT_TRUE(cardA->IsCardOf(a.get()));
    EXPECT_FALSE(cardA->IsCardOf(b.get()));
    EXPECT_FALSE(cardA->IsCardOf(nullptr));
    EXPECT_EQ(cardA->GetCharacter(), "fennoktroll");

    TaskTable tasks;
    // Both cards share one table. If their task names were equal, the second call could pass for a
    // repeat of the first, and one medal would stay without its animation.
    std::string ta = cardA->AddTimeMedal(tasks), tb = cardB->AddTimeMedal(tasks);
    EXPECT_NE(ta, tb);
    EXPECT_EQ(tasks.Size(), 2u);
    // The count-up tasks also need names apart from the medal tasks, so that all four can be in
    // the table at once.
    EXPECT_NE(cardA->DisplayCoefficient(tasks), cardB->DisplayCoefficient(tasks));
    EXPECT_EQ(tasks.Size(), 4u);
}

// The gap is the card's time minus the fastest time, written as minutes, seconds and hundredths:
// 61230 - 50000 = 11230 ms reads "+ 0:11:23". The fastest runner has a gap of zero, and its plus
// label is hidden.
TEST_F(ResultCardTest, ShownOverItsRunnerWithTheGap) {
    struct Case {
        double time, fastest;
        bool plusShown;
        std::string timeText, plusText;
    } cases[] = {
        {50000, 50000, false, "0:50:00", ""},
        {61230, 50000, true, "1:01:23", "+ 0:11:23"},
        {666000, 48000, true, "11:06:00", "+ 10:18:00"},
    };
    for (const auto& c : cases) {
        auto card = Card();
        auto runner = std::make_shared<CardRunner>("bot_fox");
        card->SetParticipant(runner);
        card->SetData(c.time, 7);
        EXPECT_TRUE(card->GetRaceFinished());
        card->SetCardVisible(true, c.fastest);
        // The repeated call must not attach the card again, but the calls to the runner and the
        // sound do repeat, so both counters below reach 2.
        card->SetCardVisible(true, c.fastest);
        EXPECT_TRUE(card->IsVisible());
        EXPECT_EQ(card->GetParent(), runner->GetCardParent());
        EXPECT_EQ(runner->GetCardParent()->GetChildren().size(), 1u);  // attached once
        EXPECT_DOUBLE_EQ(card->GetLocalZ(), 20);
        EXPECT_EQ(runner->bodyDisabled, 2);
        EXPECT_EQ(runner->finishAnimations, 2);
        EXPECT_EQ(card->GetLabelByName("time-label")->GetString(), c.timeText);
        EXPECT_EQ(card->GetLabelByName("plus-label")->IsVisible(), c.plusShown);
        if (c.plusShown) {
            EXPECT_EQ(card->GetLabelByName("plus-label")->GetString(), c.plusText);
        }
        EXPECT_EQ(card->GetLabelByName("ing-label")->GetString(), "7");
        EXPECT_DOUBLE_EQ(card->GetTimeDifference(), c.time - c.fastest);
    }
    // Three cases with two calls each: the cases share one fixture, so the recorded sounds add up
    // over the loop.
    EXPECT_EQ(CountOf("data/game/sounds/scale-label.mp3"), 6);
}

// SetGrayShader changes more than the look: it also marks the card as disconnected, which keeps
// its time out of the reference time when the cards are scored.
TEST_F(ResultCardTest, GreyCardAndBallMedal) {
    auto card = Card();
    card->SetGrayShader();
    card->AddBallMedal();
    EXPECT_TRUE(card->GetDisconnected());
    EXPECT_TRUE(card->IsBallInGoal());
    EXPECT_TRUE(card->GetLabelByName("disconnected-label")->IsVisible());
    EXPECT_EQ(card->GetLabelByName("disconnected-label")->GetString(), "Left the race");
    EXPECT_TRUE(card->GetSpriteByName("ball-achievement")->IsVisible());
    // The setter rounds to two decimals. The final score can therefore not be rebuilt from the
    // card's coefficient and is set separately.
    card->SetCoefficient(1.545);
    EXPECT_DOUBLE_EQ(card->GetCoefficient(), 1.55);
}

// The three medals share their timing and differ in sprite, label and sheet column, so one loop
// drives them all.
TEST_F(ResultCardTest, MedalAnimationTakesItsTimeAndShowsTheCell) {
    struct Case {
        const char* medal;
        // The method to call for this medal. The .* operator needs an object on its left, so the
        // shared pointer is dereferenced first.
        std::string (Card::*add)(TaskTable&);
        const char* sprite;
        const char* label;
        double cellX;
    } cases[] = {
        {"time", &Card::AddTimeMedal, "time-achievement", "time-label", 0},
        {"ingredients", &Card::AddIngredientMedal, "ingredient-achievement", "ing-label", 1.0 / 3},
        {"win", &Card::AddWinnerMedal, "race-achievement", "score-label", 2.0 / 3},
    };
    for (const auto& c : cases) {
        auto card = Card();
        TaskTable tasks;
        // Adding the task does not advance it: the growth steps counted below all come from
        // ResumeAll.
        std::string name = ((*card).*c.add)(tasks);
        EXPECT_EQ(((*card).*c.add)(tasks), name);  // a second call while it runs changes nothing
        auto sprite = card->GetSpriteByName(c.sprite);
        auto label = card->GetLabelByName(c.label);
        // 20 frames of 20 ms grow both (400 ms at most); the cell comes on the 21st.
        for (int i = 0; i < 20; ++i) tasks.ResumeAll();
        // The label grows by 2 per second and the sprite by 2.5, so 400 ms take them to 1.8 and 2.
        // The tolerance leaves room for floating-point error in the steps.
        EXPECT_NEAR(label->GetScale(), 1 + 20 * 20 * 2 / 1000.0, 1e-9) << c.medal;
        EXPECT_NEAR(sprite->GetScale(), 1 + 20 * 20 * 2.5 / 1000.0, 1e-9) << c.medal;
        tasks.ResumeAll();
        Rect cell = sprite->GetRect();
        // The won medals: the bottom row of the three-by-four medal sheet.
        EXPECT_DOUBLE_EQ(cell.x, c.cellX);
        EXPECT_DOUBLE_EQ(cell.y, 0.75);
        EXPECT_DOUBLE_EQ(cell.width, 1.0 / 3);
        EXPECT_DOUBLE_EQ(cell.height, 0.25);
        // The whole animation ends once more than 1500 ms have passed: on frame 76.
        int frames = 21 + RunUntilGone(tasks, name);
        // The 21 frames already run are added to the helper's count. After 75 frames exactly 1500
        // ms have passed, which is not yet more than 1500, so it takes one frame more.
        EXPECT_EQ(frames, 76) << c.medal;
        // The end of the animation must undo the growth, or the label and the sprite would stay
        // enlarged on the card.
        EXPECT_DOUBLE_EQ(label->GetScale(), 1);
        EXPECT_DOUBLE_EQ(sprite->GetScale(), 1);
    }
}

// The count-up of one card, frame by frame at 20 ms: score move 500 ms (a tween of 26 steps and
// its end), 1500 ms, the time flight (800 ms tween), the pulse and 2000 ms hold, then the count.
struct CountUpCase {
    std::string name;
    double time;
    int score;
};

// The slowest time is 60000, so the three runners cover a middle factor, a factor of 1 and the
// cap, with final scores 31, 10 and 30. The frame count is the same for all of them, even where
// the numbers do not change, because the phases have fixed lengths.
TEST_F(ResultCardTest, CountUpReachesItsEndValuesAtExactFrames) {
    const std::vector<RunnerResult> runners = {{50000, 20}, {60000, 10}, {30000, 10}};
    RaceOutcome outcome = Scoring::Calculate(runners);
    for (std::size_t i = 0; i < runners.size(); ++i) {
        auto card = Card();
        card->SetData(runners[i].time, runners[i].score);
        // The animation gets its start and end values from the card, so they are set before
        // DisplayCoefficient adds the task.
        card->SetCoefficient(outcome.scores[i].coefficient);
        card->SetFinalScore(outcome.scores[i].finalScore);
        TaskTable tasks;
        std::string name = card->DisplayCoefficient(tasks);
        auto score = card->GetLabelByName("score-label");
        auto coefficient = card->GetLabelByName("coefficient-label");

        // One frame is enough to reveal the score label, hidden on a fresh card, with the values
        // from before the count.
        tasks.ResumeAll();
        EXPECT_TRUE(score->IsVisible());
        EXPECT_EQ(score->GetString(), std::to_string(runners[i].score));
        EXPECT_EQ(coefficient->GetString(), Card::CoefficientText(outcome.scores[i].coefficient));

        // Frames: 1 start + score tween (27 resumes, gone after) + wait 1500 (76) + flight tween
        // (41) + pulse 300 (15) + shrink to 600 + hold past 2000 + count 2000 (100) + the last.
        int frames = 1 + RunUntilGone(tasks, name);
        EXPECT_FALSE(tasks.Has(name));
        EXPECT_EQ(coefficient->GetString(), "1 x");
        EXPECT_EQ(score->GetString(), std::to_string(outcome.scores[i].finalScore));
        // This comes to 346 frames. The last 101 are the 100 frames that count up to 2000 ms and
        // one more that ends the task.
        EXPECT_EQ(frames, 1 + 27 + 76 + 41 + 100 + 101) << i;
    }
    EXPECT_GT(CountOf("data/game/sounds/count-score-game.mp3"), 0);
}

// Reads the labels in the middle of the count, which the test above runs past. The start of the
// count is reached by a fixed number of frames, so a new length for any earlier phase shifts every
// reading here.
TEST_F(ResultCardTest, CountUpValuesAtExactFrameTimes) {
    auto card = Card();
    card->SetData(50000, 20);
    card->SetCoefficient(1.54);
    card->SetFinalScore(31);
    TaskTable tasks;
    std::string name = card->DisplayCoefficient(tasks);
    auto score = card->GetLabelByName("score-label");
    auto coefficient = card->GetLabelByName("coefficient-label");
    const int countStart = 1 + 27 + 76 + 41 + 100;  // the frame before the count's first frame
    for (int f = 0; f < countStart; ++f) tasks.ResumeAll();
    // After 245 frames the labels still hold the start values: the phases before the count leave
    // both numbers alone.
    EXPECT_EQ(score->GetString(), "20");
    EXPECT_EQ(coefficient->GetString(), "1.54 x");
    // 50 frames into the count: e = 1000 ms.
    for (int f = 0; f < 50; ++f) tasks.ResumeAll();
    // Halfway, 25.5 is rounded up to 26, the same values that CountAt gives for 1000 ms.
    EXPECT_EQ(score->GetString(), "26");
    EXPECT_EQ(coefficient->GetString(), "1.27 x");
    // Frame 100 of the count: e = 2000 ms, the last counted frame shows the end values.
    for (int f = 0; f < 50; ++f) tasks.ResumeAll();
    EXPECT_EQ(score->GetString(), "31");
    EXPECT_EQ(coefficient->GetString(), "1 x");
    // At 2000 ms the end is reached but not passed, so the task is still in the table and the next
    // frame removes it.
    EXPECT_TRUE(tasks.Has(name));
    tasks.ResumeAll();
    EXPECT_FALSE(tasks.Has(name));
    EXPECT_EQ(card->GetLabelByName("ani-time-label")->GetString(), "0:50:00");
    // One tick every 60 ms of the 2000: the accumulator passes 60 on every third frame.
    EXPECT_EQ(CountOf("data/game/sounds/count-score-game.mp3"), 33);
}

// A skip must leave the same texts as the full count, without the sounds of the phases it jumps
// over. Ten frames in, the card is still in its score tween of 27 resumes, so the count has not
// begun.
TEST_F(ResultCardTest, SkipJumpsToTheEndValues) {
    auto card = Card();
    card->SetData(30000, 10);
    card->SetCoefficient(3);
    card->SetFinalScore(30);
    TaskTable tasks;
    bool skip = false;
    // The flag is captured by reference, so the running task sees it change; a copy would stay
    // false.
    std::string name = card->DisplayCoefficient(tasks, [&skip] { return skip; });
    for (int f = 0; f < 10; ++f) tasks.ResumeAll();
    skip = true;
    // The limit of 10 frames turns an ignored skip into -1, which the lower bound below catches.
    int frames = RunUntilGone(tasks, name, 10);
    EXPECT_GE(frames, 1);
    EXPECT_LE(frames, 2);
    EXPECT_EQ(card->GetLabelByName("score-label")->GetString(), "30");
    EXPECT_EQ(card->GetLabelByName("coefficient-label")->GetString(), "1 x");
    EXPECT_EQ(CountOf("data/game/sounds/banner-end.mp3"), 0);
    EXPECT_EQ(CountOf("data/game/sounds/count-score-game.mp3"), 0);
}

}  // namespace
}  // namespace Vesk::testing

namespace Vesk::testing {
namespace {

// Scoring through the cards: times and ingredients in, coefficients, final scores and medal holders
// out; the player's card is found by its runner even when another runner has the same name.
TEST_F(ResultCardTest, ScoringToCards) {
    struct Runner {
        std::string name;
        double time;
        int score;
        bool disconnected = false;
    };
    // Entry i of coefficients and finals belongs to runner i and card i. The medal holders, the
    // winner and the player are positions in the same order, not card ids.
    struct Case {
        std::string name;
        std::vector<Runner> runners;
        std::size_t player;
        std::vector<double> coefficients;
        std::vector<long long> finals;
        std::size_t timeMedal, ingredientMedal, winner;
        long long playerFinal;
    };
    // The factors agree with 1 + 2.7 * (slowest / time - 1), held at 3, and final scores are
    // rounded up. 60000 / 50000 gives 1.54, so 12 ingredients make 18.48 and then 19, level with a
    // slower runner's 19 * 1. 60000 / 30000 would give 3.7 and is capped.
    const std::vector<Case> cases = {
        {"faster runner multiplies its ingredients",
         {{"Player", 50000, 20}, {"bot_fox", 60000, 10}},
         0,
         {1.54, 1},
         {31, 10},
         0,
         0,
         0,
         31},
        {"player alone takes everything", {{"Player", 43210, 7}}, 0, {1}, {7}, 0, 0, 0, 7},
        {"equal final scores: the faster wins",
         {{"Player", 60000, 19}, {"bot_fox", 50000, 12}},
         0,
         {1, 1.54},
         {19, 19},
         1,
         0,
         1,
         19},
        {"equal ingredients: the faster takes the medal",
         {{"bot_fox", 60000, 10}, {"Player", 55000, 10}},
         1,
         {1, 1.25},
         {10, 13},
         1,
         1,
         1,
         13},
        {"coefficient 3 at the cap",
         {{"Player", 30000, 10}, {"bot_fox", 60000, 10}},
         0,
         {3, 1},
         {30, 10},
         0,
         0,
         0,
         30},
        {"a dropped player neither sets the slowest time nor scores",
         {{"Player", 50000, 20}, {"bot_fox", 60000, 10}, {"Remote", 666000, 0, true}},
         0,
         {1.54, 1, 1},
         {31, 10, 0},
         0,
         0,
         0,
         31},
        {"two runners named Player: the card of the player's runner counts",
         {{"Player", 60000, 10}, {"Player", 50000, 20}},
         0,
         {1, 1.54},
         {10, 31},
         1,
         1,
         1,
         10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Card::Cards cards;
        std::vector<std::shared_ptr<CardRunner>> runners;
        for (std::size_t i = 0; i < c.runners.size(); ++i) {
            runners.push_back(std::make_shared<CardRunner>(c.runners[i].name));
            cards.push_back(Card("player" + std::to_string(i + 1) + "score-interface"));
            cards.back()->SetParticipant(runners.back());
            cards.back()->SetData(c.runners[i].time, c.runners[i].score);
            // Without this mark 666000 would be the slowest time, and both other runners would get
            // the cap of 3 instead of 1.54 and 1.
            if (c.runners[i].disconnected) cards.back()->SetGrayShader();
        }
        // Coefficients and final scores are written into the cards; the holders come back as
        // positions. In the last case both cards have the id "Player", and the pointer tells that
        // the player's score is 10 and not 31.
        RaceOutcome outcome = Card::ApplyScores(cards, runners[c.player].get());
        for (std::size_t i = 0; i < cards.size(); ++i) {
            EXPECT_DOUBLE_EQ(cards[i]->GetCoefficient(), c.coefficients[i]) << i;
            EXPECT_EQ(cards[i]->GetFinalScore(), c.finals[i]) << i;
        }
        EXPECT_EQ(outcome.timeMedal, c.timeMedal);
        EXPECT_EQ(outcome.ingredientMedal, c.ingredientMedal);
        EXPECT_EQ(outcome.winner, c.winner);
        // Reading an empty optional is undefined, so a failed lookup has to end the test before
        // the next line.
        ASSERT_TRUE(outcome.player);
        EXPECT_EQ(*outcome.player, c.player);
        EXPECT_EQ(outcome.playerFinalScore, c.playerFinal);
    }
}

}  // namespace
}  // namespace Vesk::testing
