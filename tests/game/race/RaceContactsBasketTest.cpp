/*
 * Checks the bookkeeping for a collected basket and the flight of a collected pick-up. CountBasket
 * looks up the track's identifier, raises its counter in the save data, reports a step to the
 * achievement manager for the first one and calls the save callback. AnimatePickUp starts named
 * tasks in a TaskTable, which the test advances by hand with a set frame delta.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Frame.h"
#include "engine/core/TaskTable.h"
#include "support/RecordingAchievementManager.h"
#include "game/race/RaceContacts.h"
#include "game/ui/Node.h"

namespace Vesk {
namespace {

TablePtr Guids() {
    auto guids = Table::Make();
    auto track = Table::Make();
    track->Set("guid", "b1t1");
    guids->Set("Beach_Track1", track);
    return guids;
}

TEST(BasketTally, TheFirstBasketOnATrackIsAnAchievementStepAndLaterOnesCount) {
    auto data = Table::Make();
    Vesk::testing::RecordingAchievementManager achievements;
    int saves = 0;
    BasketTally tally{data, Guids(), "Beach_Track1", &achievements, [&] { ++saves; }};
    EXPECT_TRUE(CountBasket(tally));
    // The counter's key is the track's identifier with guid_ in front, kept under guids and
    // baskets, tables that the first count creates.
    EXPECT_EQ(data->GetTable("guids")->GetTable("baskets")->GetNumber("guid_b1t1"), 1);
    EXPECT_EQ(achievements.CountOf("trackGuid", "b1t1"), 1);
    EXPECT_FALSE(CountBasket(tally));
    EXPECT_FALSE(CountBasket(tally));
    EXPECT_EQ(data->GetTable("guids")->GetTable("baskets")->GetNumber("guid_b1t1"), 3);
    EXPECT_EQ(achievements.CountOf("trackGuid", "b1t1"), 1) << "only the first is a step";
    EXPECT_EQ(saves, 3) << "the save data is written for every basket";
}

TEST(BasketTally, NothingIsCountedWithoutTheTracksIdentifierOrSaveData) {
    Vesk::testing::RecordingAchievementManager achievements;
    int saves = 0;
    // Each row takes away one thing the count needs. A refusal must also leave the save data as it
    // was, without so much as an empty guids table.
    const struct {
        std::string name;
        TablePtr data, guids;
        std::string key;
    } rows[] = {{"track without identifier", Table::Make(), Guids(), "Beach_Track9"},
                {"no identifiers", Table::Make(), nullptr, "Beach_Track1"},
                {"no save data", nullptr, Guids(), "Beach_Track1"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        BasketTally tally{r.data, r.guids, r.key, &achievements, [&] { ++saves; }};
        EXPECT_FALSE(CountBasket(tally));
        if (r.data) {
            EXPECT_FALSE(r.data->GetTable("guids"));
        }
    }
    EXPECT_TRUE(achievements.Steps().empty());
    EXPECT_EQ(saves, 0);
    // Without an achievement manager the first basket is still counted.
    auto data = Table::Make();
    EXPECT_TRUE(CountBasket({data, Guids(), "Beach_Track1", nullptr, {}}));
    EXPECT_EQ(data->GetTable("guids")->GetTable("baskets")->GetNumber("guid_b1t1"), 1);
}

TEST(PickUpFlight, APickUpRisesShrinksAndIsHiddenAfterItsFlight) {
    TaskTable tasks;
    NodeParams p;
    p.id = "ingredient";
    auto node = Node::Create(p);
    node->SetX(10);
    node->SetY(5);
    node->SetScale(0.8);
    node->SetOpacity(100);
    RaceContacts::AnimatePickUp(tasks, node, "staticIngredient_1");
    for (const char* t : {"staticIngredient_1", "staticIngredient_1-opacity", "staticIngredient_1-scale",
                          "staticIngredient_1-moveX", "staticIngredient_1-moveY"})
        EXPECT_TRUE(tasks.Has(t)) << t;
    SetDelta(25);
    // 1320 / 25 is cut to 52 steps, 1300 ms in all: by then the node has moved 2 back and 3 up and
    // shrunk to nothing, but it is hidden only when the main task ends, within the next 250 ms.
    for (int i = 0; i < 1320 / 25; ++i) tasks.ResumeAll();
    EXPECT_DOUBLE_EQ(node->GetOpacity(), 255);
    EXPECT_DOUBLE_EQ(node->GetScale(), 0);
    EXPECT_NEAR(node->GetX(), 8, 1e-3);
    EXPECT_NEAR(node->GetY(), 8, 1e-3);
    EXPECT_TRUE(node->IsVisible()) << "still flying";
    for (int i = 0; i < 10; ++i) tasks.ResumeAll();
    EXPECT_FALSE(node->IsVisible());
    EXPECT_FALSE(tasks.Has("staticIngredient_1"));
    // Without a node nothing starts.
    RaceContacts::AnimatePickUp(tasks, nullptr, "staticIngredient_2");
    EXPECT_FALSE(tasks.Has("staticIngredient_2"));
    // The delta outlives the test, so it is set back to 0 for the tests that follow.
    SetDelta(0);
}

}  // namespace
}  // namespace Vesk
