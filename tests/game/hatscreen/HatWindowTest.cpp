#include <filesystem>
#include <string>

#include "WindowRunSupport.h"

namespace Vesk::testing {
namespace {

// The hat in the desktop game's window: opened from the hub, a jam roll (the first roll's
// character, whose pop-up leads to the character panel), the hat opened again and a rewarded
// video watched for an emerald, after which the count-down stands in the video button's place.
// Pictures of each step go to the test output.
TEST(HatWindow, ARollAndAVideoInTheWindow) {
    const std::filesystem::path out = TestOutputDir();
    TempDir home;
    WriteWindowSave(home, {.jam = 12, .emerald = 2, .ingredients = 0, .language = "en"});
    const char* const pictures[] = {"hat-open.png", "hat-rolling.png", "hat-prize.png", "hat-video.png",
                                    "hat-count-down.png"};
    KeyScript keys((home.Path() / "hat.keys").string());
    keys.ToHub();
    keys.Tap(600, 0.8, 0.08);  // the foreground's hat button
    keys.Shot(640, out / pictures[0]);
    keys.Tap(660, 0.84, 0.66);  // "jam"
    keys.Shot(675, out / pictures[1]);
    keys.Shot(780, out / pictures[2]);
    keys.Tap(800, 0.5, 0.5);    // the new character: to the character panel
    keys.Tap(900, 0.8, 0.08);   // the hat again
    keys.Tap(960, 0.84, 0.32);  // "video"
    keys.Shot(1060, out / pictures[3]);
    keys.Shot(1300, out / pictures[4]);
    const long long start = 1800000000;
    ProgramRun run = RunWindow(home, keys.Close(), 1310, start);
    ASSERT_EQ(run.status, 0) << run.output;
    if (run.HasLine("No screenshot: the renderer cannot read frames back")) GTEST_SKIP() << "no GL here";

    EXPECT_TRUE(run.HasLine("Network time fixed by FENNOK_NETWORK_TIME at 1800000000")) << run.output;
    EXPECT_TRUE(run.HasLine("Foreground: open hat"));
    EXPECT_TRUE(run.HasLine("Rolled times: 1")) << run.output;
    EXPECT_FALSE(run.HasLine("Rolled times: 2"));
    for (const char* f : pictures) EXPECT_TRUE(std::filesystem::exists(out / f)) << f;

    TablePtr data = ReadWindowSave(home);
    ASSERT_TRUE(data);
    TablePtr player = data->GetTable("player");
    EXPECT_EQ(player->GetNumber("jam"), 7);
    EXPECT_EQ(player->GetNumber("emerald"), 3) << "one emerald for the video";
    EXPECT_TRUE(player->GetTable("tutorials")->GetBool("firstRoll"));
    EXPECT_EQ(player->GetTable("hat")->GetNumber("goodRoll"), 1) << "the first roll's character";
    EXPECT_EQ(player->GetTable("hat")->GetNumber("dailyRolled"), 1);
    const double videoAt = player->GetTable("hat")->GetNumber("startTime");
    EXPECT_GT(videoAt, start);
    EXPECT_LT(videoAt, start + 600) << "the run's own clock carried the fixed time on";
    EXPECT_EQ(player->GetTable("hat")->GetNumber("targetTime"), videoAt + 1200);
    // The window opened at the press, a little before the reward.
    const double pressedAt = player->GetTable("hat")->GetNumber("pressedTime") - 43140;
    EXPECT_GE(pressedAt, start);
    EXPECT_LE(pressedAt, videoAt);
}

}  // namespace
}  // namespace Vesk::testing
