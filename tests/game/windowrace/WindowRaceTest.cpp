#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace Vesk::testing {
namespace {

// The desktop game itself in an offscreen window: the start-up race on Beach/Track1 played with
// the space key, its results, and the exit screen's rematch button tapped. Pictures of the race,
// the result card, the post-race screens and the rematch go to the test output.
TEST(WindowRace, RaceResultsAndRematchInTheWindow) {
    const std::filesystem::path out = TestOutputDir();
    TempDir home;
    const std::string script = (home.Path() / "race.keys").string();
    {
        // The race is flown by the game's autopilot; the script taps and takes the pictures.
        std::ofstream keys(script);
        auto shot = [&](int frame, const char* file) {
            keys << frame << " shot " << (out / file).string() << "\n";
        };
        auto tap = [&](int frame, double x, double y) {
            keys << frame << " touch " << x << " " << y << "\n";
        };
        // The autopilot presses the postcard's start button and taps through the first-race
        // lesson of a fresh save card by card, as a player would.
        shot(330, "window-lesson.png");
        // Its first boost comes with the start: the button swings away and the gauge fills.
        shot(880, "window-boost-before.png");
        shot(960, "window-boost.png");
        shot(1500, "window-race.png");
        shot(2800, "window-race-card.png");  // the player is in: its card over it
        shot(4000, "window-post-race.png");  // the podium, the exit screen and the total score
        tap(4100, 0.3, 0.35);                // the total-score board goes
        // A first run is a record: the share prompt comes over the exit screen; a tap beside its
        // panel closes it.
        shot(4300, "window-share-prompt.png");
        tap(4350, 0.05, 0.5);
        shot(4550, "window-exit-screen.png");
        tap(4600, 0.52, 0.12);  // "share": the picture and the texts
        tap(4750, 0.3, 0.12);   // "rematch"
        shot(5050, "window-rematch.png");
    }
    const char* const pictures[] = {
        "window-lesson.png",       "window-boost-before.png", "window-boost.png",
        "window-race.png",         "window-race-card.png",    "window-post-race.png",
        "window-share-prompt.png", "window-exit-screen.png",  "window-rematch.png"};
    for (const char* f : pictures) std::filesystem::remove(out / f);
    const std::string command =
        "cd " + std::string(FENNOK_BUILD_DIR) +
        // Mesa's drivers leave allocations no one can free; address checks stay on.
        " && ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy FENNOK_OFFLINE=1 "
        "FENNOK_NOT_DEV_MACHINE=1 XDG_DATA_HOME=" +
        home.Path().string() +
        " bin/fennok --race Beach/Track1 --delta 0.025 --frames 5150 --autopilot 0.9 --keys " + script +
        " 2>&1";
    ProgramRun run = RunCommand(command);
    ASSERT_EQ(run.status, 0) << run.output;
    if (run.HasLine("No screenshot: the renderer cannot read frames back")) GTEST_SKIP() << "no GL here";

    EXPECT_TRUE(run.HasLine("RACE: gate open")) << run.output;
    EXPECT_TRUE(run.HasLine("RACE: tutorial done")) << "the autopilot leaves no lesson waiting";
    EXPECT_TRUE(run.HasLine("RACE: go")) << run.output;
    EXPECT_TRUE(run.HasLine("RACE: boost"));
    EXPECT_TRUE(run.HasLine("RACE: results start"));
    EXPECT_TRUE(run.HasLine("Saved to file."));
    // The tap on "rematch" leaves the race through the manager and a new race starts.
    EXPECT_TRUE(run.HasLine("RACE: leave (restart)"))
        << run.output.substr(run.output.size() > 3000 ? run.output.size() - 3000 : 0);
    int starts = 0;
    for (const std::string& line : run.Lines()) starts += line == "RACE: start single";
    EXPECT_EQ(starts, 2);
    for (const char* f : pictures) EXPECT_TRUE(std::filesystem::exists(out / f)) << f;
    // The desktop share sheet: the picture of the screen and its texts in the save folder, next to
    // the save file that holds the race's rewards.
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::recursive_directory_iterator(home.Path()))
        found.push_back(e.path().filename().string());
    for (const char* f : {"share.png", "share.txt", "data.xml", "savedruns.xml"})
        EXPECT_NE(std::find(found.begin(), found.end(), f), found.end()) << f;
}

}  // namespace
}  // namespace Vesk::testing
