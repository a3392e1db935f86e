#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "WindowRunSupport.h"

namespace Vesk::testing {
namespace {

// The worst autopilot runs into the rock on the first rise of Beach/Track1 (about 11 seconds into
// the race) and drops what its basket holds: the HUD's count falls and the basket shakes.
// Pictures just before and just after the hit go to the test output.
TEST(WindowRace, HitEmptiesTheHudBasket) {
    TempDir home;
    KeyScript keys(home.Path() / "hit.keys");
    // The start waits on loading, so the hit's frame moves by a few frames from run to run: a
    // picture every 10 frames around it, and the two on either side of the hit are kept.
    std::vector<std::filesystem::path> series;
    for (int frame = 1100; frame <= 1600; frame += 10) {
        series.push_back(home.Path() / ("hit-" + std::to_string(frame) + ".png"));
        keys.ShotTo(frame, series.back());
    }
    ProgramRun run = RunWindowGame(home, keys, 1605, 0);
    ASSERT_EQ(run.status, 0) << run.output;
    if (CannotReadFrames(run)) GTEST_SKIP() << "no GL here";

    const long hit = FirstLineStartingWith(run, "RACE: lost ");
    ASSERT_GE(hit, 0) << "the runner was never hit\n" << run.output;
    EXPECT_NE(run.Lines()[hit], "RACE: lost 0");
    long before = -1, after = -1;
    std::filesystem::path beforeFile, afterFile;
    for (const auto& file : series) {
        const long at = LineIndex(run, "Screenshot: " + file.string());
        if (at >= 0 && at < hit) before = at, beforeFile = file;
        if (at > hit && after < 0) after = at, afterFile = file;
    }
    ASSERT_GE(before, 0) << "no picture before the hit";
    ASSERT_GE(after, 0) << "no picture after the hit";
    const std::filesystem::path out = TestOutputDir();
    std::filesystem::copy_file(beforeFile, out / "window-hit-before.png",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(afterFile, out / "window-hit.png",
                               std::filesystem::copy_options::overwrite_existing);

    WindowPicture a, b;
    ASSERT_TRUE(a.Load(out / "window-hit-before.png"));
    ASSERT_TRUE(b.Load(out / "window-hit.png"));
    // The basket and its count on the HUD's clock panel (top left).
    EXPECT_GT(ChangedPixels(a, b, 0.13, 0.09, 0.24, 0.15), 50);
}

}  // namespace
}  // namespace Vesk::testing
