#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "game/windowrace/WindowRunSupport.h"
#include "support/TestSupport.h"

namespace Vesk::testing {
namespace {

// The desktop game in an offscreen window from a fresh save. Taps are fractions of the 1024x768
// window (y from the bottom).
ProgramRun RunGame(const TempDir& home, KeyScript& keys, int frames) {
    const std::string script = keys.Close();
    return RunCommand("cd " + std::string(FENNOK_BUILD_DIR) +
                      " && ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "
                      "FENNOK_OFFLINE=1 FENNOK_NOT_DEV_MACHINE=1 XDG_DATA_HOME=" +
                      home.Path().string() + " bin/fennok --delta 0.025 --frames " + std::to_string(frames) +
                      " --autopilot 0.9 --keys " + script + " 2>&1");
}

// The title's hidden sequence, entered `times` times from frame `frame`; each time it toggles the
// cheat and hands out 10 jam and an emerald. Returns the frame after the last tap.
int Cheat(KeyScript& keys, int frame, int times) {
    const double spots[][2] = {{0.128, 0.264}, {0.128, 0.264}, {0.128, 0.077}, {0.128, 0.077},
                               {0.038, 0.171}, {0.218, 0.171}, {0.038, 0.171}, {0.218, 0.171}};
    for (int t = 0; t < times; ++t)
        for (const auto& spot : spots) {
            keys.Tap(frame, spot[0], spot[1]);
            frame += 3;
        }
    return frame;
}

std::string Tail(const ProgramRun& run) {
    return run.output.substr(run.output.size() > 4000 ? run.output.size() - 4000 : 0);
}

TEST(WorldMapWindow, MapScrollTrackTapPurchaseCloudsAndTent) {
    TempDir home;
    KeyScript keys(home.Path() / "map.keys");
    int frame = Cheat(keys, 470, 5);  // on, off, on, off, on: 50 jam, 5 emeralds, every track open
    keys.Tap(frame + 10, 0.71, 0.2);  // the world map button
    frame += 10;
    keys.Shot(frame + 20, "map-start.png");
    keys.Shot(frame + 110, "map-scrolled.png");
    keys.Tap(frame + 120, 0.95, 0.76);  // the compass
    keys.Shot(frame + 140, "map-area-panel.png");
    keys.Tap(frame + 150, 0.93, 0.29);  // the island entry
    keys.Shot(frame + 166, "map-clouds.png");
    keys.Shot(frame + 240, "map-island-locked.png");
    keys.Tap(frame + 260, 0.6, 0.36);  // buy
    keys.Shot(frame + 266, "map-buying.png");
    keys.Shot(frame + 340, "map-island.png");
    const int end = frame + 360;
    ProgramRun run = RunGame(home, keys, end);
    ASSERT_EQ(run.status, 0) << Tail(run);
    if (CannotReadFrames(run)) GTEST_SKIP() << "no GL here";
    EXPECT_TRUE(run.HasLine("GOD MODE ON")) << Tail(run);
    EXPECT_TRUE(run.HasLine("Starting MenuState")) << Tail(run);
}

}  // namespace
}  // namespace Vesk::testing
