/*
 * Checks the score board shown after a race: what its labels and sprites say for a given grant,
 * and where its rows sit on the banner. A new board is built from the XML description for each
 * case, so no board state carries over to the next. The first test reads the labels straight after
 * the show call, runs the task named by that call until it is gone, and reads them again, because
 * a doubled score changes some of them on the way.
 */
#include "ResultsTestSupport.h"
#include "game/results/TotalScoreInterface.h"
#include "support/FakeTexture.h"

namespace Vesk::testing {
namespace {

class TotalScoreTest : public ResultsTest {
protected:
    // Reads the game's own description, so renaming a label or sprite in that XML breaks the
    // lookups by name in these tests.
    std::shared_ptr<TotalScoreInterface> Board() {
        TotalScoreParams p;
        p.description = SourcePath("data/game/res/gameInterface/total-score-interface.xml");
        p.areaUid = "Beach";
        p.trackUid = "Track1";
        return TotalScoreInterface::Create(p);
    }
    std::string Text(const std::shared_ptr<TotalScoreInterface>& b, const char* id) {
        return b->GetLabelByName(id)->GetString();
    }
};

TEST_F(TotalScoreTest, LabelsShowTheGrant) {
    // The AtOnce text is read before any task has run and the AtEnd texts once the show task is
    // gone; among these cases only the doubled grant makes them differ.
    struct Case {
        const char* name;
        RewardGrant grant;
        std::string time, ingredients, win, race, overAll, totalAtOnce, totalAtEnd, raceAtEnd;
        bool ball;
    };
    RewardGrant allThree;
    // 30 + 30 + 40 make the bonus of 100, the race's 31 brings the overall to 131, and the 10 held
    // before bring the total to 141.
    allThree.timeBonus = 30, allThree.ingredientBonus = 30, allThree.winBonus = 40, allThree.race = 31;
    allThree.bonus = 100, allThree.ingredientsBefore = 10, allThree.ingredientsAfter = 141;
    RewardGrant doubled;
    // The total moves in two steps: 5 + 20 reads 25 at once, and the second 20 takes it to 45 at
    // the end.
    doubled.race = 20, doubled.doubled = true, doubled.ingredientsBefore = 5, doubled.ingredientsAfter = 45;
    RewardGrant jamBall;
    // The 2 jam appear on the ball label as "+2" and stay out of the 8 in the totals.
    jamBall.race = 8, jamBall.ballPrize = true, jamBall.jamPrize = true, jamBall.jam = 2,
    jamBall.ingredientsAfter = 8;
    const Case cases[] = {
        {"all three on a long track", allThree, "+30", "+30", "+40", "+31", "131", "141", "141", "+31",
         false},
        {"doubled score", doubled, "+0", "+0", "+0", "+20", "20", "25", "45", "+20 + (20)", false},
        {"ball prize of jam", jamBall, "+0", "+0", "+0", "+8", "8", "8", "8", "+8", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto board = Board();
        TaskTable tasks;
        // Hidden on a new board, so the check after the show call proves that the call itself made
        // it visible.
        EXPECT_FALSE(board->GetSpriteByName("time-a")->IsVisible());
        std::string name = board->ShowTotalScoreInterface(tasks, c.grant);
        EXPECT_EQ(Text(board, "time"), c.time);
        EXPECT_EQ(Text(board, "ingredients"), c.ingredients);
        EXPECT_EQ(Text(board, "win"), c.win);
        EXPECT_EQ(Text(board, "race"), c.race);
        EXPECT_EQ(Text(board, "overAll"), c.overAll);
        EXPECT_EQ(Text(board, "total"), c.totalAtOnce);
        EXPECT_EQ(board->GetSpriteByName("time-a")->IsVisible(), c.grant.timeBonus > 0);
        // The board counts as shown only after its task has ended, not when the show call returns.
        EXPECT_FALSE(board->IsShown());
        EXPECT_GT(RunUntilGone(tasks, name, 1000), 0);
        EXPECT_TRUE(board->IsShown());
        EXPECT_FALSE(board->IsClosed());
        EXPECT_EQ(Text(board, "total"), c.totalAtEnd);
        EXPECT_EQ(Text(board, "race"), c.raceAtEnd);
        // The overall read 20 at first; the second 20 has been added by now.
        if (c.grant.doubled) {
            EXPECT_EQ(Text(board, "overAll"), "40");
        }
        EXPECT_EQ(board->GetSpriteByName("ball")->IsVisible(), c.ball);
        EXPECT_EQ(board->GetSpriteByName("reward")->IsVisible(), c.ball);
        if (c.ball) {
            EXPECT_DOUBLE_EQ(board->GetSpriteByName("ball")->GetScale(), 1);
            EXPECT_DOUBLE_EQ(board->GetSpriteByName("reward")->GetRect().y, RaceRewards::kJamCellY);
            EXPECT_EQ(Text(board, "ball"), "+2");
        }
        board->Close(tasks);
        EXPECT_TRUE(board->IsClosed());
    }
}

// The rows stand at the same fractions of the banner on a wide and on a 4:3 screen, so the last
// row stays on the banner whatever the screen's shape.
TEST_F(TotalScoreTest, RowsKeepTheirPlaceOnTheBannerOnEveryScreenShape) {
    const struct {
        const char* row;
        double fraction;  // of the banner's height, from its bottom, as the description puts it
    } rows[] = {{"eg", 0.86}, {"race", 0.745}, {"overAll", 0.2}, {"total", 0.095}};
    Services().resolveTexture = [](const std::string& name) -> platform::TexturePtr {
        return std::make_shared<FakeTexture>(name, 1200, 860);
    };
    // 0.5625 is 1080 / 1920, the wide screen, and 0.75 is 4:3.
    for (double top : {0.5625, 0.75}) {
        SCOPED_TRACE(top);
        Units::Set(1920, top, 1);
        auto board = Board();
        // The content size is converted to the normalized units of GetY, or the quotients below
        // would mix two scales.
        const double height = Units::ToNormalized(board->GetSpriteByName("banner")->GetContentSize().y);
        for (const auto& r : rows)
            EXPECT_NEAR(board->GetLabelByName(r.row)->GetY() / height, r.fraction, 1e-9) << r.row;
        EXPECT_NEAR(board->GetSpriteByName("ok")->GetY() / height, 0.15, 1e-9);
    }
    // Units are set for the whole program, so the wide shape is put back for the tests that run
    // after this one.
    Units::Set(1920, 0.5625, 1);
}

}  // namespace
}  // namespace Vesk::testing
