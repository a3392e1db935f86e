/*
 * Joins a real runner with the race HUD on one task table and checks that the HUD follows what
 * happens to the runner. The runner is handed the HUD in BoostCharacter and TakeAHit, and from
 * there starts the basket pulse, the gauge and the swing of the boost button as tasks. Run then
 * plays frames, and the tests read the sprites at chosen times. Two further tests pin the basket's
 * picture cells, one of them against the shipped layout.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "RaceTestSupport.h"
#include "game/race/RunnerTestSupport.h"
#include "game/raceui/GameInterface.h"
#include "game/ui/SceneTestSupport.h"
#include "support/TestSupport.h"

namespace Vesk {
namespace {

using testing::FakeRunner;
using testing::FlatRace;
using testing::kFrameMs;

// The runner on its flat ground with the race interface over it, both on the race's task table:
// the interface is what the runner tells about its boosts and hits.
class HudAndRunner : public ::testing::Test {
protected:
    void SetUp() override {
        env_.sizes["hud/progress-strip.png"] = {1200, 64};
        env_.sizes["ui/panel-small.png"] = {600, 420};
        // The race comes first because the HUD is given the address of its task table.
        race_ = std::make_unique<FlatRace>();
        doc_ =
            Interface::LoadDescription(testing::SourcePath("data/game/res/gameInterface/game-interface.xml"));
        ASSERT_TRUE(doc_);
        GameInterfaceParams p;
        p.xml = doc_->document_element();
        // This player belongs to the HUD alone. The runner that boosts is race_->player, which
        // meets the HUD only through the pointer passed with a call.
        p.playerPointer = std::make_shared<FakeRunner>("Player", "fennoktroll", "Player", "green");
        p.updateCoroutines = &race_->tasks;
        p.errorInterfacePath = "";
        hud_ = GameInterface::Create(p);
        race_->Start();
    }
    void TearDown() override {
        // The HUD goes before the race, since it holds a raw pointer to the race's table.
        hud_.reset();
        race_.reset();
        SetDelta(0);
    }
    // Frames for `ms` of frame time.
    void Run(double ms) {
        // Rounds up to whole frames, so at least `ms` pass.
        for (double t = 0; t < ms; t += kFrameMs) race_->Frame();
    }
    double Gauge() const { return hud_->GetSpriteByName("boostIndicator")->GetScaleY(); }
    double Roll() const { return hud_->GetSpriteByName("roll")->GetScaleY(); }
    std::shared_ptr<Button> Boost() const { return hud_->GetButtonByName("boost"); }
    Rect Basket() const { return hud_->GetSpriteByName("basket")->GetRect(); }

    testing::SceneEnvironment env_{1000, 0.5625, 1};
    std::unique_ptr<FlatRace> race_;
    std::shared_ptr<pugi::xml_document> doc_;
    std::shared_ptr<GameInterface> hud_;
};

TEST_F(HudAndRunner, ABoostSwingsTheButtonAwayFillsTheGaugeAndGivesItBack) {
    // The button starts hidden, so it must be swung in first for the boost to have something to
    // send away.
    hud_->ShowBoostButton(race_->tasks);
    Run(1000);
    ASSERT_DOUBLE_EQ(Boost()->GetRotation(), GameInterface::kBoostShownRotation);
    race_->player->SetScore(12);
    race_->player->BoostCharacter(race_->tasks, hud_.get(), 4);
    // The basket shows what is left at once: 8, under 10.
    EXPECT_DOUBLE_EQ(Basket().x, 0);
    EXPECT_TRUE(race_->tasks.Has("AnimateBasket"));
    EXPECT_TRUE(race_->tasks.Has("BoostButtonRotation"));
    Run(1000);
    EXPECT_DOUBLE_EQ(Boost()->GetRotation(), GameInterface::kBoostHiddenRotation) << "away while boosting";
    EXPECT_DOUBLE_EQ(Boost()->GetScale(), GameInterface::kBoostHiddenScale);
    // The gauge fills once the runner has eaten (700 ms) and stays full while the boost holds.
    Run(1000);
    EXPECT_DOUBLE_EQ(Gauge(), 1);
    EXPECT_DOUBLE_EQ(Roll(), 1);
    // That is 6000 ms after the call, with the boost still on. By 10000 its task has ended, and
    // one more second lets the gauge empty and the button return.
    Run(4000);
    EXPECT_DOUBLE_EQ(Gauge(), 1);
    ASSERT_TRUE(race_->tasks.Has(race_->player->TaskName("-boost")));
    Run(4000);
    EXPECT_FALSE(race_->tasks.Has(race_->player->TaskName("-boost")));
    Run(1000);
    EXPECT_DOUBLE_EQ(Gauge(), 0) << "empty after the boost";
    EXPECT_DOUBLE_EQ(Roll(), 1.3);
    EXPECT_DOUBLE_EQ(Boost()->GetRotation(), GameInterface::kBoostShownRotation) << "back for the next one";
    EXPECT_DOUBLE_EQ(Boost()->GetScale(), 1);
}

TEST_F(HudAndRunner, AHitDuringABoostEmptiesTheGaugeAndBringsTheButtonBack) {
    // The boost costs 4 of the 9, and the hit takes the remaining 5. The button was not shown
    // beforehand, so its final pose comes from the hit ending the boost.
    race_->player->SetScore(9);
    race_->player->BoostCharacter(race_->tasks, hud_.get(), 4);
    // Past the 700 ms of eating, so the gauge is already full when the hit comes.
    Run(1500);
    ASSERT_DOUBLE_EQ(Gauge(), 1);
    const auto [lost, left] = race_->player->TakeAHit(race_->tasks, hud_.get());
    EXPECT_EQ(lost, 5);
    EXPECT_EQ(left, 0);
    Run(1000);
    EXPECT_FALSE(race_->tasks.Has(race_->player->TaskName("-boost")));
    EXPECT_DOUBLE_EQ(Gauge(), 0);
    EXPECT_DOUBLE_EQ(Roll(), 1.3);
    EXPECT_DOUBLE_EQ(Boost()->GetRotation(), GameInterface::kBoostShownRotation);
}

TEST_F(HudAndRunner, TheBasketTakesTheCellOfTheCountItIsGiven) {
    // Tens pick the cell, held between 0 and 3: 250 stays on the last cell and -3 on the first.
    const struct {
        long long count;
        double x;
    } rows[] = {{0, 0},     {9, 0},      {10, 0.125},  {19, 0.125}, {20, 0.25},
                {29, 0.25}, {30, 0.375}, {250, 0.375}, {-3, 0}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.count);
        BoostDisplay& display = *hud_;
        display.AnimateBasket(race_->tasks, r.count);
        race_->Frame();
        const Rect cell = Basket();
        EXPECT_DOUBLE_EQ(cell.x, r.x);
        EXPECT_DOUBLE_EQ(cell.y, 0) << "the top row of the sheet";
        EXPECT_DOUBLE_EQ(cell.width, 0.125);
        EXPECT_DOUBLE_EQ(cell.height, 0.125);
        // It pulses and comes back to its size.
        EXPECT_GT(hud_->GetSpriteByName("basket")->GetScale(), 1);
        // Lets the pulse finish, because a call made while it runs is ignored and the next row
        // would read this row's cell.
        Run(200);
        EXPECT_FALSE(race_->tasks.Has("AnimateBasket"));
        EXPECT_DOUBLE_EQ(hud_->GetSpriteByName("basket")->GetScale(), 1);
    }
}

TEST(HudBasket, TheShippedHudStartsOnTheEmptyBasketOfTheItemsSheet) {
    auto doc =
        Interface::LoadDescription(testing::SourcePath("data/game/res/gameInterface/game-interface.xml"));
    ASSERT_TRUE(doc);
    // A missing link in this chain yields an empty node instead of an error, and the assertion
    // after it catches that.
    pugi::xml_node basket =
        doc->document_element().child("sprites").child("clock").child("sprites").child("basket");
    ASSERT_TRUE(basket);
    EXPECT_STREQ(basket.attribute("file").value(), "items.png");
    EXPECT_DOUBLE_EQ(basket.attribute("scale").as_double(), 1) << "the pulse ends at scale 1";
    // The layout and the code each state the empty cell. If they differed, the picture would jump
    // at the first pulse without any change in the count.
    const Rect empty = GameInterface::BasketCell(0);
    EXPECT_DOUBLE_EQ(basket.child("rect").attribute("x").as_double(), empty.x);
    EXPECT_DOUBLE_EQ(basket.child("rect").attribute("width").as_double(), empty.width);
}

}  // namespace
}  // namespace Vesk
