/*
 * Opens the menu hub on a prepared save and checks its world map: track buttons, badges and halos,
 * the change and purchase of a world, the characters and tent on the map, and the area panel. A
 * test first writes medals, marks and currencies into the shared save tables, then calls Push to
 * build the hub from them, and steps time with Frames at 25 ms a frame. Timed work shows up as
 * named tasks in the hub's task list, so the tests start it with a press or a call, wait for its
 * name to go, and then read the nodes and the save. A change made to the save after Push reaches
 * the map through UpdateLabels or a new hub.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "../menuhub/HubFixture.h"
#include "engine/system/Util.h"
#include "game/menus/screens/AreaScrollView.h"
#include "game/menus/screens/ForegroundInterface.h"
#include "game/menus/screens/InviteInterface.h"
#include "game/menus/screens/MapCharacterGenerator.h"
#include "game/menus/screens/TrackSelectionInterface.h"
#include "game/menus/screens/WorldMap.h"
#include "game/ui/Label.h"
#include "game/ui/ScrollView.h"
#include "game/ui/SkeletonAnimation.h"
#include "game/ui/Sprite.h"

namespace Vesk::testing {
namespace {

// Adds to the hub fixture the look-ups by node name that the map tests share, and a start without
// the two lessons. Tests that compare several saves in one body drop hub_ and the manager between
// cases themselves.
class WorldMapTest : public HubTest {
protected:
    // The lessons are switched off before a test calls Push, so a test about a lesson can still
    // turn its flag back on in between, as the change-of-world one does.
    void SetUp() override {
        HubTest::SetUp();
        Tutorials()->Set("firstGame", false);
        Tutorials()->Set("changeWorldMap", false);
    }
    // Looks among the nodes that scroll with the map: halos, named after their button with
    // "-unlock-halo" added, and the character generator. An absent node gives null, which the
    // tests use to check that a halo is gone.
    NodePtr MapChild(const std::string& id) {
        return hub_->GetWorldMap()->GetScrollViewByName("worldmap")->GetInnerContainer()->GetChildByName(id);
    }
    // The badges hang on the button's sprite, one child per medal kind, and stay there hidden
    // while the medal is not held. The button must exist, since the result of the look-up is used
    // directly.
    NodePtr Badge(const std::string& button, const std::string& kind) {
        return hub_->GetWorldMap()->GetTrackButton(button)->GetSprite()->GetChildByName(kind);
    }
    // Sets the same unlock mark that the purchase saves, but takes no jam or emeralds. Tests call
    // it before Push so that the hub opens with the island already owned.
    void BuyIsland() {
        G().data->Ensure("guids")->Ensure("mapUnlock")->Set(GuidKey("world_ZappelsIsland"), true);
    }
    // Runs frames until the task has gone (at most `limit`).
    void Until(const std::string& task, int limit = 400) {
        // At 25 ms a frame the default limit is 10 s of game time. A task that was never there
        // passes at once, so tests that depend on its start check Has first.
        for (int i = 0; i < limit && hub_->GetTasks().Has(task); ++i) Frames(1);
        // A fatal check in a helper returns from the helper alone; the calling test goes on after
        // it.
        ASSERT_FALSE(hub_->GetTasks().Has(task)) << task << " still runs";
    }
};

TEST_F(WorldMapTest, LockedTracksAreHiddenAndOpenOnesShowTheirMedals) {
    HoldMedal("medal_Fennokhouse_Track1_win");
    HoldMedal("medal_Fennokhouse_Track1_time");
    HoldMedal("medal_Fennokhouse_Track2_ball");
    states::MenuState& hub = Push();
    auto map = hub.GetWorldMap();
    // Track 1 is won, so it has no halo and opens track 2. Track 2 holds just its ball medal: it
    // is open but not won, which gives it the halo and keeps track 3 hidden.
    struct Case {
        const char* button;
        bool shown;
        std::set<std::string> badges;
        bool halo;
    } cases[] = {
        {"Fennokhouse_Track1", true, {"win", "time"}, false},
        {"Fennokhouse_Track2", true, {"ball"}, true},
        {"Fennokhouse_Track3", false, {}, false},
        {"Beach_Track1", false, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        auto button = map->GetTrackButton(c.button);
        ASSERT_TRUE(button);
        EXPECT_EQ(button->IsVisible(), c.shown);
        EXPECT_EQ(button->IsActivated(), c.shown);
        for (const char* kind : {"time", "ingredients", "win", "ball"})
            EXPECT_EQ(Badge(c.button, kind)->IsVisible(), c.badges.count(kind) > 0) << kind;
        EXPECT_EQ(MapChild(std::string(c.button) + "-unlock-halo") != nullptr, c.halo);
    }
    // Track 3 opens once track 2 is won: it comes back with its badge, and track 2's halo goes.
    HoldMedal("medal_Fennokhouse_Track2_win");
    // The medals are read again on the living hub, without a new Push. The turning task has to
    // leave together with its halo, and track 3 gets one of its own.
    map->UpdateLabels();
    EXPECT_TRUE(map->GetTrackButton("Fennokhouse_Track3")->IsVisible());
    EXPECT_TRUE(Badge("Fennokhouse_Track2", "win")->IsVisible());
    EXPECT_FALSE(MapChild("Fennokhouse_Track2-unlock-halo"));
    EXPECT_FALSE(hub.GetTasks().Has("Fennokhouse_Track2-rotate-new-track"));
    EXPECT_TRUE(hub.GetTasks().Has("Fennokhouse_Track3-rotate-new-track"));
}

// Track 1 is marked as shown before the hub opens, so track 2 is the one new track waiting to drop
// in.
TEST_F(WorldMapTest, ANewTrackDropsInOnceAndIsMarkedShown) {
    HoldMedal("medal_Fennokhouse_Track1_win");
    G().data->Ensure("guids")->Ensure("shown")->Set(GuidKey("Fennokhouse_Track1"), true);
    states::MenuState& hub = Push();
    auto button = hub.GetWorldMap()->GetTrackButton("Fennokhouse_Track2");
    const std::string task = "asterix-Fennokhouse_Track2";
    ASSERT_TRUE(hub.GetTasks().Has(task));
    EXPECT_FALSE(hub.GetTasks().Has("asterix-Fennokhouse_Track1")) << "shown before";
    Frames(2);
    // The button is held at 3 during the wait and ends below 1, so its height tells waiting from
    // landed. The halo stays hidden until the landing, or it would mark an empty spot on the map.
    EXPECT_DOUBLE_EQ(button->GetY(), 3) << "lifted out of sight";
    EXPECT_FALSE(MapChild("Fennokhouse_Track2-unlock-halo")->IsVisible());
    Frames(60);  // 1.5 s: still waiting
    EXPECT_DOUBLE_EQ(button->GetY(), 3);
    Until(task);
    // The mark is stored by the end of the drop-in, not at its start. The call to UpdateLabels
    // further down relies on it: with the mark set, no second drop-in is queued.
    auto shown = G().data->GetTable("guids")->GetTable("shown");
    EXPECT_TRUE(shown->GetBool(GuidKey("Fennokhouse_Track2")));
    EXPECT_LT(button->GetY(), 1) << "landed on the map";
    EXPECT_TRUE(MapChild("Fennokhouse_Track2-unlock-halo")->IsVisible());
    // With no track picked by the player, the landing selects the new track.
    EXPECT_EQ(G().global->GetTable("selectedTrack")->GetText("uid"), "Track2");
    hub.GetWorldMap()->UpdateLabels();
    EXPECT_FALSE(hub.GetTasks().Has(task)) << "a shown track drops in only once";
}

// A drop-in that lands while the player has a track picked leaves that pick alone: the track
// selection and the invitation screens show it, and a race started from them races it.
TEST_F(WorldMapTest, ADropInLeavesAPickedTrackSelected) {
    HoldMedal("medal_Fennokhouse_Track1_win");
    G().data->Ensure("guids")->Ensure("shown")->Set(GuidKey("Fennokhouse_Track1"), true);
    states::MenuState& hub = Push();
    const std::string task = "asterix-Fennokhouse_Track2";
    struct Case {
        const char* screen;
        std::function<void(bool)> show;
    } cases[] = {
        {"track selection", [&](bool on) { hub.GetTrackSelection()->SetVisible(on); }},
        {"invitation", [&](bool on) { hub.GetInviteInterface()->SetVisible(on); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        // An empty value takes the shown mark away again. The first case's drop-in has stored it,
        // and without this line UpdateLabels would queue nothing for the second case.
        G().data->GetTable("guids")->GetTable("shown")->Set(GuidKey("Fennokhouse_Track2"), Value());
        hub.GetWorldMap()->UpdateLabels();
        ASSERT_TRUE(hub.GetTasks().Has(task));
        // The pick is made and its screen shown while the drop-in still waits, so the landing
        // happens under an open screen. Track 2 is still marked as shown, but Track1 stays
        // selected.
        hub.SelectTrack("Track1", "Fennokhouse");
        c.show(true);
        Until(task);
        c.show(false);
        EXPECT_TRUE(G().data->GetTable("guids")->GetTable("shown")->GetBool(GuidKey("Fennokhouse_Track2")));
        EXPECT_EQ(G().global->GetTable("selectedTrack")->GetText("uid"), "Track1");
        EXPECT_EQ(G().data->GetText("selectedArea"), "Fennokhouse");
    }
}

TEST_F(WorldMapTest, ClearAnimationsDropsOnlyTheWaitingDropIns) {
    HoldMedal("medal_Fennokhouse_Track1_win");
    states::MenuState& hub = Push();
    Frames(2);
    // The drop-in and the halo's turning are separate tasks of the same button. Clearing must go
    // by the kind of task, not by the track's name in it.
    hub.GetWorldMap()->ClearAnimations();
    EXPECT_FALSE(hub.GetTasks().Has("asterix-Fennokhouse_Track2"));
    EXPECT_TRUE(hub.GetTasks().Has("Fennokhouse_Track2-rotate-new-track")) << "the halo keeps turning";
}

// An interruption at any frame of the purchase finds a save that is paid and unlocked together,
// or neither.
TEST_F(WorldMapTest, ThePurchaseIsSavedWholeBeforeItsAnimation) {
    // Exactly the price: 40 jam and 5 emeralds both end at 0, so a save holding any other amount
    // next to the unlock mark shows a half-done purchase.
    Player()->Set("jam", 40);
    Player()->Set("emerald", 5);
    states::MenuState& hub = Push();
    struct Saved {
        double jam, emerald;
        bool unlocked;
        std::string world;
    };
    std::vector<Saved> saves;
    const std::string key = GuidKey("world_ZappelsIsland");
    // Stands in for the save writer and notes the four values at the moment of each write. The
    // table itself goes on changing, so keeping a pointer to it would show the last state for all
    // the entries.
    hub.GetServices().writeSaveData = [&](const TablePtr& data) {
        TablePtr unlock = data->Ensure("guids")->Ensure("mapUnlock");
        saves.push_back({data->GetTable("player")->GetNumber("jam"),
                         data->GetTable("player")->GetNumber("emerald"), unlock->GetBool(key),
                         data->GetText("selectedWorld")});
        return true;
    };
    auto map = hub.GetWorldMap();
    // The island is not owned, yet the change of world runs; the banner with the offer stands over
    // the map once the clouds have gone.
    map->ChangeMap(hub.GetTasks(), "ZappelsIsland");
    Until("add-loading-clouds");
    ASSERT_TRUE(map->IsBannerShown());
    EXPECT_TRUE(map->GetButtonByName("yes")->IsVisible());
    EXPECT_FALSE(map->GetButtonByName("short")->IsVisible());
    // Drops what was noted before the press, so that the count below covers the purchase alone.
    saves.clear();
    Press(*map->GetButtonByName("yes"));
    ASSERT_TRUE(hub.GetTasks().Has("Unlock-map-animation"));
    // No frame has run since the press, so the one write comes from the press itself and not from
    // the animation.
    ASSERT_EQ(saves.size(), 1u) << "written at once";
    EXPECT_EQ(saves[0].jam, 0);
    EXPECT_EQ(saves[0].emerald, 0);
    EXPECT_TRUE(saves[0].unlocked);
    EXPECT_EQ(saves[0].world, "ZappelsIsland");
    Press(*map->GetButtonByName("yes"));  // a second touch while it runs takes nothing more
    EXPECT_EQ(Player()->GetNumber("jam"), 0);
    // The label runs behind the save: the jam there is already 0 while the number on screen counts
    // down to it.
    auto jam = hub.GetForeground()->GetLabelByName("jam");
    std::vector<int> shown;
    // Stops when the task ends or after 200 frames, which is 5 s. The check after the loop tells
    // the two apart.
    for (int i = 0; i < 200 && hub.GetTasks().Has("Unlock-map-animation"); ++i) {
        Frames(1);
        shown.push_back(std::stoi(jam->GetString()));
    }
    EXPECT_FALSE(hub.GetTasks().Has("Unlock-map-animation"));
    ASSERT_FALSE(shown.empty());
    // Equal neighbours are allowed, because the number need not change on each frame; it must not
    // rise, and it has to end at 0.
    for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_LE(shown[i], shown[i - 1]) << "counts down";
    EXPECT_GE(shown.front(), 0);
    EXPECT_EQ(shown.back(), 0);
    // Covers the writes made during the animation as well as the first one.
    for (const Saved& s : saves)
        EXPECT_TRUE(s.unlocked && s.jam == 0 && s.emerald == 0) << "every save is whole";
    EXPECT_FALSE(map->IsBannerShown());
    EXPECT_FALSE(map->GetButtonByName("background")->IsVisible());
}

TEST_F(WorldMapTest, TooFewEmeraldsShowTheShortPlate) {
    // One emerald short of the price, with enough jam. For 4 emeralds the "short" plate takes the
    // place of the "yes" button.
    Player()->Set("jam", 40);
    Player()->Set("emerald", 4);
    states::MenuState& hub = Push();
    auto map = hub.GetWorldMap();
    map->ChangeMap(hub.GetTasks(), "ZappelsIsland");
    Until("add-loading-clouds");
    auto plate = map->GetButtonByName("short");
    EXPECT_TRUE(plate->IsVisible());
    EXPECT_FALSE(map->GetButtonByName("yes")->IsVisible());
    auto cost = std::dynamic_pointer_cast<Label>(plate->GetSprite()->GetChildByName("cost"));
    auto emerald = std::dynamic_pointer_cast<Label>(plate->GetSprite()->GetChildByName("emerald"));
    // The plate sets the two labels apart by their red part, 255 against 209, and dims one image
    // to 100 while the other keeps its full 255.
    EXPECT_EQ(cost->GetStyle().color.r, 255);
    EXPECT_EQ(emerald->GetStyle().color.r, 209);
    EXPECT_EQ(plate->GetSprite()->GetChildByName("image2")->GetOpacity(), 100);
    EXPECT_EQ(plate->GetSprite()->GetChildByName("image")->GetOpacity(), 255);
    Press(*plate);  // the short plate takes the touch and does nothing
    EXPECT_FALSE(hub.GetTasks().Has("Unlock-map-animation"));
    EXPECT_EQ(Player()->GetNumber("emerald"), 4);
}

TEST_F(WorldMapTest, ALockedIslandSavedAtExitOpensOnTheFreeWorld) {
    // The island is stored as the selected world but never unlocked, so opening the hub puts the
    // free world back into the save and shows no purchase banner.
    G().data->Set("selectedWorld", "ZappelsIsland");
    states::MenuState& hub = Push();
    EXPECT_EQ(G().data->GetText("selectedWorld"), "Verururezodu");
    EXPECT_FALSE(hub.GetWorldMap()->IsBannerShown());
    EXPECT_FALSE(hub.GetWorldMap()->GetCharacterGenerator()->GetChildByName("camp-fire"));
}

TEST_F(WorldMapTest, AChangeOfWorldLeavesNoTaskOnTheOldButtons) {
    HoldMedal("medal_Fennokhouse_Track1_win");
    BuyIsland();
    states::MenuState& hub = Push();
    auto old = hub.GetWorldMap()->GetTrackButton("Fennokhouse_Track2");
    // The local pointer is let go so that the weak one tells whether anything else still holds the
    // button. A leftover task with its own shared pointer would keep it from expiring.
    std::weak_ptr<Button> gone = old;
    old.reset();
    hub.GetWorldMap()->ChangeMap(hub.GetTasks(), "ZappelsIsland");
    // The second request comes while the first change is running and is ignored, not queued, so
    // the map ends on the island.
    hub.GetWorldMap()->ChangeMap(hub.GetTasks(), "Verururezodu");  // dropped while the first runs
    Until("add-loading-clouds");
    EXPECT_EQ(G().data->GetText("selectedWorld"), "ZappelsIsland");
    EXPECT_TRUE(gone.expired()) << "no task keeps the old world's button";
    // Task names carry the button's name, as in "asterix-Fennokhouse_Track2", so a leftover of the
    // old world shows by its prefix.
    for (const std::string& name : hub.GetTasks().Names())
        EXPECT_EQ(name.find("Fennokhouse_"), std::string::npos) << name;
    // The old selection belonged to the world that was left, so the change also moves the selected
    // area and track to ones on the island.
    const std::string area = G().data->GetText("selectedArea");
    EXPECT_EQ(area, "ZappelsIsland") << "the only island area with an open track";
    EXPECT_EQ(G().global->GetTable("selectedTrack")->GetText("uid"), "Track1");
    EXPECT_TRUE(hub.GetWorldMap()->GetTrackButton("ZappelsIsland_Track1"));
    EXPECT_FALSE(hub.GetWorldMap()->GetTrackButton("Fennokhouse_Track1"));
    EXPECT_TRUE(MapChild("characterGen")) << "the generator stays";
}

TEST_F(WorldMapTest, TheTentShowsItsPartsAndThePanelCountsThem) {
    BuyIsland();
    G().data->Set("selectedWorld", "ZappelsIsland");
    // Five parts is the last state before the tent is whole, and six completes it; the two cases
    // stand on either side of that switch.
    struct Case {
        int parts;
    } cases[] = {{5}, {6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parts);
        // With 5 parts, tracks 1 to 5 get the mark and track 6 gets an empty value. The second
        // case then adds the sixth.
        TablePtr parts = G().data->Ensure("guids")->Ensure("tentParts");
        for (int i = 1; i <= 6; ++i)
            parts->Set(GuidKey("tent_Track" + std::to_string(i)), i <= c.parts ? Value(true) : Value());
        states::MenuState& hub = Push();
        auto gen = hub.GetWorldMap()->GetCharacterGenerator();
        const bool whole = c.parts == 6;
        EXPECT_EQ(gen->GetChildByName("tent") != nullptr, whole);
        EXPECT_TRUE(gen->GetChildByName("camp-fire"));
        // With 5 parts there are five coloured sprites and one grey. With all 6 both counts are 0,
        // because the whole tent replaces the single parts.
        int colour = 0, grey = 0;
        for (int i = 1; i <= 6; ++i)
            if (auto part =
                    std::dynamic_pointer_cast<Sprite>(gen->GetChildByName("Track" + std::to_string(i)))) {
                colour += part->GetTextureName() == "tent-map-color.png";
                grey += part->GetTextureName() == "tent-map-grey.png";
            }
        EXPECT_EQ(colour, whole ? 0 : 5);
        EXPECT_EQ(grey, whole ? 0 : 1);
        auto tentButton = std::dynamic_pointer_cast<Button>(gen->GetChildByName("tent-button"));
        ASSERT_TRUE(tentButton);
        EXPECT_EQ(tentButton->GetSprite()->IsVisible(), whole);
        EXPECT_EQ(hub.GetTasks().Has("mapchar-tent-buttonrotate"), whole);
        auto panel = gen->GetTentPanel();
        ASSERT_TRUE(panel);
        EXPECT_FALSE(panel->IsVisible());
        gen->PressTent();
        EXPECT_TRUE(panel->IsVisible());
        // The panel has one label per track reading "1/1" or "0/1", so 5 parts give five full and
        // one empty.
        int full = 0, empty = 0;
        for (int i = 1; i <= 6; ++i) {
            const std::string text = panel->GetLabelByName("Track" + std::to_string(i))->GetString();
            full += text == "1/1";
            empty += text == "0/1";
        }
        EXPECT_EQ(full, c.parts);
        EXPECT_EQ(empty, 6 - c.parts);
        EXPECT_EQ(panel->GetLabelByName("done")->IsVisible(), whole);
        Press(*panel->GetButtonByName("no"));
        EXPECT_FALSE(panel->IsVisible());
        // The next case needs a hub built from the changed parts, so this one is let go and a
        // fresh manager put in before Push is called again.
        hub_.reset();
        G().manager = std::make_unique<Manager>();
    }
}

TEST_F(WorldMapTest, TheFreeWorldHasNoTent) {
    states::MenuState& hub = Push();
    auto gen = hub.GetWorldMap()->GetCharacterGenerator();
    EXPECT_FALSE(gen->GetChildByName("tent-button"));
    EXPECT_FALSE(gen->GetChildByName("camp-fire"));
    EXPECT_FALSE(gen->GetTentPanel());
}

TEST_F(WorldMapTest, AFoundCharacterIsStoredOnceAndRewardsLater) {
    // A fixed seed makes the draw the same on each run; the checks still accept 6 to 8 characters.
    Util::SeedRandom(7);
    states::MenuState& hub = Push();
    auto gen = hub.GetWorldMap()->GetCharacterGenerator();
    const auto& drawn = gen->GetCurrentCharacters();
    ASSERT_GE(drawn.size(), 6u);
    ASSERT_LE(drawn.size(), 8u);
    // A copy of the guid, because later spawns replace the drawn list while the test goes on
    // looking for this character.
    const std::string guid = drawn.front().guid;
    auto button = std::dynamic_pointer_cast<Button>(gen->GetChildByName(guid));
    ASSERT_TRUE(button);
    EXPECT_FALSE(button->GetSprite()->IsVisible()) << "never found: an invisible touch area";
    const double ingredients = Player()->GetNumber("ingredients");
    gen->PressCharacter(guid);
    // The second press on the same find must neither add an entry nor turn into a reward.
    gen->PressCharacter(guid);
    TablePtr found = G().data->GetTable("guids")->GetTable("map");
    int entries = 0;
    // Counts the entries that hold something, since a table entry may also be empty.
    for (const auto& [k, v] : found->Entries()) entries += !v.IsNil();
    EXPECT_EQ(entries, 1);
    EXPECT_TRUE(found->GetBool("guid_" + guid));
    EXPECT_EQ(Player()->GetNumber("ingredients"), ingredients) << "a first find gives no ingredients";
    auto news = std::dynamic_pointer_cast<Label>(gen->GetChildByName(guid + "label-new"));
    ASSERT_TRUE(news);
    EXPECT_NE(news->GetString().find("! 1/51"), std::string::npos) << news->GetString();
    EXPECT_TRUE(button->GetSprite()->IsVisible()) << "found: the halo pulses";
    EXPECT_TRUE(hub.GetTasks().Has("mapchar-" + guid + "-scale"));
    // In a later spawn the same character gives its reward once.
    for (int seed = 1; seed < 400; ++seed) {
        // The draw is random, so seeds are tried until the character turns up again. If none of
        // the 399 brings it back, the check after the loop fails.
        Util::SeedRandom(static_cast<std::uint32_t>(seed));
        hub.GetWorldMap()->SpawnCharacters(hub.GetTasks());
        bool there = false;
        for (const auto& c : gen->GetCurrentCharacters()) there |= c.guid == guid;
        if (there) break;
    }
    ASSERT_TRUE(gen->GetChildByName(guid)) << "drawn again";
    Frames(1);
    gen->PressCharacter(guid);
    gen->PressCharacter(guid);
    // Two presses, one reward of 3: a character pays once per spawn. The count of found characters
    // stays at 1.
    EXPECT_EQ(Player()->GetNumber("ingredients"), ingredients + 3);
    news = std::dynamic_pointer_cast<Label>(gen->GetChildByName(guid + "label-new"));
    EXPECT_EQ(news->GetString(), "+3x");
    EXPECT_EQ(MapCharacterGenerator::FoundCount(), 1);
}

// A seeded run of many draws from the free world's description.
TEST_F(WorldMapTest, TheDrawTakesOnePerGroupAndTheWandrelNowAndThen) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(SourcePath("data/game/res/menuItems/map-characters-verururezodu.xml").c_str()));
    // The description names characters by guidName, but the draw returns guids. Two maps bridge
    // this: name to group from the file, then guid to group through GUIDS.
    std::map<std::string, std::string> groupOf;
    int groups = 0;
    for (pugi::xml_node g : doc.document_element().children()) {
        ++groups;
        for (pugi::xml_node c : g.children()) groupOf[c.attribute("guidName").as_string()] = g.name();
    }
    std::map<std::string, std::string> byGuid;
    for (const auto& [name, group] : groupOf) byGuid[G().GUIDS->GetTable(name)->GetText("guid")] = group;
    Util::SeedRandom(1234);
    const int runs = 4000;
    int wandrel = 0;
    for (int i = 0; i < runs; ++i) {
        const auto list = MapCharacterGenerator::ShuffleCharacters(doc.document_element(), G().GUIDS);
        std::set<std::string> seen;
        for (const auto& c : list) {
            // The insert reports false when the group is already in the set, which means two
            // characters were drawn from it.
            EXPECT_TRUE(seen.insert(c.group).second) << "two from " << c.group;
            // A guid that is not in the description gets an empty group here and so fails the
            // comparison.
            EXPECT_EQ(byGuid[c.guid], c.group);
        }
        wandrel += seen.count("wandrel");
        // At most one group may be missing from a draw. A fatal check stops the run at the first
        // bad list instead of repeating it up to 4000 times.
        ASSERT_TRUE(list.size() == static_cast<std::size_t>(groups) ||
                    list.size() == static_cast<std::size_t>(groups - 1));
    }
    // Over 4000 draws the bounds allow 401 to 599 lists with a wandrel.
    const double share = static_cast<double>(wandrel) / runs;
    EXPECT_GT(share, 0.10);
    EXPECT_LT(share, 0.15);
}

TEST_F(WorldMapTest, BothDescriptionsHoldFiftyOneCharactersThatGuidsKnows) {
    int total = 0;
    std::set<std::string> guids;
    for (const char* file : {"map-characters-verururezodu.xml", "map-characters-zappelsisland.xml"}) {
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file(SourcePath(std::string("data/game/res/menuItems/") + file).c_str()));
        for (pugi::xml_node g : doc.document_element().children())
            for (pugi::xml_node c : g.children()) {
                ++total;
                TablePtr id = G().GUIDS->GetTable(c.attribute("guidName").as_string());
                ASSERT_TRUE(id) << c.attribute("guidName").as_string();
                guids.insert(id->GetText("guid"));
            }
    }
    // The total counts entries and the set counts different guids. Two characters sharing a guid
    // would leave the total at 51 but the set at 50.
    EXPECT_EQ(total, MapCharacterGenerator::kTotalCharacters);
    EXPECT_EQ(guids.size(), 51u) << "each character has a guid of its own";
}

TEST_F(WorldMapTest, TheAreaPanelsTaps) {
    BuyIsland();
    // No medals are held, so Beach and Hat have no open track and a tap on them stores nothing.
    // Fennokhouse is stored without a change of world, while the bought island does both.
    struct Case {
        const char* entry;
        const char* storedArea;
        bool changes;
    } cases[] = {
        {"Fennokhouse", "Fennokhouse", false},
        {"Beach", "", false},
        {"Hat", "", false},
        {"ZappelsIsland", "ZappelsIsland", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        G().data->Set("selectedArea", "");
        states::MenuState& hub = Push();
        // Cleared again because opening the hub may select an area by itself; what is stored after
        // this comes from the press.
        G().data->Set("selectedArea", "");
        const int writes = script_.writes;
        Press(*hub.GetAreaScrollView()->GetButtonByName(c.entry));
        EXPECT_EQ(G().data->GetText("selectedArea"), c.storedArea);
        // A save is written exactly when the tap stored an area.
        EXPECT_EQ(script_.writes > writes, std::string(c.storedArea) != "");
        EXPECT_EQ(hub.GetTasks().Has("add-loading-clouds"), c.changes);
        hub_.reset();
        G().manager = std::make_unique<Manager>();
        // The island's tap changes the world, so the free world is put back for whatever case
        // follows.
        G().data->Set("selectedWorld", "Verururezodu");
    }
}

TEST_F(WorldMapTest, TheIslandEntryEndsTheChangeOfWorldLesson) {
    // Turns the lesson that SetUp switched off back on, before the hub opens and reads it. The
    // island is not bought here: the lesson ends on the tap, not on a purchase.
    Tutorials()->Set("changeWorldMap", true);
    states::MenuState& hub = Push();
    auto panel = hub.GetAreaScrollView();
    auto mark = panel->GetLabelByName("new");
    EXPECT_TRUE(mark->IsVisible());
    EXPECT_EQ(mark->GetStyle().color.r, 209);
    Press(*panel->GetButtonByName("ZappelsIsland"));
    EXPECT_FALSE(mark->IsVisible());
    EXPECT_FALSE(Tutorials()->GetBool("changeWorldMap"));
    EXPECT_TRUE(hub.GetTasks().Has("add-loading-clouds"));
}

TEST_F(WorldMapTest, TheCompassSlidesThePanelOncePerSlide) {
    states::MenuState& hub = Push();
    auto panel = hub.GetAreaScrollView();
    EXPECT_DOUBLE_EQ(panel->GetX(), AreaScrollView::kClosedX);
    EXPECT_FALSE(panel->IsOpen());
    Press(*panel->GetButtonByName("compass"));
    EXPECT_TRUE(panel->IsOpen());
    // Four frames are 100 ms, well inside the slide. IsOpen already changed with the first press,
    // so if the second one counted it would read false here.
    Frames(4);
    Press(*panel->GetButtonByName("compass"));  // within the 300 ms: ignored
    EXPECT_TRUE(panel->IsOpen());
    // Another 500 ms takes the slide past its 300 ms, so the panel rests at 0 and the compass
    // accepts a press again.
    Frames(20);
    EXPECT_DOUBLE_EQ(panel->GetX(), 0);
    Press(*panel->GetButtonByName("compass"));
    EXPECT_FALSE(panel->IsOpen());
    Frames(20);
    EXPECT_DOUBLE_EQ(panel->GetX(), AreaScrollView::kClosedX);
}

}  // namespace
}  // namespace Vesk::testing
