#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "TestSupport.h"
#include "engine/system/Director.h"
#include "engine/system/FrameStats.h"

namespace Vesk {
namespace {

TEST(FrameStats, FiguresAreMeansOverHalfASecondOfFrameTime) {
    FrameStats stats;
    // 40 ms frames with 10 ms of work: the 13th frame completes the first half second (520 ms).
    for (int i = 1; i <= 12; ++i) EXPECT_FALSE(stats.AddFrame(0.040, 0.010, 5, 200)) << i;
    EXPECT_EQ(stats.GetFramesPerSecond(), 0);  // nothing shown before the first interval is complete
    EXPECT_TRUE(stats.AddFrame(0.040, 0.010, 7, 300));
    EXPECT_NEAR(stats.GetFramesPerSecond(), 13 / 0.52, 1e-9);
    EXPECT_NEAR(stats.GetSecondsPerFrame(), 0.010, 1e-12);
    EXPECT_EQ(stats.GetDrawCalls(), 7);  // the last frame's drawing
    EXPECT_EQ(stats.GetQuads(), 300);
    EXPECT_EQ(stats.GetText(), "Quads: 300 Draws: 7\nSPF: 0.010\nFPS: 25.0");

    // The next interval starts afresh: slower frames with more work show at once after it.
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(stats.AddFrame(0.100, 0.050, 1, 10));
    EXPECT_TRUE(stats.AddFrame(0.100, 0.070, 1, 10));
    EXPECT_NEAR(stats.GetFramesPerSecond(), 10.0, 1e-9);
    EXPECT_NEAR(stats.GetSecondsPerFrame(), 0.054, 1e-12);
    EXPECT_EQ(stats.GetTotalFrames(), 18);
    EXPECT_EQ(stats.GetText(), "Quads: 10 Draws: 1\nSPF: 0.054\nFPS: 10.0");
}

TEST(FrameStats, NonsenseTimesCountAsZero) {
    FrameStats stats;
    stats.AddFrame(-1, std::nan(""), 0, 0);
    EXPECT_TRUE(stats.AddFrame(0.5, 0.25, 0, 0));
    EXPECT_NEAR(stats.GetFramesPerSecond(), 4.0, 1e-9);  // two frames in half a second
    EXPECT_NEAR(stats.GetSecondsPerFrame(), 0.125, 1e-12);
}

class DirectorStatsTest : public ::testing::Test {
protected:
    void SetUp() override { Director::Get().Reset(); }
    void TearDown() override { Director::Get().Reset(); }
};

TEST_F(DirectorStatsTest, CountsEveryFrameOfTheScriptedClockWhileOn) {
    Director& d = Director::Get();
    d.SetClock(std::make_unique<platform::FixedFrameClock>(0.025));
    int frame = 0;
    d.SetRenderStatsSource([&frame] { return platform::RenderStats{frame, 10 * frame}; });
    d.OnDraw([&frame] { ++frame; });
    for (int i = 0; i < 5; ++i) d.RunFrame();
    EXPECT_EQ(d.GetFrameStats().GetTotalFrames(), 0);  // off by default

    d.SetDisplayStats(true);
    EXPECT_TRUE(d.IsDisplayingStats());
    for (int i = 0; i < 20; ++i) d.RunFrame();  // 20 frames of 25 ms: one half second
    const FrameStats& stats = d.GetFrameStats();
    EXPECT_EQ(stats.GetTotalFrames(), 20);
    EXPECT_NEAR(stats.GetFramesPerSecond(), 40.0, 1e-9);
    EXPECT_EQ(stats.GetDrawCalls(), 25);  // what the renderer reported after the frame's drawing
    EXPECT_EQ(stats.GetQuads(), 250);
    EXPECT_GE(stats.GetSecondsPerFrame(), 0);
    EXPECT_LT(stats.GetSecondsPerFrame(), 0.025);

    d.SetDisplayStats(false);
    d.RunFrame();
    EXPECT_EQ(d.GetFrameStats().GetTotalFrames(), 20);
    d.SetDisplayStats(true);  // switching on again starts from nothing
    EXPECT_EQ(d.GetFrameStats().GetTotalFrames(), 0);
}

}  // namespace
}  // namespace Vesk
