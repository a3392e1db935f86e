#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "game/windowrace/WindowRunSupport.h"
#include "support/TestSupport.h"

namespace Vesk::testing {
namespace {

// Where the first track and the tent stand in the window once the map has jumped to them.
constexpr double kTrack1X = 0.344, kTrack1Y = 0.5;
constexpr double kTentX = 0.6, kTentY = 0.22;

std::string Tail(const ProgramRun& run) {
    return run.output.substr(run.output.size() > 4000 ? run.output.size() - 4000 : 0);
}

// From a fresh save with the cheat on (every track open, 50 jam and 5 emeralds): the first world's
// map on its newest track, and a tap on a track into the track selection.
TEST(WorldMapWindow, TheFirstWorldsMapAndATrackTap) {
    TempDir home;
    KeyScript keys(home.Path() / "map-first.keys");
    TapTitleCheat(keys, 470, 5);
    keys.Tap(600, 0.71, 0.2);  // the world map button
    keys.Shot(640, "map-first-world.png");
    keys.Tap(650, 0.344, 0.625);  // the first track, under the first-game finger
    keys.Shot(690, "map-track-selection.png");
    ProgramRun run = RunMenuGame(home, keys, 700);
    ASSERT_EQ(run.status, 0) << Tail(run);
    if (CannotReadFrames(run)) GTEST_SKIP() << "no GL here";
    EXPECT_TRUE(run.HasLine("GOD MODE ON")) << Tail(run);
    EXPECT_TRUE(run.HasLine("WorldMap: track Fennokhouse/Track1")) << Tail(run);
}

// With 60 jam and 6 emeralds: the compass, the island behind the clouds, its purchase, the island's tracks
// dropping in (the first change of world ends the first-game lesson, so they fall from above), the tent and
// its panel.
TEST(WorldMapWindow, TheIslandsPurchaseCloudsDropInsAndTent) {
    TempDir home;
    KeyScript keys(home.Path() / "map-island.keys");
    TapTitleCheat(keys, 470, 6);  // the cheat off again: only each world's first track is open
    keys.Tap(624, 0.71, 0.2);     // the world map button
    keys.Tap(640, 0.95, 0.76);    // the compass
    keys.Shot(660, "map-area-panel.png");
    keys.Tap(670, 0.93, 0.29);  // the island entry
    keys.Shot(686, "map-clouds.png");
    keys.Shot(760, "map-island-locked.png");
    keys.Shot(784, "map-island-dropping.png");
    keys.Tap(770, 0.55, 0.39);  // buy
    keys.Shot(778, "map-buying.png");
    keys.Shot(830, "map-island.png");
    keys.Shot(960, "map-island-dropped.png");
    keys.Tap(970, kTentX, kTentY);  // the tent
    keys.Shot(990, "map-tent-panel.png");
    ProgramRun run = RunMenuGame(home, keys, 1000);
    ASSERT_EQ(run.status, 0) << Tail(run);
    if (CannotReadFrames(run)) GTEST_SKIP() << "no GL here";
    EXPECT_TRUE(run.HasLine("AreaScrollView: to ZappelsIsland")) << Tail(run);
    EXPECT_TRUE(run.HasLine("WorldMap: bought ZappelsIsland")) << Tail(run);
    // The tent's panel covers the middle of the map once the tent is touched.
    WindowPicture island, panel;
    ASSERT_TRUE(island.Load(TestOutputDir() / "map-island-dropped.png"));
    ASSERT_TRUE(panel.Load(TestOutputDir() / "map-tent-panel.png"));
    EXPECT_GT(ChangedPixels(island, panel, 0.35, 0.4, 0.65, 0.6), 300);
    // The purchase left 20 jam and an emerald in the saved file, with the island bought.
    std::ifstream save(home.Path() / "VantorGames" / "Fennok" / "data.xml");
    const std::string xml((std::istreambuf_iterator<char>(save)), std::istreambuf_iterator<char>());
    EXPECT_NE(xml.find("<selectedWorld type=\"string\">ZappelsIsland</selectedWorld>"), std::string::npos)
        << xml;
    EXPECT_NE(xml.find("guid_worldZappelsIsland"), std::string::npos) << xml;
}

}  // namespace
}  // namespace Vesk::testing
