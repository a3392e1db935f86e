// The character panel in the desktop game's offscreen window, driven by a key script.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace Vesk::testing {
namespace {

std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// From a save with 20 jars of jam: the title, the hub, the panel opened from the foreground, the
// hint banner of an achievement character closed with its cross, Pirra bought with jam (the
// count-down, the lock scaling away), Pirra selected, back to the title and quick play: the race
// runs with Pirra. Taps are fractions of the visible 1024 x 768 screen, y from the bottom.
TEST(CharPanelWindow, AJamCharacterIsBoughtAndRacesNext) {
    const std::filesystem::path out = TestOutputDir();
    TempDir home;
    const std::filesystem::path saves = home.Path() / "VantorGames" / "Fennok";
    std::filesystem::create_directories(saves);
    {
        std::string xml = ReadAll(SourcePath("data/game/templates/data.xml"));
        const std::string from = "<jam type=\"number\">0</jam>";
        const auto at = xml.find(from);
        ASSERT_NE(at, std::string::npos) << "the template holds the jam count";
        xml.replace(at, from.size(), "<jam type=\"number\">20</jam>");
        std::ofstream(saves / "data.xml") << xml;
    }
    const char* const pictures[] = {
        "charpanel-open.png",     "charpanel-hint.png",     "charpanel-popup.png",
        "charpanel-banner.png",   "charpanel-count.png",    "charpanel-lock-big.png",
        "charpanel-unlocked.png", "charpanel-selected.png", "charpanel-race.png"};
    const std::string script = (home.Path() / "panel.keys").string();
    {
        std::ofstream keys(script);
        auto shot = [&](int frame, const char* file) {
            keys << frame << " shot " << (out / file).string() << "\n";
        };
        auto tap = [&](int frame, double x, double y) {
            keys << frame << " touch " << x << " " << y << "\n";
        };
        tap(450, 0.71, 0.2);  // the title's map button: the hub
        tap(540, 0.6, 0.08);  // the foreground's character button
        shot(580, pictures[0]);
        tap(600, 0.67, 0.5);  // Whimpet, won by an achievement
        shot(630, pictures[1]);
        tap(650, 0.916, 0.677);  // the banner's cross
        tap(680, 0.28, 0.5);     // Pirra, three jars
        shot(710, pictures[2]);
        tap(730, 0.68, 0.62);  // pay with jam
        shot(760, pictures[3]);
        tap(780, 0.655, 0.39);  // confirm
        shot(796, pictures[4]);
        shot(908, pictures[5]);
        shot(980, pictures[6]);
        tap(990, 0.61, 0.5);  // Pirra, now the player's
        shot(1030, pictures[7]);
        tap(1060, 0.95, 0.93);  // the exit: back to the title
        tap(1120, 0.29, 0.2);   // quick play
        shot(1980, pictures[8]);
    }
    for (const char* f : pictures) std::filesystem::remove(out / f);
    const std::string command =
        "cd " + std::string(FENNOK_BUILD_DIR) +
        " && ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "
        "FENNOK_OFFLINE=1 FENNOK_NOT_DEV_MACHINE=1 XDG_DATA_HOME=" +
        home.Path().string() + " bin/fennok --delta 0.025 --frames 1990 --autopilot 0.9 --keys " + script +
        " 2>&1";
    ProgramRun run = RunCommand(command);
    ASSERT_EQ(run.status, 0) << run.output;
    if (run.HasLine("No screenshot: the renderer cannot read frames back")) GTEST_SKIP() << "no GL here";

    EXPECT_TRUE(run.HasLine("Foreground: open characterSelection")) << run.output;
    EXPECT_TRUE(run.HasLine("RACE: start single")) << run.output;
    for (const char* f : pictures) EXPECT_TRUE(std::filesystem::exists(out / f)) << f;

    // Paid once, owned, chosen: all in the save file.
    const std::string save = ReadAll(saves / "data.xml");
    EXPECT_NE(save.find("<jam type=\"number\">17</jam>"), std::string::npos) << save;
    EXPECT_NE(save.find("<guid_pcPirra type=\"boolean\">true</guid_pcPirra>"), std::string::npos);
    EXPECT_NE(save.find("<selectedCharacterId type=\"string\">pirra</selectedCharacterId>"),
              std::string::npos);
    // The screens the player passed, in order, and the race reported with its character.
    const std::string analytics = ReadAll(saves / "analytics.jsonl");
    const auto buy = analytics.find("\"CharacterSelectionBuy\"");
    const auto popUp = analytics.find("\"CharacterSelectionBuyPopUp\"");
    ASSERT_NE(buy, std::string::npos) << analytics;
    ASSERT_NE(popUp, std::string::npos) << analytics;
    EXPECT_LT(buy, popUp);
    bool raceWithPirra = false;
    std::istringstream lines(analytics);
    for (std::string line; std::getline(lines, line);)
        if (line.find("PreRace") != std::string::npos && line.find("pirra") != std::string::npos)
            raceWithPirra = true;
    EXPECT_TRUE(raceWithPirra) << analytics;
}

}  // namespace
}  // namespace Vesk::testing
