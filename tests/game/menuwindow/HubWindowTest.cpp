#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "game/windowrace/WindowRunSupport.h"
#include "support/TestSupport.h"

namespace Vesk::testing {
namespace {

// The title's hidden cheat opens every track, then the map button leads into the hub, which opens on
// the house's map with the first-game finger over its first track; that track leads into the track
// selection, whose race button starts the race.
void IntoTheFirstHouseRace(KeyScript& keys, const std::string& prefix) {
    TapTitleCheat(keys, 470);
    keys.Tap(500, 0.71, 0.2);  // the world map button
    keys.Shot(540, prefix + "-first-game.png");
    // The tracks the cheat opened drop into place about two seconds after the map opens; the first
    // track is tapped once they have all landed, on the map as it then stays.
    keys.Tap(630, 0.344, 0.625);  // the first track, under the first-game finger
    keys.Shot(660, prefix + "-selection.png");
    keys.Tap(690, 0.29, 0.19);  // race
    keys.Shot(730, prefix + "-postcard.png");
}

// The results of the house's first race (second place and a first record): the total-score board
// and the share prompt go. Returns the first frame at which the exit screen's buttons answer.
int PastTheFirstResults(KeyScript& keys) {
    keys.Tap(4920, 0.3, 0.35);  // the total-score board goes
    // The share prompt of a first record: its exit button, pressed twice in case it still slides in.
    keys.Tap(4960, 0.78, 0.78);
    keys.Tap(5000, 0.78, 0.78);
    return 5060;
}

int Count(const ProgramRun& run, const std::string& line) {
    int n = 0;
    for (const std::string& l : run.Lines()) n += l == line;
    return n;
}

std::string Tail(const ProgramRun& run) {
    return run.output.substr(run.output.size() > 4000 ? run.output.size() - 4000 : 0);
}

// Where the map's track buttons stand in the window (boxes as fractions from the top left) once the
// hub is back: the map is scrolled to the selected track, so each selection puts them elsewhere.
constexpr double kSecondTrackWhenSelected[] = {0.42, 0.46, 0.49, 0.54};
constexpr double kFirstTrackWhenSelected[] = {0.31, 0.46, 0.38, 0.54};
// The first-game finger over the selection's race button, and the card's track name.
constexpr double kRaceButtonFinger[] = {0.26, 0.74, 0.32, 0.82};
constexpr double kTrackName[] = {0.15, 0.33, 0.43, 0.4};

int Changed(const WindowPicture& a, const WindowPicture& b, const double (&box)[4]) {
    return ChangedPixels(a, b, box[0], box[1], box[2], box[3]);
}

// Title, hub with the first-game finger, the house's first track, its race and results; "next"
// comes back to the hub with the following track selected; that one's race ends with "rematch",
// which runs the same race again at once.
TEST(HubWindow, NextReturnsToTheHubOnTheFollowingTrackAndRematchRacesAgain) {
    TempDir home;
    KeyScript keys(home.Path() / "hub.keys");
    IntoTheFirstHouseRace(keys, "hub");
    keys.Shot(4900, "hub-results.png");
    const int exitScreen = PastTheFirstResults(keys);
    keys.Tap(exitScreen, 0.8, 0.12);  // "next"
    keys.Shot(5090, "hub-after-next.png");
    keys.Tap(5100, 0.456, 0.501);  // the second track, where the map now shows it
    keys.Shot(5140, "hub-next-selection.png");
    keys.Tap(5160, 0.29, 0.19);  // race
    keys.Tap(9640, 0.3, 0.35);   // the total-score board goes
    keys.Tap(9680, 0.78, 0.78);  // the share prompt of the new record goes
    keys.Tap(9720, 0.78, 0.78);
    keys.Shot(9760, "hub-second-results.png");
    keys.Tap(9780, 0.3, 0.12);  // "rematch"
    keys.Shot(10100, "hub-rematch.png");
    const char* const pictures[] = {"hub-first-game.png",     "hub-selection.png",  "hub-postcard.png",
                                    "hub-results.png",        "hub-after-next.png", "hub-next-selection.png",
                                    "hub-second-results.png", "hub-rematch.png"};

    ProgramRun run = RunMenuGame(home, keys, 10110);
    ASSERT_EQ(run.status, 0) << Tail(run);
    if (CannotReadFrames(run)) GTEST_SKIP() << "no GL here";

    EXPECT_TRUE(run.HasLine("GOD MODE ON")) << run.output;
    EXPECT_TRUE(run.HasLine("Starting MenuState"));
    EXPECT_TRUE(run.HasLine("WorldMap: track Fennokhouse/Track1")) << Tail(run);
    EXPECT_TRUE(run.HasLine("RACE: results start")) << Tail(run);
    EXPECT_TRUE(run.HasLine("MenuRace: next track Fennokhouse/Track2")) << Tail(run);
    EXPECT_TRUE(run.HasLine("Resuming MenuState"));
    EXPECT_TRUE(run.HasLine("WorldMap: track Fennokhouse/Track2")) << Tail(run);
    EXPECT_TRUE(run.HasLine("RACE: leave (restart)")) << Tail(run);
    // The second track's runs are saved from its own race, not from the first track's again.
    EXPECT_NE(FirstLineStartingWith(run, "Saving new run to " + home.Path().string() +
                                             "/VantorGames/Fennok/savedruns_Fennokhouse_Track2_"),
              -1)
        << Tail(run);
    // The house's first race, the second track's race and its rematch.
    EXPECT_EQ(Count(run, "RACE: start single"), 3) << Tail(run);
    EXPECT_EQ(Count(run, "Resuming MenuState"), 2) << "the rematch passes through the hub once";
    for (const char* f : pictures) EXPECT_TRUE(std::filesystem::exists(TestOutputDir() / f)) << f;

    // Once "next" has brought the hub back, the map stands on the second track: its button is where
    // the first map showed grass.
    WindowPicture first, after, selection, nextSelection;
    ASSERT_TRUE(first.Load(TestOutputDir() / "hub-first-game.png"));
    ASSERT_TRUE(after.Load(TestOutputDir() / "hub-after-next.png"));
    EXPECT_GT(Changed(first, after, kSecondTrackWhenSelected), 300);
    // Its card names another track than the first one's did.
    ASSERT_TRUE(selection.Load(TestOutputDir() / "hub-selection.png"));
    ASSERT_TRUE(nextSelection.Load(TestOutputDir() / "hub-next-selection.png"));
    EXPECT_GT(Changed(selection, nextSelection, kTrackName), 300);
    // The first race ended the first-game lesson for good: the saved flag says so.
    std::ifstream save(home.Path() / "VantorGames" / "Fennok" / "data.xml");
    const std::string xml((std::istreambuf_iterator<char>(save)), std::istreambuf_iterator<char>());
    EXPECT_NE(xml.find("<firstGame type=\"boolean\">false</firstGame>"), std::string::npos) << xml;
}

// "exit" on the results screen comes back to the hub with the map shown and the raced track still
// selected.
TEST(HubWindow, ExitReturnsToTheHubOnTheSameTrack) {
    TempDir home;
    KeyScript keys(home.Path() / "hub-exit.keys");
    IntoTheFirstHouseRace(keys, "hub-exit");
    const int exitScreen = PastTheFirstResults(keys);
    keys.Tap(exitScreen, 0.1, 0.12);  // "exit"
    keys.Shot(5100, "hub-after-exit.png");
    // Where "next" would have put the second track: open map there, so nothing happens.
    keys.Tap(5110, 0.456, 0.501);
    keys.Tap(5130, 0.344, 0.5);  // the first track, where the map shows it with the first selected
    keys.Shot(5170, "hub-exit-reselection.png");
    ProgramRun run = RunMenuGame(home, keys, 5180);
    ASSERT_EQ(run.status, 0) << Tail(run);
    if (CannotReadFrames(run)) GTEST_SKIP() << "no GL here";

    EXPECT_TRUE(run.HasLine("RACE: leave (exit)")) << Tail(run);
    EXPECT_TRUE(run.HasLine("Resuming MenuState")) << Tail(run);
    EXPECT_FALSE(run.HasLine("MenuRace: next track Fennokhouse/Track2")) << "exit keeps the selection";
    EXPECT_FALSE(run.HasLine("WorldMap: track Fennokhouse/Track2")) << "the map is not on the second track";
    EXPECT_EQ(Count(run, "WorldMap: track Fennokhouse/Track1"), 2) << Tail(run);
    EXPECT_EQ(Count(run, "RACE: start single"), 1);
    for (const char* f : {"hub-exit-first-game.png", "hub-after-exit.png", "hub-exit-reselection.png"})
        EXPECT_TRUE(std::filesystem::exists(TestOutputDir() / f)) << f;

    WindowPicture first, after, selection, reselection;
    ASSERT_TRUE(first.Load(TestOutputDir() / "hub-exit-first-game.png"));
    ASSERT_TRUE(after.Load(TestOutputDir() / "hub-after-exit.png"));
    // Back on the map: it stands on the raced first track (its button where the first map showed
    // grass), not on the second one.
    EXPECT_GT(Changed(first, after, kFirstTrackWhenSelected), 300) << "the map on the first track";
    ASSERT_TRUE(selection.Load(TestOutputDir() / "hub-exit-selection.png"));
    ASSERT_TRUE(reselection.Load(TestOutputDir() / "hub-exit-reselection.png"));
    // The same track's card again, but the first-game finger over its race button has gone.
    EXPECT_LT(Changed(selection, reselection, kTrackName), 100) << "the raced track's card";
    EXPECT_GT(Changed(selection, reselection, kRaceButtonFinger), 300) << "the finger has gone";
}

}  // namespace
}  // namespace Vesk::testing
