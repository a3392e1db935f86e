#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "game/windowrace/WindowRunSupport.h"
#include "support/TestSupport.h"

namespace Vesk::testing {
namespace {

// The desktop game in an offscreen window from a fresh save, through the title into the menu hub;
// races are flown by the autopilot. Taps are fractions of the 1024x768 window (y from the bottom).
ProgramRun RunHub(const TempDir& home, KeyScript& keys, int frames) {
    const std::string script = keys.Close();
    return RunCommand("cd " + std::string(FENNOK_BUILD_DIR) +
                      " && ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "
                      "FENNOK_OFFLINE=1 FENNOK_NOT_DEV_MACHINE=1 XDG_DATA_HOME=" +
                      home.Path().string() + " bin/fennok --delta 0.025 --frames " + std::to_string(frames) +
                      " --autopilot 0.9 --keys " + script + " 2>&1");
}

// The title's hidden cheat opens every track (a fresh save has only the house's, whose maps are
// not made yet), then the map button leads into the hub, the compass to the beach and its first
// track into the track selection; its race button starts the race.
void IntoTheFirstBeachRace(KeyScript& keys, const std::string& prefix) {
    const double spots[][2] = {{0.128, 0.264}, {0.128, 0.264}, {0.128, 0.077}, {0.128, 0.077},
                               {0.038, 0.171}, {0.218, 0.171}, {0.038, 0.171}, {0.218, 0.171}};
    int frame = 470;
    for (const auto& spot : spots) {
        keys.Tap(frame, spot[0], spot[1]);
        frame += 3;
    }
    keys.Tap(500, 0.71, 0.2);  // the world map button
    keys.Shot(540, prefix + "-first-game.png");
    keys.Tap(550, 0.95, 0.76);  // the compass
    keys.Tap(575, 0.8, 0.78);   // the beach
    keys.Shot(600, prefix + "-beach.png");
    keys.Tap(620, 0.565, 0.576);  // its first track
    keys.Shot(660, prefix + "-selection.png");
    keys.Tap(680, 0.29, 0.19);  // race
    keys.Shot(720, prefix + "-postcard.png");
}

int Count(const ProgramRun& run, const std::string& line) {
    int n = 0;
    for (const std::string& l : run.Lines()) n += l == line;
    return n;
}

std::string Tail(const ProgramRun& run) {
    return run.output.substr(run.output.size() > 4000 ? run.output.size() - 4000 : 0);
}

// Title, hub with the first-game finger, the beach's first track, its race and results; "next"
// comes back to the hub with the following track selected; that one's race ends with "rematch",
// which runs the same race again at once.
TEST(HubWindow, NextReturnsToTheHubOnTheFollowingTrackAndRematchRacesAgain) {
    TempDir home;
    KeyScript keys(home.Path() / "hub.keys");
    IntoTheFirstBeachRace(keys, "hub");
    keys.Shot(4790, "hub-results.png");
    keys.Tap(4800, 0.3, 0.35);  // the total-score board goes
    // The share prompt of a first record: its exit button, pressed twice in case it still slides in.
    keys.Tap(5040, 0.78, 0.78);
    keys.Tap(5120, 0.78, 0.78);
    keys.Tap(5250, 0.8, 0.12);  // "next"
    keys.Shot(5330, "hub-after-next.png");
    keys.Tap(5350, 0.612, 0.7);  // the selected track on the map
    keys.Shot(5390, "hub-next-selection.png");
    keys.Tap(5410, 0.29, 0.19);  // race
    keys.Tap(9500, 0.3, 0.35);   // the total-score board goes
    keys.Tap(9800, 0.78, 0.78);  // the share prompt of the new record goes
    keys.Tap(9880, 0.78, 0.78);
    keys.Shot(9950, "hub-second-results.png");
    keys.Tap(10000, 0.3, 0.12);  // "rematch"
    keys.Shot(10350, "hub-rematch.png");
    const char* const pictures[] = {"hub-first-game.png",     "hub-beach.png",          "hub-selection.png",
                                    "hub-postcard.png",       "hub-results.png",        "hub-after-next.png",
                                    "hub-next-selection.png", "hub-second-results.png", "hub-rematch.png"};

    ProgramRun run = RunHub(home, keys, 10400);
    ASSERT_EQ(run.status, 0) << Tail(run);
    if (CannotReadFrames(run)) GTEST_SKIP() << "no GL here";

    EXPECT_TRUE(run.HasLine("GOD MODE ON")) << run.output;
    EXPECT_TRUE(run.HasLine("Starting MenuState"));
    EXPECT_TRUE(run.HasLine("WorldMap: track Beach/Track1")) << Tail(run);
    EXPECT_TRUE(run.HasLine("RACE: results start")) << Tail(run);
    EXPECT_TRUE(run.HasLine("MenuRace: next track Beach/Track2")) << Tail(run);
    EXPECT_TRUE(run.HasLine("Resuming MenuState"));
    EXPECT_TRUE(run.HasLine("WorldMap: track Beach/Track2")) << Tail(run);
    EXPECT_TRUE(run.HasLine("RACE: leave (restart)")) << Tail(run);
    // The beach's first race, the second track's race and its rematch.
    EXPECT_EQ(Count(run, "RACE: start single"), 3) << Tail(run);
    EXPECT_EQ(Count(run, "Resuming MenuState"), 2) << "the rematch passes through the hub once";
    for (const char* f : pictures) EXPECT_TRUE(std::filesystem::exists(TestOutputDir() / f)) << f;

    // The selection marker stands over the second track once "next" has brought the hub back.
    WindowPicture beach, after;
    ASSERT_TRUE(beach.Load(TestOutputDir() / "hub-beach.png"));
    ASSERT_TRUE(after.Load(TestOutputDir() / "hub-after-next.png"));
    EXPECT_GT(ChangedPixels(beach, after, 0.58, 0.2, 0.66, 0.27), 300);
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
    IntoTheFirstBeachRace(keys, "hub-exit");
    keys.Tap(4800, 0.3, 0.35);  // the total-score board goes
    keys.Tap(5040, 0.78, 0.78);  // the share prompt goes (its exit button, pressed twice in case it
    keys.Tap(5120, 0.78, 0.78);  // still slides in)
    keys.Tap(5250, 0.1, 0.12);   // "exit"
    keys.Shot(5330, "hub-after-exit.png");
    ProgramRun run = RunHub(home, keys, 5380);
    ASSERT_EQ(run.status, 0) << Tail(run);
    if (CannotReadFrames(run)) GTEST_SKIP() << "no GL here";

    EXPECT_TRUE(run.HasLine("RACE: leave (exit)")) << Tail(run);
    EXPECT_TRUE(run.HasLine("Resuming MenuState")) << Tail(run);
    EXPECT_FALSE(run.HasLine("MenuRace: next track Beach/Track2")) << "exit keeps the selection";
    EXPECT_EQ(Count(run, "RACE: start single"), 1);
    EXPECT_TRUE(std::filesystem::exists(TestOutputDir() / "hub-after-exit.png"));
    WindowPicture beach, after;
    ASSERT_TRUE(beach.Load(TestOutputDir() / "hub-exit-beach.png"));
    ASSERT_TRUE(after.Load(TestOutputDir() / "hub-after-exit.png"));
    // Back on the beach's map: the marker stands over the raced first track (the beach opened on
    // its last open track), not over the second one, and the first-game finger has gone.
    EXPECT_GT(ChangedPixels(beach, after, 0.54, 0.33, 0.6, 0.38), 300) << "marker over the first track";
    EXPECT_LT(ChangedPixels(beach, after, 0.58, 0.2, 0.66, 0.27), 100) << "no marker over the second track";
    EXPECT_GT(ChangedPixels(beach, after, 0.11, 0.56, 0.18, 0.68), 300) << "the finger has gone";
}

}  // namespace
}  // namespace Vesk::testing
