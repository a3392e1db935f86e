#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace Vesk::testing {
namespace {

// The desktop game in an offscreen window over the save folder under `home`, for `frames` frames of
// 25 ms, driven by the key script.
ProgramRun RunMenus(const TempDir& home, const std::string& script, int frames) {
    const std::string command =
        "cd " + std::string(FENNOK_BUILD_DIR) +
        // Mesa's drivers leave allocations no one can free; address checks stay on.
        " && ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy FENNOK_OFFLINE=1 "
        "FENNOK_NOT_DEV_MACHINE=1 XDG_DATA_HOME=" +
        home.Path().string() + " bin/fennok --delta 0.025 --frames " + std::to_string(frames) + " --keys " +
        script + " 2>&1";
    return RunCommand(command);
}

// The desktop game in an offscreen window from a fresh save: the loading picture, its slide into
// the title, the title once its buttons are awake, the language button (every text changes), the
// map button into the menu hub and back, and quick play into a race. Pictures of each step go to
// the test output. Taps are fractions of the visible screen of the 1024x768 window.
TEST(MenuWindow, FromTheLoadingPictureThroughTheTitleIntoARace) {
    const std::filesystem::path out = TestOutputDir();
    TempDir home;
    const std::string script = (home.Path() / "menus.keys").string();
    const char* const pictures[] = {"menu-loading.png",  "menu-slide.png",  "menu-title.png",
                                    "menu-title-fi.png", "menu-hub-fi.png", "menu-title-ja.png",
                                    "menu-postcard.png", "menu-race.png"};
    {
        std::ofstream keys(script);
        auto shot = [&](int frame, const char* file) {
            keys << frame << " shot " << (out / file).string() << "\n";
        };
        auto tap = [&](int frame, double x, double y) {
            keys << frame << " touch " << x << " " << y << "\n";
        };
        shot(40, pictures[0]);
        shot(200, pictures[1]);  // the loading picture on its way out
        shot(420, pictures[2]);  // the banners are down, the buttons awake
        tap(450, 0.1, 0.5);      // language: fi
        shot(480, pictures[3]);
        tap(500, 0.71, 0.2);  // the world map button: the hub
        shot(560, pictures[4]);
        tap(600, 0.95, 0.93);  // the hub's exit: back to the title
        tap(640, 0.1, 0.5);    // language: ja
        shot(680, pictures[5]);
        tap(700, 0.29, 0.2);  // quick play
        shot(740, pictures[6]);
        shot(900, pictures[7]);
    }
    for (const char* f : pictures) std::filesystem::remove(out / f);
    ProgramRun run = RunMenus(home, script, 910);
    ASSERT_EQ(run.status, 0) << run.output;
    if (run.HasLine("No screenshot: the renderer cannot read frames back")) GTEST_SKIP() << "no GL here";

    EXPECT_TRUE(run.HasLine("Starting LoadingState"));
    EXPECT_TRUE(run.HasLine("Starting PreMenuState")) << run.output;
    EXPECT_TRUE(run.HasLine("Current language: fi"));
    EXPECT_TRUE(run.HasLine("Starting MenuState"));
    EXPECT_TRUE(run.HasLine("Resuming PreMenuState"));
    EXPECT_TRUE(run.HasLine("Current language: ja"));
    EXPECT_TRUE(run.HasLine("RACE: start single")) << run.output;
    EXPECT_FALSE(run.HasLine("setOpacity")) << "no tap of the script lands on the cheat buttons";
    for (const char* f : pictures) EXPECT_TRUE(std::filesystem::exists(out / f)) << f;
}

// A save whose world is not in the catalogue: start-up says so and takes the first world, and the
// title, the hub and quick play work as on a fresh save.
TEST(MenuWindow, ASaveWithAnUnknownWorldStartsInTheFirstWorld) {
    const std::filesystem::path out = TestOutputDir();
    TempDir home;
    const std::filesystem::path saves = home.Path() / "VantorGames" / "Fennok";
    std::filesystem::create_directories(saves);
    {
        std::ifstream in(SourcePath("data/game/templates/data.xml"));
        std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string from = "<selectedWorld type=\"string\">Verururezodu</selectedWorld>";
        const auto at = xml.find(from);
        ASSERT_NE(at, std::string::npos) << "the template names its world";
        xml.replace(at, from.size(), "<selectedWorld type=\"string\">Atlantis</selectedWorld>");
        std::ofstream(saves / "data.xml") << xml;
    }
    const std::string script = (home.Path() / "menus.keys").string();
    const char* const pictures[] = {"menu-unknown-world-title.png", "menu-unknown-world-hub.png",
                                    "menu-unknown-world-race.png"};
    {
        std::ofstream keys(script);
        keys << 420 << " shot " << (out / pictures[0]).string() << "\n";
        keys << 450 << " touch 0.71 0.2\n";  // the world map button: the hub
        keys << 510 << " shot " << (out / pictures[1]).string() << "\n";
        keys << 540 << " touch 0.95 0.93\n";  // the hub's exit: back to the title
        keys << 580 << " touch 0.29 0.2\n";   // quick play
        keys << 760 << " shot " << (out / pictures[2]).string() << "\n";
    }
    for (const char* f : pictures) std::filesystem::remove(out / f);
    ProgramRun run = RunMenus(home, script, 770);
    ASSERT_EQ(run.status, 0) << run.output;
    if (run.HasLine("No screenshot: the renderer cannot read frames back")) GTEST_SKIP() << "no GL here";

    EXPECT_NE(run.output.find("LoadingState: the saved world \"Atlantis\" is not in the catalogue"),
              std::string::npos)
        << run.output;
    EXPECT_TRUE(run.HasLine("Starting PreMenuState")) << run.output;
    EXPECT_TRUE(run.HasLine("Starting MenuState"));
    EXPECT_TRUE(run.HasLine("RACE: start single")) << run.output;
    for (const char* f : pictures) EXPECT_TRUE(std::filesystem::exists(out / f)) << f;
}

// Every program answers --help and refuses what it does not know with its usage and status 2.
TEST(MenuWindow, ProgramsAnswerHelpAndRefuseUnknownOptions) {
    for (const char* program : {"fennok", "fennok-headless", "fennok-race", "fennok-trackview",
                                "fennok-datacheck", "fennok-tmxdump", "fennok-skeldump"}) {
        const std::string bin = std::string(FENNOK_BIN_DIR) + "/" + program;
        if (!std::filesystem::exists(bin)) continue;
        ProgramRun help = RunCommand("'" + bin + "' --help 2>&1");
        EXPECT_EQ(help.status, 0) << program;
        EXPECT_NE(help.output.find("usage"), std::string::npos) << program;
        ProgramRun bad = RunCommand("'" + bin + "' --no-such-option 2>&1");
        EXPECT_EQ(bad.status, 2) << program;
        EXPECT_NE(bad.output.find("usage"), std::string::npos) << program;
    }
    // A race option that names no track of the catalogue stops the start with a message.
    TempDir home;
    ProgramRun run =
        RunCommand("cd " + std::string(FENNOK_BUILD_DIR) + " && XDG_DATA_HOME=" + home.Path().string() +
                   " SDL_AUDIODRIVER=dummy bin/fennok-headless --frames 5 --race Moon/Track9 2>&1");
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("--race Moon/Track9 names no track of the world catalogue"), std::string::npos)
        << run.output;
}

}  // namespace
}  // namespace Vesk::testing
