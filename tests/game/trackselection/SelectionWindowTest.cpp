#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "game/windowrace/WindowRunSupport.h"
#include "support/TestSupport.h"

namespace Vesk::testing {
namespace {

// The desktop game in an offscreen window from a fresh save, with the player's service profile
// given by the environment. Taps are fractions of the 1024x768 window (y from the bottom).
ProgramRun RunGame(const TempDir& home, KeyScript& keys, int frames) {
    const std::string script = keys.Close();
    return RunCommand("cd " + std::string(FENNOK_BUILD_DIR) +
                      " && ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "
                      "FENNOK_OFFLINE=1 FENNOK_NOT_DEV_MACHINE=1 FENNOK_SIGN_IN_FRAMES=10 "
                      "FENNOK_PLAYER_NAME='Pia Tester' FENNOK_PLAYER_ID=pia XDG_DATA_HOME=" +
                      home.Path().string() + " bin/fennok --delta 0.025 --frames " + std::to_string(frames) +
                      " --autopilot 0.9 --keys " + script + " 2>&1");
}

std::string Tail(const ProgramRun& run) {
    return run.output.substr(run.output.size() > 4000 ? run.output.size() - 4000 : 0);
}

// The title's hidden cheat opens every track, the map button leads into the hub, the compass to
// the beach and its first track into the track selection.
void IntoTheBeachSelection(KeyScript& keys) {
    const double spots[][2] = {{0.128, 0.264}, {0.128, 0.264}, {0.128, 0.077}, {0.128, 0.077},
                               {0.038, 0.171}, {0.218, 0.171}, {0.038, 0.171}, {0.218, 0.171}};
    int frame = 470;
    for (const auto& spot : spots) {
        keys.Tap(frame, spot[0], spot[1]);
        frame += 3;
    }
    keys.Tap(500, 0.71, 0.2);     // the world map button
    keys.Tap(550, 0.95, 0.76);    // the compass
    keys.Tap(575, 0.8, 0.78);     // the beach
    keys.Tap(620, 0.565, 0.576);  // its first track
}

// From the map: the first beach track's card, "next" to the second, "previous" twice round to the
// world's last track and "next" back; a sign-in from the bottom strip; the single race from the
// card; back on the map after the race, the first track's board holds the player's time; the
// options sign out and mute the sound, and the mute outlives the game.
TEST(SelectionWindow, BrowsesSignsInRacesAndSignsOut) {
    TempDir home;
    KeyScript keys(home.Path() / "tsel.keys");
    IntoTheBeachSelection(keys);
    keys.Shot(660, "tsel-track1.png");
    keys.Tap(680, 0.47, 0.47);  // next
    keys.Shot(720, "tsel-track2.png");
    keys.Tap(740, 0.11, 0.47);  // previous
    keys.Tap(770, 0.11, 0.47);  // previous, round to the last track
    keys.Shot(810, "tsel-wrapped.png");
    keys.Tap(830, 0.47, 0.47);   // next, round to the first
    keys.Tap(860, 0.05, 0.065);  // sign in from the bottom strip
    keys.Shot(960, "tsel-signed-in.png");
    keys.Tap(980, 0.29, 0.19);  // race
    keys.Tap(5000, 0.3, 0.35);  // the total-score board goes
    keys.Tap(5200, 0.05, 0.5);  // the share prompt goes
    // "exit", again while a late prompt may still take the first tap (on the map these land on
    // open water).
    for (int frame : {5600, 5650, 5700}) keys.Tap(frame, 0.12, 0.17);
    keys.Shot(5760, "tsel-after-race-map.png");
    keys.Tap(5780, 0.565, 0.576);  // the raced track on the map
    keys.Shot(5860, "tsel-after-race-board.png");
    keys.Tap(5880, 0.9, 0.08);  // options
    keys.Shot(5930, "tsel-options-signed-in.png");
    keys.Tap(5950, 0.75, 0.42);  // mute
    keys.Tap(5970, 0.27, 0.6);   // sign out
    keys.Shot(6070, "tsel-options-signed-out.png");
    ProgramRun run = RunGame(home, keys, 6080);
    ASSERT_EQ(run.status, 0) << Tail(run);
    if (CannotReadFrames(run)) GTEST_SKIP() << "no GL here";

    EXPECT_TRUE(run.HasLine("WorldMap: track Beach/Track1")) << Tail(run);
    EXPECT_TRUE(run.HasLine("Login to Google Play Game Services")) << Tail(run);
    EXPECT_TRUE(run.HasLine("GameService: signed in as Pia Tester (pia)")) << Tail(run);
    EXPECT_TRUE(run.HasLine("RACE: start single")) << Tail(run);
    EXPECT_TRUE(run.HasLine("RACE: leave (exit)")) << Tail(run);
    EXPECT_TRUE(run.HasLine("GameService: signed out")) << Tail(run);
    const char* const pictures[] = {"tsel-track1.png",
                                    "tsel-track2.png",
                                    "tsel-wrapped.png",
                                    "tsel-signed-in.png",
                                    "tsel-after-race-board.png",
                                    "tsel-options-signed-in.png",
                                    "tsel-options-signed-out.png"};
    for (const char* f : pictures) EXPECT_TRUE(std::filesystem::exists(TestOutputDir() / f)) << f;

    WindowPicture one, two, wrapped;
    ASSERT_TRUE(one.Load(TestOutputDir() / "tsel-track1.png"));
    ASSERT_TRUE(two.Load(TestOutputDir() / "tsel-track2.png"));
    ASSERT_TRUE(wrapped.Load(TestOutputDir() / "tsel-wrapped.png"));
    // Another track's card each time.
    EXPECT_GT(ChangedPixels(one, two, 0.15, 0.3, 0.45, 0.55), 500);
    EXPECT_GT(ChangedPixels(one, wrapped, 0.15, 0.3, 0.45, 0.55), 500);

    std::ifstream save(home.Path() / "VantorGames" / "Fennok" / "data.xml");
    const std::string xml((std::istreambuf_iterator<char>(save)), std::istreambuf_iterator<char>());
    EXPECT_NE(xml.find("<mute type=\"boolean\">true</mute>"), std::string::npos) << "mute is saved";
}

// Ball mode once discovered: the buy button on the first beach track, its panel, the purchase with
// jam counting down, then the badge; the save holds the unlock and the jam left.
TEST(SelectionWindow, BallModeIsBoughtWithJam) {
    TempDir home;
    {
        KeyScript first(home.Path() / "first.keys");
        ProgramRun run = RunGame(home, first, 60);
        ASSERT_EQ(run.status, 0) << Tail(run);
    }
    const std::filesystem::path savePath = home.Path() / "VantorGames" / "Fennok" / "data.xml";
    std::string xml;
    {
        std::ifstream in(savePath);
        xml.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Ball mode is found the way the beach's second race finds it.
    const std::string empty = "<unlock />";
    ASSERT_NE(xml.find(empty), std::string::npos) << xml;
    xml.replace(xml.find(empty), empty.size(),
                "<unlock><guid_ballModeFound type=\"boolean\">true</guid_ballModeFound></unlock>");
    std::ofstream(savePath) << xml;

    KeyScript keys(home.Path() / "ball.keys");
    IntoTheBeachSelection(keys);
    keys.Shot(660, "tsel-ball-offer.png");
    keys.Tap(680, 0.47, 0.63);  // the rocking buy button
    keys.Shot(720, "tsel-ball-panel.png");
    keys.Tap(740, 0.38, 0.2);  // pay 5 jam
    keys.Shot(751, "tsel-ball-counting.png");
    keys.Shot(820, "tsel-ball-bought.png");
    ProgramRun run = RunGame(home, keys, 830);
    ASSERT_EQ(run.status, 0) << Tail(run);
    if (CannotReadFrames(run)) GTEST_SKIP() << "no GL here";
    for (const char* f : {"tsel-ball-offer.png", "tsel-ball-panel.png", "tsel-ball-bought.png"})
        EXPECT_TRUE(std::filesystem::exists(TestOutputDir() / f)) << f;
    std::ifstream in(savePath);
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(saved.find("<guid_ballUnlockBeachTrack1 type=\"boolean\">true</guid_ballUnlockBeachTrack1>"),
              std::string::npos)
        << saved;
    EXPECT_NE(saved.find("<jam type=\"number\">5</jam>"), std::string::npos) << saved;
    WindowPicture offer, bought;
    ASSERT_TRUE(offer.Load(TestOutputDir() / "tsel-ball-offer.png"));
    ASSERT_TRUE(bought.Load(TestOutputDir() / "tsel-ball-bought.png"));
    EXPECT_GT(ChangedPixels(offer, bought, 0.42, 0.3, 0.52, 0.42), 200)
        << "the badge took the buy button's place";
}

}  // namespace
}  // namespace Vesk::testing
