#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "WindowRunSupport.h"

namespace Vesk::testing {
namespace {

// One look at the race and its results: a language and a window shape.
struct Look {
    const char* language;  // what the device says; a fresh save takes it
    int width, height;
    std::string Name() const {
        return std::string(language) + "-" + std::to_string(width) + "x" + std::to_string(height);
    }
};

// The desktop game opened at the window size in the language, a whole race flown by the
// autopilot, with `keys` for taps and pictures.
ProgramRun RunLook(const TempDir& home, KeyScript& script, const Look& look, int frames) {
    const std::string keys = script.Close();
    const std::string locale =
        std::string(look.language) + (look.language == std::string("ja") ? "_JP" : "_FI");
    const std::string command =
        "cd " + std::string(FENNOK_BUILD_DIR) + " && env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG=" +
        (look.language == std::string("en") ? "en_GB" : locale) +
        ".UTF-8 ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy FENNOK_OFFLINE=1 "
        "FENNOK_NOT_DEV_MACHINE=1 XDG_DATA_HOME=" +
        home.Path().string() + " bin/fennok --race Beach/Track1 --delta 0.025 --frames " +
        std::to_string(frames) + " --autopilot 0.9 --window " + std::to_string(look.width) + "x" +
        std::to_string(look.height) + " --keys " + keys + " 2>&1";
    return RunCommand(command);
}

// Whether the pixel (fractions from the top left) is the orange of the pause button.
bool Orange(const WindowPicture& p, double fx, double fy) {
    const int x = static_cast<int>(fx * p.width), y = static_cast<int>(fy * p.height);
    const std::uint8_t* c = &p.rgb[(static_cast<std::size_t>(y) * p.width + x) * 3];
    return c[0] > 200 && c[1] > 110 && c[1] < 210 && c[2] < 110;
}

class WindowLook : public ::testing::TestWithParam<Look> {};

// Every screen of the race and its results, in each language and window shape: the HUD, the
// pre-race words and the countdown, the pause panel, the result card, the total-score board with
// the post-race screens, the share prompt, the records board and the exit screen. The pictures
// are kept in the test output; no text may be wider than its box.
TEST_P(WindowLook, EveryRaceScreenFitsAndReads) {
    const Look look = GetParam();
    TempDir home;
    KeyScript keys(home.Path() / "look.keys");
    const std::string prefix = "look-" + look.Name() + "-";
    struct Shot {
        int frame;
        const char* name;
    };
    const Shot shots[] = {
        {450, "lesson-ready"}, {600, "get-set"},       {860, "countdown"}, {915, "go"},
        {1500, "hud"},         {1712, "pause"},        {2800, "card"},     {3350, "results-card"},
        {4000, "total-score"}, {4300, "share-prompt"}, {4480, "records"},  {4550, "exit-screen"}};
    for (const Shot& s : shots) keys.Shot(s.frame, prefix + s.name + ".png");
    keys.Tap(1700, 0.05, 0.9);   // the pause button
    keys.Tap(1730, 0.32, 0.45);  // resume
    keys.Tap(4100, 0.3, 0.35);   // the total-score board goes
    keys.Tap(4350, 0.05, 0.5);   // beside the share prompt: it goes
    keys.Tap(4420, 0.92, 0.5);   // the trophy: the records board
    keys.Tap(4500, 0.69, 0.7);   // its cross

    ProgramRun run = RunLook(home, keys, look, 4600);
    ASSERT_EQ(run.status, 0) << run.output.substr(run.output.size() > 3000 ? run.output.size() - 3000 : 0);
    if (CannotReadFrames(run)) GTEST_SKIP() << "no GL here";
    EXPECT_TRUE(run.HasLine(std::string("Selected language: ") + look.language)) << look.Name();
    EXPECT_TRUE(
        run.HasLine("Window: resized to " + std::to_string(look.width) + "x" + std::to_string(look.height)));
    EXPECT_TRUE(run.HasLine("RACE: results start"));
    // Every label that has a box keeps its text inside it.
    for (const std::string& line : run.Lines())
        EXPECT_EQ(line.find("does not fit its box"), std::string::npos) << look.Name() << ": " << line;

    const std::filesystem::path out = TestOutputDir();
    for (const Shot& s : shots) {
        WindowPicture picture;
        ASSERT_TRUE(picture.Load(out / (prefix + s.name + ".png"))) << s.name;
        EXPECT_EQ(picture.width, look.width) << s.name;
        EXPECT_EQ(picture.height, look.height) << s.name;
    }
    // The pause button stands whole in the top left corner of every shape, and its panel opens.
    WindowPicture hud, pause;
    ASSERT_TRUE(hud.Load(out / (prefix + "hud.png")));
    ASSERT_TRUE(pause.Load(out / (prefix + "pause.png")));
    EXPECT_TRUE(Orange(hud, 0.05, 0.1)) << look.Name();
    EXPECT_GT(ChangedPixels(hud, pause, 0.3, 0.3, 0.7, 0.7), 20000) << look.Name();
}

INSTANTIATE_TEST_SUITE_P(LanguagesAndShapes, WindowLook,
                         ::testing::Values(Look{"en", 1024, 768}, Look{"fi", 1024, 768},
                                           Look{"ja", 1024, 768}, Look{"en", 1280, 720},
                                           Look{"fi", 1280, 720}, Look{"ja", 1280, 720}),
                         [](const ::testing::TestParamInfo<Look>& info) {
                             return std::string(info.param.language) + "_" +
                                    std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

// A window reshaped in the middle of a race: the view follows, and the screens built for the old
// shape are fitted whole into the new one, so the pause button stays on the screen.
TEST(WindowReshape, ScreensStayWholeWhenTheWindowChangesShape) {
    TempDir home;
    KeyScript keys(home.Path() / "reshape.keys");
    keys.Shot(1200, "look-reshape-before.png");
    keys.Resize(1210, 1280, 720);
    keys.Shot(1230, "look-reshape-after.png");
    ProgramRun run = RunLook(home, keys, Look{"en", 1024, 768}, 1240);
    ASSERT_EQ(run.status, 0) << run.output;
    if (CannotReadFrames(run)) GTEST_SKIP() << "no GL here";
    EXPECT_TRUE(run.HasLine("HOST: window resized to 1280x720")) << run.output;
    EXPECT_TRUE(run.HasLine("Display resolution: 1280 x 720"));
    WindowPicture before, after;
    ASSERT_TRUE(before.Load(TestOutputDir() / "look-reshape-before.png"));
    ASSERT_TRUE(after.Load(TestOutputDir() / "look-reshape-after.png"));
    EXPECT_EQ(before.width, 1024);
    EXPECT_EQ(after.width, 1280);
    EXPECT_EQ(after.height, 720);
    EXPECT_TRUE(Orange(before, 0.05, 0.1));
    // The 960 x 720 layout sits in the middle of the wider frame: the button is 160 pixels in.
    EXPECT_TRUE(Orange(after, (160 + 0.05 * 960) / 1280, 0.1));
}

}  // namespace
}  // namespace Vesk::testing
