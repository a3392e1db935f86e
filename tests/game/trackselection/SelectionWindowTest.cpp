#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "game/windowrace/WindowRunSupport.h"
#include "support/TestSupport.h"

namespace Vesk::testing {
namespace {

// The game from its title, with the player's service profile given by the environment. Taps are
// fractions of the 1024x768 window (y from the bottom).
ProgramRun RunGame(const TempDir& home, KeyScript& keys, int frames) {
    return RunMenuGame(home, keys, frames,
                       "FENNOK_SIGN_IN_FRAMES=10 FENNOK_PLAYER_NAME='Pia Tester' FENNOK_PLAYER_ID=pia");
}

std::string Tail(const ProgramRun& run) {
    return run.output.substr(run.output.size() > 4000 ? run.output.size() - 4000 : 0);
}

// The title's hidden cheat opens every track, the map button leads into the hub, and the track
// button at `spot` on the map into the track selection. The tap waits for the newly opened tracks
// to drop onto the map, so that the map stands still under it.
void IntoTheSelection(KeyScript& keys, double x, double y) {
    TapTitleCheat(keys, 470);
    keys.Tap(500, 0.71, 0.2);  // the world map button
    keys.Tap(660, x, y);
}

int Count(const ProgramRun& run, const std::string& line) {
    int n = 0;
    for (const std::string& l : run.Lines()) n += l == line;
    return n;
}

std::string ReadSave(const TempDir& home) {
    std::ifstream in(home.Path() / "VantorGames" / "Fennok" / "data.xml");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// From the map (it opens on the house on a fresh save): the house's first track's card, "next" to
// the second, "previous" twice round to the world's last track and "next" back to the first; a
// sign-in from the bottom strip; the single race from the card; back on the map after the race,
// the raced track's board holds the player's time; the options sign out and mute the sound, and
// the mute outlives the game.
TEST(SelectionWindow, BrowsesSignsInRacesAndSignsOut) {
    TempDir home;
    KeyScript keys(home.Path() / "tsel.keys");
    IntoTheSelection(keys, 0.344, 0.625);  // Fennokhouse/Track1, under the first-game finger
    keys.Shot(700, "tsel-track1.png");
    keys.Tap(720, 0.47, 0.47);  // next
    keys.Shot(760, "tsel-track2.png");
    keys.Tap(780, 0.11, 0.47);  // previous
    keys.Tap(810, 0.11, 0.47);  // previous, round to the last track
    keys.Shot(850, "tsel-wrapped.png");
    keys.Tap(870, 0.47, 0.47);  // next, round to the first
    keys.Shot(890, "tsel-round-again.png");
    keys.Tap(900, 0.05, 0.065);  // sign in from the bottom strip
    keys.Shot(1000, "tsel-signed-in.png");
    keys.Tap(1020, 0.29, 0.19);  // race
    keys.Tap(5200, 0.3, 0.35);   // the total-score board goes
    // The share prompt of a first record: its exit button, pressed twice in case it still slides
    // in (the second lands on open sky over the results).
    keys.Tap(5320, 0.78, 0.78);
    keys.Tap(5380, 0.78, 0.78);
    keys.Tap(5460, 0.1, 0.12);  // "exit"
    keys.Shot(5540, "tsel-after-race-map.png");
    keys.Tap(5560, 0.345, 0.5);  // the raced track on the map, which scrolled on the way back
    keys.Shot(5640, "tsel-after-race-board.png");
    keys.Tap(5660, 0.9, 0.08);  // options
    keys.Shot(5710, "tsel-options-signed-in.png");
    keys.Tap(5730, 0.75, 0.42);  // mute
    keys.Tap(5750, 0.27, 0.6);   // sign out
    keys.Shot(5850, "tsel-options-signed-out.png");
    ProgramRun run = RunGame(home, keys, 5860);
    ASSERT_EQ(run.status, 0) << Tail(run);
    if (CannotReadFrames(run)) GTEST_SKIP() << "no GL here";

    // Once into the selection and once more from the map after the race.
    EXPECT_EQ(Count(run, "WorldMap: track Fennokhouse/Track1"), 2) << Tail(run);
    EXPECT_TRUE(run.HasLine("Login to Google Play Game Services")) << Tail(run);
    EXPECT_TRUE(run.HasLine("GameService: signed in as Pia Tester (pia)")) << Tail(run);
    EXPECT_EQ(Count(run, "RACE: start single"), 1) << Tail(run);
    // The player's time went to the raced track's board.
    const long score = FirstLineStartingWith(run, "GameService: score ");
    ASSERT_GE(score, 0) << Tail(run);
    const std::string submitted = run.Lines()[static_cast<std::size_t>(score)];
    const std::string board = " submitted to fennok_board_Fennokhouse_Track1";
    EXPECT_TRUE(submitted.size() > board.size() &&
                submitted.compare(submitted.size() - board.size(), board.size(), board) == 0)
        << submitted;
    EXPECT_TRUE(run.HasLine("RACE: leave (exit)")) << Tail(run);
    EXPECT_TRUE(run.HasLine("Foreground: open options")) << Tail(run);
    EXPECT_TRUE(run.HasLine("GameService: signed out")) << Tail(run);
    EXPECT_LT(LineIndex(run, "GameService: signed in as Pia Tester (pia)"),
              LineIndex(run, "RACE: start single"));
    const char* const pictures[] = {"tsel-track1.png",
                                    "tsel-track2.png",
                                    "tsel-wrapped.png",
                                    "tsel-round-again.png",
                                    "tsel-signed-in.png",
                                    "tsel-after-race-map.png",
                                    "tsel-after-race-board.png",
                                    "tsel-options-signed-in.png",
                                    "tsel-options-signed-out.png"};
    for (const char* f : pictures) EXPECT_TRUE(std::filesystem::exists(TestOutputDir() / f)) << f;

    WindowPicture one, two, wrapped, again;
    ASSERT_TRUE(one.Load(TestOutputDir() / "tsel-track1.png"));
    ASSERT_TRUE(two.Load(TestOutputDir() / "tsel-track2.png"));
    ASSERT_TRUE(wrapped.Load(TestOutputDir() / "tsel-wrapped.png"));
    ASSERT_TRUE(again.Load(TestOutputDir() / "tsel-round-again.png"));
    // Another track's card each time, and the first one's again after going round.
    EXPECT_GT(ChangedPixels(one, two, 0.15, 0.3, 0.45, 0.55), 500);
    EXPECT_GT(ChangedPixels(one, wrapped, 0.15, 0.3, 0.45, 0.55), 500);
    EXPECT_GT(ChangedPixels(two, wrapped, 0.15, 0.3, 0.45, 0.55), 500);
    EXPECT_LT(ChangedPixels(one, again, 0.15, 0.3, 0.45, 0.55), 100);

    // The board's first row was empty before the race and lists the player's time after it.
    WindowPicture before, after;
    ASSERT_TRUE(before.Load(TestOutputDir() / "tsel-signed-in.png"));
    ASSERT_TRUE(after.Load(TestOutputDir() / "tsel-after-race-board.png"));
    EXPECT_GT(ChangedPixels(before, after, 0.6, 0.44, 0.84, 0.49), 500) << "the board's first row";

    // A new start reads the save and writes it back whole: the mute stays.
    {
        KeyScript restart(home.Path() / "restart.keys");
        ProgramRun again = RunGame(home, restart, 60);
        ASSERT_EQ(again.status, 0) << Tail(again);
    }
    EXPECT_NE(ReadSave(home).find("<mute type=\"boolean\">true</mute>"), std::string::npos)
        << "mute is saved";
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
    std::string xml = ReadSave(home);
    // Ball mode is found the way the beach's second race finds it.
    const std::string empty = "<unlock />";
    ASSERT_NE(xml.find(empty), std::string::npos) << xml;
    xml.replace(xml.find(empty), empty.size(),
                "<unlock><guid_ballModeFound type=\"boolean\">true</guid_ballModeFound></unlock>");
    // The hub opens on the beach.
    const std::string house = "<selectedArea type=\"string\">Fennokhouse</selectedArea>";
    ASSERT_NE(xml.find(house), std::string::npos) << xml;
    xml.replace(xml.find(house), house.size(), "<selectedArea type=\"string\">Beach</selectedArea>");
    std::ofstream(savePath) << xml;

    KeyScript keys(home.Path() / "ball.keys");
    IntoTheSelection(keys, 0.085, 0.645);  // Beach/Track1, under the first-game finger
    keys.Shot(700, "tsel-ball-offer.png");
    keys.Tap(720, 0.47, 0.63);  // the rocking buy button
    keys.Shot(760, "tsel-ball-panel.png");
    keys.Tap(780, 0.38, 0.2);  // pay 5 jam
    keys.Shot(791, "tsel-ball-counting.png");
    keys.Shot(860, "tsel-ball-bought.png");
    ProgramRun run = RunGame(home, keys, 870);
    ASSERT_EQ(run.status, 0) << Tail(run);
    if (CannotReadFrames(run)) GTEST_SKIP() << "no GL here";
    EXPECT_TRUE(run.HasLine("WorldMap: track Beach/Track1")) << Tail(run);
    for (const char* f :
         {"tsel-ball-offer.png", "tsel-ball-panel.png", "tsel-ball-counting.png", "tsel-ball-bought.png"})
        EXPECT_TRUE(std::filesystem::exists(TestOutputDir() / f)) << f;
    const std::string saved = ReadSave(home);
    EXPECT_NE(saved.find("<guid_ballUnlockBeachTrack1 type=\"boolean\">true</guid_ballUnlockBeachTrack1>"),
              std::string::npos)
        << saved;
    EXPECT_NE(saved.find("<jam type=\"number\">5</jam>"), std::string::npos) << saved;
    WindowPicture offer, panel, bought;
    ASSERT_TRUE(offer.Load(TestOutputDir() / "tsel-ball-offer.png"));
    ASSERT_TRUE(panel.Load(TestOutputDir() / "tsel-ball-panel.png"));
    ASSERT_TRUE(bought.Load(TestOutputDir() / "tsel-ball-bought.png"));
    EXPECT_GT(ChangedPixels(offer, panel, 0.3, 0.42, 0.7, 0.6), 2000) << "the panel covers the card";
    EXPECT_GT(ChangedPixels(offer, bought, 0.42, 0.3, 0.52, 0.42), 200)
        << "the badge took the buy button's place";
}

}  // namespace
}  // namespace Vesk::testing
