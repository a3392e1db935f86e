#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "game/windowrace/WindowRunSupport.h"

namespace Vesk::testing {
namespace {

// One game process in an offscreen window over the save folder under `home`, its player given by
// the environment: a race on Beach/Track1 flown by the autopilot, then the exit screen's records
// board opened, and tapped to sign in.
ProgramRun RunAs(const TempDir& home, const std::string& name, const std::string& id,
                 const std::string& tag) {
    KeyScript keys(home.Path() / (tag + ".keys"));
    keys.Tap(4100, 0.3, 0.35);  // the total-score board goes
    keys.Tap(4400, 0.78, 0.78);  // the share prompt of a first record closes (its exit button,
    keys.Tap(4480, 0.78, 0.78);  // pressed again in case it was still sliding in)
    keys.Tap(4580, 0.92, 0.5);   // the trophy brings the records board in
    keys.Shot(4640, "window-records-" + tag + "-signed-out.png");
    keys.Tap(4680, 0.85, 0.5);  // a tap on the board signs in
    keys.Shot(4960, "window-records-" + tag + "-signed-in.png");
    const std::string command =
        "cd " + std::string(FENNOK_BUILD_DIR) +
        " && ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "
        "FENNOK_OFFLINE=1 FENNOK_NOT_DEV_MACHINE=1 FENNOK_SIGN_IN_FRAMES=10 "
        "FENNOK_PLAYER_NAME='" +
        name + "' FENNOK_PLAYER_ID=" + id + " XDG_DATA_HOME=" + home.Path().string() +
        " bin/fennok --race Beach/Track1 --delta 0.025 --frames 5000 --autopilot 0.9 --keys " + keys.Close() +
        " 2>&1";
    return RunCommand(command);
}

// Pixels of the box (fractions from the top left) that differ at all between two pictures: the
// board's other rows are written in a pale colour on its pale wood.
int FaintlyChangedPixels(const WindowPicture& a, const WindowPicture& b, double x0, double y0, double x1,
                         double y1) {
    if (a.width != b.width || a.height != b.height) return -1;
    int changed = 0;
    for (int y = static_cast<int>(y0 * a.height); y < static_cast<int>(y1 * a.height); ++y)
        for (int x = static_cast<int>(x0 * a.width); x < static_cast<int>(x1 * a.width); ++x) {
            int d = 0;
            for (int c = 0; c < 3; ++c) {
                const std::size_t i = (static_cast<std::size_t>(y) * a.width + x) * 3 + c;
                d += std::abs(int(a.rgb[i]) - int(b.rgb[i]));
            }
            changed += d > 20;
        }
    return changed;
}

std::string StoreText(const TempDir& home) {
    std::ifstream in(home.Path() / "VantorGames" / "Fennok" / "gameservice.xml");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The race's time waits for a sign-in; the board's own tap signs in, the time reaches the board
// and the board shows it. A second game process, another player over the same save folder, finds
// the first one's time on the board after its own race.
TEST(WindowRecords, SignInFromTheBoardShowsTheRaceTimeAndTheBoardOutlivesTheGame) {
    TempDir home;
    ProgramRun first = RunAs(home, "Pia Tester", "pia", "first");
    ASSERT_EQ(first.status, 0) << first.output;
    if (CannotReadFrames(first)) GTEST_SKIP() << "no GL here";
    const long signedIn = LineIndex(first, "GameService: signed in as Pia Tester (pia)");
    ASSERT_GE(signedIn, 0) << first.output;
    const long submitted = FirstLineStartingWith(first, "GameService: score ");
    EXPECT_GT(submitted, signedIn) << "the time waited for the sign-in";
    EXPECT_NE(StoreText(home).find("player=\"pia\""), std::string::npos);
    // The race's time is tagged with the runner's name and ingredient score.
    EXPECT_NE(StoreText(home).find("metadata=\"Player~"), std::string::npos) << StoreText(home);

    ProgramRun second = RunAs(home, "Olli", "olli", "second");
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_TRUE(second.HasLine("GameService: signed in as Olli (olli)"));
    const std::string store = StoreText(home);
    EXPECT_NE(store.find("player=\"pia\""), std::string::npos) << store;
    EXPECT_NE(store.find("player=\"olli\""), std::string::npos) << store;

    const std::filesystem::path out = TestOutputDir();
    for (const char* tag : {"first", "second"}) {
        SCOPED_TRACE(tag);
        WindowPicture out1, in1;
        ASSERT_TRUE(out1.Load(out / ("window-records-" + std::string(tag) + "-signed-out.png")));
        ASSERT_TRUE(in1.Load(out / ("window-records-" + std::string(tag) + "-signed-in.png")));
        // The board's first rows: empty while signed out, the times once signed in.
        EXPECT_GT(ChangedPixels(out1, in1, 0.72, 0.37, 0.95, 0.45), 100);
    }
    // The second board holds two rows where the first held one.
    WindowPicture one, two;
    ASSERT_TRUE(one.Load(out / "window-records-first-signed-in.png"));
    ASSERT_TRUE(two.Load(out / "window-records-second-signed-in.png"));
    EXPECT_GT(FaintlyChangedPixels(one, two, 0.72, 0.405, 0.95, 0.43), 50);
}

}  // namespace
}  // namespace Vesk::testing
