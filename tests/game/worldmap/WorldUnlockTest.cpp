/*
 * Checks the rules for buying a locked world and for scrolling the map, working on plain tables
 * and numbers with no window. Small builders make the three inputs of a purchase: the world with
 * its prices, the table that turns a purchase key into a saved id, and the player's save. Buy
 * changes the save in place, so the tests read jam, emeralds, the selected world and the unlock
 * flag back from that same table. The counter and scroll tests are tables of cases over functions
 * whose results depend on their arguments.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "RaceGlobals.h"
#include "TestSupport.h"
#include "game/Globals.h"
#include "game/menus/screens/WorldMap.h"
#include "game/menus/screens/WorldUnlock.h"

namespace Vesk::testing {
namespace {

// The uid is fixed, since it is what the save's selectedWorld must become after a purchase. The
// guidId is a key into the table from Guids(), not the id that gets saved.
TablePtr World(const std::string& guidId, int price, int emerald) {
    auto world = std::make_shared<Table>();
    world->Set("uid", "ZappelsIsland");
    TablePtr unlock = world->Ensure("unlock");
    unlock->Set("guidId", guidId);
    unlock->Set("price", price);
    unlock->Set("emerald", emerald);
    return world;
}

// Maps the purchase key world_ZappelsIsland to the id worldZappelsIsland; a purchase is then saved
// under that id with guid_ in front.
TablePtr Guids() {
    auto guids = std::make_shared<Table>();
    guids->Ensure("world_ZappelsIsland")->Set("guid", "worldZappelsIsland");
    return guids;
}

// The selected world starts as one that is not for sale here, so a purchase shows as a change of
// selection.
TablePtr Save(int jam, int emerald) {
    auto data = std::make_shared<Table>();
    data->Ensure("player")->Set("jam", jam);
    data->Ensure("player")->Set("emerald", emerald);
    data->Set("selectedWorld", "Verururezodu");
    return data;
}

// The guids and mapUnlock tables are absent from a new save, so each level is tested before the
// next is read, and a missing one counts as not bought.
bool Bought(const TablePtr& data) {
    TablePtr t = data->GetTable("guids");
    t = t ? t->GetTable("mapUnlock") : nullptr;
    return t && t->GetBool("guid_worldZappelsIsland");
}

TEST(WorldUnlock, ThePurchaseTakesBothPricesOrNothing) {
    struct Case {
        const char* name;
        int jam, emerald;
        bool bought;
        int jamAfter, emeraldAfter;
    } cases[] = {
        {"exactly the price", 40, 5, true, 0, 0}, {"more than the price", 55, 9, true, 15, 4},
        {"one jam short", 39, 5, false, 39, 5},   {"one emerald short", 40, 4, false, 40, 4},
        {"nothing at all", 0, 0, false, 0, 0},
    };
    // With 55 jam and 9 emeralds against a price of 40 and 5, 15 and 4 remain. With 39 jam the
    // purchase is refused and the 5 emeralds stay too: neither currency may be taken alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TablePtr data = Save(c.jam, c.emerald);
        const auto p = WorldUnlock::Buy(World("world_ZappelsIsland", 40, 5), data, Guids());
        EXPECT_EQ(p.has_value(), c.bought);
        EXPECT_EQ(Bought(data), c.bought);
        EXPECT_EQ(data->GetTable("player")->GetNumber("jam"), c.jamAfter);
        EXPECT_EQ(data->GetTable("player")->GetNumber("emerald"), c.emeraldAfter);
        EXPECT_EQ(data->GetText("selectedWorld"), c.bought ? "ZappelsIsland" : "Verururezodu");
        if (p) {
            EXPECT_EQ(p->oldJam, c.jam);
            EXPECT_EQ(p->newJam, c.jamAfter);
            EXPECT_EQ(p->newEmerald, c.emeraldAfter);
        }
    }
}

// After the first purchase 100 - 40 = 60 jam remain, enough for a second one, so the refusal comes
// from the saved unlock and not from lack of jam.
TEST(WorldUnlock, ABoughtOrFreeWorldIsNotSoldAgain) {
    TablePtr data = Save(100, 10);
    ASSERT_TRUE(WorldUnlock::Buy(World("world_ZappelsIsland", 40, 5), data, Guids()));
    EXPECT_FALSE(WorldUnlock::IsLocked(World("world_ZappelsIsland", 40, 5), data, Guids()));
    EXPECT_FALSE(WorldUnlock::Buy(World("world_ZappelsIsland", 40, 5), data, Guids()));
    EXPECT_EQ(data->GetTable("player")->GetNumber("jam"), 60) << "paid once";
    TablePtr fresh = Save(100, 10);
    EXPECT_FALSE(WorldUnlock::IsLocked(World("none", 0, 0), fresh, Guids()));
    EXPECT_FALSE(WorldUnlock::Buy(World("none", 0, 0), fresh, Guids()));
    EXPECT_TRUE(WorldUnlock::IsLocked(World("world_ZappelsIsland", 40, 5), fresh, Guids()));
}

TEST(WorldUnlock, APurchaseKeyMissingFromGuidsIsAFreeWorldNotACrash) {
    LogCapture log;
    TablePtr data = Save(100, 10);
    EXPECT_FALSE(WorldUnlock::IsLocked(World("world_Nowhere", 40, 5), data, Guids()));
    EXPECT_FALSE(WorldUnlock::Buy(World("world_Nowhere", 40, 5), data, Guids()));
    EXPECT_EQ(data->GetTable("player")->GetNumber("jam"), 100);
    const auto& lines = log.Lines();
    EXPECT_NE(
        std::find(lines.begin(), lines.end(),
                  "WorldMap: the purchase key world_Nowhere is not in GUIDS; the world is taken as free"),
        lines.end());
}

// One unit is taken off for each full 10 ms: at 199 ms 19 are gone and 40 shows as 21, and at 400
// ms the whole price is gone. Later times stay at the old value minus the price.
TEST(WorldUnlock, TheCountersRunFromTheOldToTheNewValueAndStopThere) {
    struct Case {
        double ms;
        int shown;
    } cases[] = {{0, 40}, {100, 30}, {199, 21}, {200, 20}, {399, 1}, {400, 0}, {425, 0}, {5000, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        EXPECT_EQ(WorldUnlock::CountedValue(40, 40, c.ms), c.shown);
    }
    EXPECT_EQ(WorldUnlock::CountedValue(12, 5, 10000), 7) << "never past the price";
}

TEST(WorldMapScroll, WhereTheMapGoesAfterARefresh) {
    // The world's tracks are 1 to 10, the newest open one is 6 (the one before it 5).
    struct Case {
        const char* name;
        std::optional<int> selected;
        int newest;
        bool scroll, selectNewest;
        int from, to;
    } cases[] = {
        {"no selection: the way to the newest", std::nullopt, 6, true, false, 5, 6},
        {"the one before the newest: the way too", 5, 6, true, false, 5, 6},
        {"an older track: a jump to it", 3, 6, true, false, 3, 3},
        {"the newest itself: a jump", 6, 6, true, false, 6, 6},
        {"beyond the newest: the newest, by a jump", 8, 6, true, true, 6, 6},
        {"another world's track: the newest, by a jump", 17, 6, true, true, 6, 6},
        {"index 0 is no selection", 0, 6, true, false, 5, 6},
        {"nothing open: no scroll", 3, 0, false, false, 0, 0},
    };
    // The last two arguments are the world's first track index and the index just before the
    // newest. A newest of 6 gives 5; a newest of 0 has nothing before it, so the last track, 10,
    // is passed instead.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto plan = WorldMap::PlanScroll(c.selected, c.newest, 1, c.newest > 1 ? c.newest - 1 : 10);
        EXPECT_EQ(plan.scroll, c.scroll);
        EXPECT_EQ(plan.selectNewest, c.selectNewest);
        EXPECT_EQ(plan.from, c.from);
        EXPECT_EQ(plan.to, c.to);
    }
    // The world's first track selected, its newest the first too: the one before it is the last.
    const auto wrap = WorldMap::PlanScroll(16, 16, 16, 21);
    // The selected track equals the newest, so the map jumps from 16 to 16 and does not travel
    // there from 21, the wrapped-round predecessor.
    EXPECT_EQ(wrap.from, 16);
    EXPECT_EQ(wrap.to, 16);
    const auto below = WorldMap::PlanScroll(3, 18, 16, 17);
    EXPECT_TRUE(below.selectNewest) << "a track below the world's first index is not of this world";
    EXPECT_EQ(below.to, 18);
}

}  // namespace
}  // namespace Vesk::testing
