/*
 * Checks the helpers that bring runners into a race: where they stand, which characters the bots
 * get and how the random draws behave. The helpers are called with plain values, so no world,
 * manager or save data is set up. The layout and bot tests walk tables of inputs and expected
 * results, while the draw test asserts ranges over many draws from one seeded generator.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "game/progression/CharacterData.h"
#include "game/race/RaceEntrance.h"

namespace Vesk {
namespace {

using Characters = std::vector<std::shared_ptr<const CharacterData>>;

// The element's name serves as the id and labelname as the name a bot later runs under, so "owl"
// gives "owl" and "name_owl". noBotSpawn is set only for a kept-back character; for the others the
// key is absent.
std::shared_ptr<const CharacterData> Character(const std::string& id, bool noBots = false) {
    auto guids = Table::Make({{"g", Table::Make({{"guid", std::string("G")}})}});
    auto params = Table::Make({{"guidName", std::string("g")}, {"labelname", "name_" + id}});
    if (noBots) params->Set("noBotSpawn", true);
    pugi::xml_document doc;
    pugi::xml_node node = doc.append_child(id.c_str());
    return std::make_shared<const CharacterData>(params, node, guids);
}

TEST(RaceEntranceTest, EntrancePlacesAndFinishSlots) {
    // The last place is the given 18, and the others lie before it at even steps that fit 20 /
    // (count + 1): 5 for three runners, 4 for four. The finish slots start one step past 100, with
    // steps that fit 1 + 40 / (3 * count), so four runners end up 4.333 apart.
    const struct {
        int count;
        std::vector<double> places;
        std::vector<double> slots;
    } rows[] = {
        {0, {}, {}},
        {1, {18}, {100 + 14.333333333333334}},
        {3, {8, 13, 18}, {100 + 5.444444444444445, 100 + 10.88888888888889, 100 + 16.333333333333336}},
        {4, {6, 10, 14, 18}, {104.333333333333334, 108.66666666666667, 113, 117.33333333333334}},
    };
    for (const auto& r : rows) {
        const auto places = RaceEntrance::EntrancePlaces(18, r.count);
        ASSERT_EQ(places.size(), r.places.size()) << r.count;
        for (std::size_t i = 0; i < places.size(); ++i) EXPECT_NEAR(places[i], r.places[i], 1e-9) << r.count;
        const auto slots = RaceEntrance::FinishSlots(100, r.count);
        ASSERT_EQ(slots.size(), r.slots.size()) << r.count;
        for (std::size_t i = 0; i < slots.size(); ++i) EXPECT_NEAR(slots[i], r.slots[i], 1e-9) << r.count;
    }
}

TEST(RaceEntranceTest, BotsTakeFreeCharactersUpToTheRunsThereAre) {
    const Characters all = {Character("fox"), Character("owl"), Character("hat", true), Character("cat"),
                            Character("bee")};
    // The player holds fox and hat is kept back, so at most owl, cat and bee can join, in list
    // order. The returned count is not always the number of entries: without bots it stays at the
    // 4 asked for while the list still holds just the player.
    const struct {
        std::string name;
        int runs;
        bool botsAllowed;
        Characters characters;
        int expectedCount;
        std::vector<std::string> bots;
    } rows[] = {
        {"four runners", 6, true, all, 4, {"owl", "cat", "bee"}},
        {"one run", 1, true, all, 2, {"owl"}},
        {"no runs: the player alone", 0, true, all, 1, {}},
        {"too few characters", 6, true, {all[0], all[1], all[2]}, 2, {"owl"}},
        {"room without bots", 6, false, all, 4, {}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<RaceEntrance::Entry> players = {{"me", all[0], false, false}};
        const int count = RaceEntrance::AddBots(players, r.characters, 4, r.runs, r.botsAllowed);
        EXPECT_EQ(count, r.expectedCount);
        ASSERT_EQ(players.size(), r.bots.size() + 1);
        for (std::size_t i = 0; i < r.bots.size(); ++i) {
            EXPECT_EQ(players[i + 1].character->GetId(), r.bots[i]);
            EXPECT_EQ(players[i + 1].name, "name_" + r.bots[i]);
            EXPECT_TRUE(players[i + 1].bot);
        }
    }
}

TEST(RaceEntranceTest, DrawsStayInRange) {
    std::mt19937 random(7);
    for (int i = 0; i < 200; ++i) {
        const double wait = RaceEntrance::NextArrivalWait(random);
        EXPECT_GE(wait, 1000);
        EXPECT_LE(wait, 2000);
        const int run = RaceEntrance::DrawRun(random, 3);
        EXPECT_GE(run, 0);
        EXPECT_LT(run, 3);
    }
    // With no runs to draw from there is no valid index, so the result is -1 and not 0.
    EXPECT_EQ(RaceEntrance::DrawRun(random, 0), -1);
    Characters list = {Character("a"), Character("b"), Character("c"), Character("d")};
    Characters copy = list;
    RaceEntrance::ShuffleCharacters(list, random);
    EXPECT_TRUE(std::is_permutation(list.begin(), list.end(), copy.begin()));
}

}  // namespace
}  // namespace Vesk
