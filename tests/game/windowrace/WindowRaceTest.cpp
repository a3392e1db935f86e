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
        std::ofstream keys(script);
        // A fresh save starts with the first-race lesson: three taps on it, the last once its
        // third card has flown in.
        keys << "330 shot " << (out / "window-lesson.png").string() << "\n";
        for (int f : {340, 440, 540, 640, 740}) keys << f << " touch 0.5 0.5\n";
        for (int f = 800; f <= 4800; f += 24) keys << f << " space\n";
        keys << "1400 shot " << (out / "window-race.png").string() << "\n";
        keys << "3000 shot " << (out / "window-race-card.png").string() << "\n";
        keys << "4300 shot " << (out / "window-post-race.png").string() << "\n";
        // A first run is a record: the share prompt comes over the exit screen; a tap beside
        // its panel closes it.
        keys << "5000 shot " << (out / "window-share-prompt.png").string() << "\n";
        keys << "5050 touch 0.05 0.5\n";
        keys << "5250 shot " << (out / "window-exit-screen.png").string() << "\n";
        keys << "5260 touch 0.52 0.12\n";  // "share": the picture and the texts
        keys << "5400 touch 0.3 0.12\n";  // "rematch"
        keys << "5700 shot " << (out / "window-rematch.png").string() << "\n";
    }
    for (const char* f : {"window-lesson.png", "window-race.png", "window-race-card.png", "window-post-race.png",
                          "window-share-prompt.png", "window-exit-screen.png", "window-rematch.png"})
        std::filesystem::remove(out / f);
    const std::string command = "cd " + std::string(FENNOK_BUILD_DIR) +
                                // Mesa's drivers leave allocations no one can free; address checks stay on.
                                " && ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy FENNOK_OFFLINE=1 "
                                "FENNOK_NOT_DEV_MACHINE=1 XDG_DATA_HOME=" +
                                home.Path().string() + " bin/fennok --delta 0.025 --frames 5800 --keys " +
                                script + " 2>&1";
    ProgramRun run = RunCommand(command);
    ASSERT_EQ(run.status, 0) << run.output;
    if (run.HasLine("No screenshot: the renderer cannot read frames back")) GTEST_SKIP() << "no GL here";

    EXPECT_TRUE(run.HasLine("RACE: go")) << run.output;
    EXPECT_TRUE(run.HasLine("RACE: results start"));
    EXPECT_TRUE(run.HasLine("Saved to file."));
    // The tap on "rematch" leaves the race through the manager and a new race starts.
    EXPECT_TRUE(run.HasLine("RACE: leave (restart)")) << run.output.substr(run.output.size() > 3000 ? run.output.size() - 3000 : 0);
    int starts = 0;
    for (const std::string& line : run.Lines()) starts += line == "RACE: start single";
    EXPECT_EQ(starts, 2);
    for (const char* f : {"window-lesson.png", "window-race.png", "window-race-card.png", "window-post-race.png",
                          "window-share-prompt.png", "window-exit-screen.png", "window-rematch.png"})
        EXPECT_TRUE(std::filesystem::exists(out / f)) << f;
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
