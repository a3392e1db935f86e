#include <filesystem>
#include <functional>
#include <string>

#include "../hatscreen/WindowRunSupport.h"

namespace Vesk::testing {
namespace {

constexpr long long kStart = 1800000000;

// One run into the kitchen: the hub, the kitchen button, then the steps given.
ProgramRun KitchenRun(const TempDir& home, const std::string& name, long long networkTime,
                      const std::function<void(KeyScript&)>& steps, int frames) {
    KeyScript keys((home.Path() / (name + ".keys")).string());
    keys.ToHub();
    keys.Tap(600, 0.7, 0.08);  // the foreground's kitchen button
    steps(keys);
    return RunWindow(home, keys.Close(), frames, networkTime);
}

// A cook in the desktop game's window with the clock moved forward between runs: the pot filled
// and boiling; the game started again 1000 s later (the jars whose time has come are handed out,
// the count-down goes on); and once more 4000 s later, in Finnish, when the batch is over (every
// jar credited at once, the kitchen idle). The upgrade banner and the open book, before and after
// signing in from it, are pictured too.
TEST(KitchenWindow, ACookWithTheClockMovedForward) {
    const std::filesystem::path out = TestOutputDir();
    TempDir home;
    WriteWindowSave(home, {.jam = 3, .emerald = 0, .ingredients = 730, .language = "en"});

    ProgramRun first = KitchenRun(
        home, "cook", kStart,
        [&](KeyScript& k) {
            k.Shot(650, out / "kitchen-open.png");
            k.Tap(670, 0.42, 0.2);  // "cook"
            k.Shot(700, out / "kitchen-filling.png");
            k.Shot(800, out / "kitchen-boiling.png");
            k.Tap(820, 0.12, 0.2);  // the upgrade
            k.Shot(850, out / "kitchen-upgrade.png");
            k.Tap(870, 0.77, 0.73);  // "no"
            k.Tap(900, 0.93, 0.5);   // the book's spine
            k.Shot(960, out / "kitchen-book.png");
            k.Tap(980, 0.32, 0.31);  // the player's own line: signed out, it signs in
            k.Shot(1150, out / "kitchen-book-signed-in.png");
        },
        1160);
    ASSERT_EQ(first.status, 0) << first.output;
    if (first.HasLine("No screenshot: the renderer cannot read frames back")) GTEST_SKIP() << "no GL here";
    EXPECT_TRUE(first.HasLine("Foreground: open kitchen")) << first.output;
    EXPECT_TRUE(first.HasLine("GameService: signed in as Player (local)")) << first.output;
    TablePtr data = ReadWindowSave(home);
    ASSERT_TRUE(data);
    TablePtr player = data->GetTable("player");
    TablePtr pot = player->GetTable("kitchen");
    EXPECT_EQ(player->GetNumber("ingredients"), 230);
    EXPECT_EQ(pot->GetNumber("cookedJamTotal"), 5);
    const double startTime = pot->GetNumber("startTime");
    EXPECT_GT(startTime, kStart);
    EXPECT_EQ(pot->GetNumber("targetTime"), startTime + 1800);

    ProgramRun later = KitchenRun(
        home, "later", kStart + 1000, [&](KeyScript& k) { k.Shot(900, out / "kitchen-later.png"); }, 910);
    ASSERT_EQ(later.status, 0) << later.output;
    data = ReadWindowSave(home);
    player = data->GetTable("player");
    pot = player->GetTable("kitchen");
    // About 1000 of the 1800 s have passed: two jars are due, handed out one per second.
    const double remaining = pot->GetNumber("remainingJam");
    EXPECT_GE(remaining, 3);
    EXPECT_LE(remaining, 4);
    EXPECT_EQ(player->GetNumber("jam"), 3 + 5 - remaining);
    EXPECT_EQ(pot->GetNumber("startTime"), startTime) << "the batch keeps its times";

    // The third run is in Finnish: the kitchen's texts in the longer language.
    {
        const auto file = home.Path() / "VantorGames" / "Fennok" / "data.xml";
        std::ifstream in(file);
        std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string en = "<selectedLanguage type=\"string\">en</selectedLanguage>";
        ASSERT_NE(xml.find(en), std::string::npos);
        xml.replace(xml.find(en), en.size(), "<selectedLanguage type=\"string\">fi</selectedLanguage>");
        std::ofstream(file) << xml;
    }
    ProgramRun done = KitchenRun(
        home, "done", kStart + 4000,
        [&](KeyScript& k) {
            k.Shot(700, out / "kitchen-done-fi.png");
            k.Tap(720, 0.12, 0.2);  // the upgrade, now paid for in jam but not in emeralds
            k.Shot(760, out / "kitchen-upgrade-fi.png");
        },
        770);
    ASSERT_EQ(done.status, 0) << done.output;
    data = ReadWindowSave(home);
    player = data->GetTable("player");
    pot = player->GetTable("kitchen");
    EXPECT_EQ(player->GetNumber("jam"), 8);
    EXPECT_EQ(player->GetNumber("totalJam"), 5);
    EXPECT_EQ(pot->GetNumber("startTime"), 0);
    EXPECT_EQ(pot->GetNumber("remainingJam"), 0);
    for (const char* f : {"kitchen-open.png", "kitchen-filling.png", "kitchen-boiling.png",
                          "kitchen-upgrade.png", "kitchen-book.png", "kitchen-book-signed-in.png",
                          "kitchen-later.png", "kitchen-done-fi.png", "kitchen-upgrade-fi.png"})
        EXPECT_TRUE(std::filesystem::exists(out / f)) << f;
}

}  // namespace
}  // namespace Vesk::testing
