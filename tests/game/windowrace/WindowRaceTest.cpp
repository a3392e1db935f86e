#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "WindowRunSupport.h"

namespace Vesk::testing {
namespace {

// The desktop game itself in an offscreen window: the start-up race on Beach/Track1 played with
// the space key, its results, and the exit screen's rematch button tapped. Pictures of the race,
// the result card, the post-race screens and the rematch go to the test output.
TEST(WindowRace, RaceResultsAndRematchInTheWindow) {
    TempDir home;
    // The race is flown by the game's autopilot; the script taps and takes the pictures.
    KeyScript keys(home.Path() / "race.keys");
    // The autopilot presses the postcard's start button and taps through the first-race lesson of
    // a fresh save card by card, as a player would.
    keys.Shot(330, "window-lesson.png");
    // Its first boost comes with the start: the button swings away and the gauge fills.
    keys.Shot(880, "window-boost-before.png");
    keys.Shot(960, "window-boost.png");
    keys.Shot(1500, "window-race.png");
    keys.Shot(2800, "window-race-card.png");     // the player is in: its card over it
    keys.Shot(3350, "window-results-card.png");  // medals given, the count-up on the card
    keys.Shot(4000, "window-post-race.png");     // the podium, the exit screen and the total score
    keys.Tap(4100, 0.3, 0.35);                   // the total-score board goes
    // A first run is a record: the share prompt comes over the exit screen; its exit button closes
    // it (pressed twice, in case it was still sliding in).
    keys.Shot(4380, "window-share-prompt.png");
    keys.Tap(4400, 0.78, 0.78);
    keys.Tap(4480, 0.78, 0.78);
    // The trophy brings the records board in from the right; the cross on it sends it back.
    keys.Tap(4580, 0.92, 0.5);
    keys.Shot(4640, "window-records.png");
    keys.Tap(4680, 0.69, 0.7);
    keys.Shot(4730, "window-exit-screen.png");
    keys.Tap(4780, 0.52, 0.12);  // "share": the picture and the texts
    keys.Tap(4930, 0.3, 0.12);   // "rematch"
    keys.Shot(5230, "window-rematch.png");
    const char* const pictures[] = {
        "window-lesson.png",    "window-boost-before.png", "window-boost.png",     "window-race.png",
        "window-race-card.png", "window-results-card.png", "window-post-race.png", "window-share-prompt.png",
        "window-records.png",   "window-exit-screen.png",  "window-rematch.png"};

    ProgramRun run = RunWindowGame(home, keys, 5330, 0.9);
    ASSERT_EQ(run.status, 0) << run.output;
    if (CannotReadFrames(run)) GTEST_SKIP() << "no GL here";

    // What the GL driver held over the whole run, for the record: the figure depends on the
    // machine and the build (address checks multiply it), so it is printed, not judged.
    const long peakLine = FirstLineStartingWith(run, "Peak memory: ");
    ASSERT_GE(peakLine, 0) << "the game reports its peak memory at exit";
    const std::string peak = run.Lines()[static_cast<std::size_t>(peakLine)];
    std::printf("window race: %s\n", peak.c_str());
    RecordProperty("peak_memory", peak);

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
    const std::filesystem::path out = TestOutputDir();
    for (const char* f : pictures) EXPECT_TRUE(std::filesystem::exists(out / f)) << f;
    // The records board came in over the right half and went again.
    WindowPicture open, closed;
    ASSERT_TRUE(open.Load(out / "window-records.png"));
    ASSERT_TRUE(closed.Load(out / "window-exit-screen.png"));
    EXPECT_GT(ChangedPixels(open, closed, 0.72, 0.35, 0.95, 0.5), 2000);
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
