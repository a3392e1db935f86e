/*
 * Tests what happens when a runner falls below the track: choosing the point to return to, and the
 * timed label sequence that puts the runner there. A fake runner supplies the take-off point and
 * the recorded frames, and notes each stop and placement. The first test checks the choice alone
 * with a table of cases; the second steps the whole task to its end, counting frames and checking
 * the label, the placement, the achievement and the analytics event.
 */
#include <vector>

#include "ResultsTestSupport.h"
#include "support/RecordingAchievementManager.h"
#include "game/race/FallOutRespawn.h"
#include "platform/analytics/Analytics.h"

namespace Vesk::testing {
namespace {

// A runner with a recording of frames (x, y times a, t) and a take-off point.
class FallingRunner : public FallOutRunner {
public:
    std::optional<RewindPoint> takeOff;
    std::vector<RewindPoint> frames;
    bool saveToFile = true;
    int stops = 0;
    std::optional<std::pair<double, double>> placed;

    std::optional<RewindPoint> GetPointBeforeOnAir() const override { return takeOff; }
    // Works from the newest frame backwards, discarding those later than t, and also removes the
    // one it returns. With frames up to 10000 and t = 7000, it drops 10000, 9000 and 7500, returns
    // 7000 and leaves 5000 and 6500. Nothing early enough means an emptied recording and no point.
    std::optional<RewindPoint> PopSavedRunBackToTime(double t) override {
        while (!frames.empty()) {
            RewindPoint last = frames.back();
            frames.pop_back();
            if (last.t <= t) return last;
        }
        return std::nullopt;
    }
    void SetSaveRunToFile(bool on) override { saveToFile = on; }
    void StopBody() override { ++stops; }
    void PlaceAt(double x, double y) override { placed = {x, y}; }
};

class FallOutRespawnTest : public ResultsTest {};

// Recorded points are divided by the aspect coefficient, the take-off point is not. The frame at
// 7000 ms holds x = 5.25 and y = 0.15, which over 0.75 gives 7.0 and 0.2. Up to and including 3000
// ms the recording is left alone, so framesLeft equals the number put in.
TEST_F(FallOutRespawnTest, RespawnPointRewindsThreeSeconds) {
    struct Case {
        const char* name;
        double a;
        RewindPoint takeOff;
        std::vector<double> frameTimes;  // frames at x = t / 1000 * a, y = 0.2 * a
        double x, y;
        std::size_t framesLeft;
    } cases[] = {
        {"early fall: the take-off point itself", 0.75, {1.5, 0.3, 2000}, {0, 1000, 2000}, 1.5, 0.3, 3},
        {"jump at 10 s: back to the newest frame at or before 7 s",
         0.75,
         {9.0, 0.4, 10000},
         {5000, 6500, 7000, 7500, 9000, 10000},
         7.0,
         0.2,
         2},
        {"between frames", 1, {9.0, 0.4, 10000}, {5000, 6900, 7100}, 6.9, 0.2, 1},
        {"recording emptied: the take-off point", 1, {9.0, 0.4, 10000}, {8000, 9000}, 9.0, 0.4, 0},
        {"exactly 3 s: the take-off point", 1, {2.0, 0.5, 3000}, {0, 1000}, 2.0, 0.5, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FallingRunner runner;
        runner.takeOff = c.takeOff;
        for (double t : c.frameTimes) runner.frames.push_back({t / 1000 * c.a, 0.2 * c.a, t});
        auto point = FallOutRespawn::RespawnPoint(runner, c.a);
        ASSERT_TRUE(point);
        EXPECT_NEAR(point->x, c.x, 1e-9);
        EXPECT_NEAR(point->y, c.y, 1e-9);
        EXPECT_EQ(runner.frames.size(), c.framesLeft);
    }
}

TEST_F(FallOutRespawnTest, WholeSequenceOnceAtATime) {
    auto recorder = std::make_shared<platform::AnalyticsRecorder>();
    // The recorder is installed globally, so it has to be in place before the sequence reports and
    // taken out at the end.
    platform::SetAnalytics(recorder);
    auto label = Label::Create();
    label->SetVisible(false);
    Vesk::testing::RecordingAchievementManager achievements;
    FallOutParams p;
    p.label = label;
    p.achievements = &achievements;
    p.areaUid = "Beach";
    p.trackUid = "Track1";
    p.aspectCoefficient = 0.75;
    FallOutRespawn fallOut(p);
    auto runner = std::make_shared<FallingRunner>();
    // A take-off at 2 s is under the three-second limit, so the point is used as it is and the
    // empty recording does not matter.
    runner->takeOff = RewindPoint{1.0, 0.25, 2000};
    TaskTable tasks;
    EXPECT_TRUE(fallOut.ShowGameBreakerLabel(tasks, runner));
    EXPECT_FALSE(runner->saveToFile);
    EXPECT_TRUE(label->IsVisible());
    EXPECT_DOUBLE_EQ(label->GetScale(), 5);
    double maxOpacity = 0;
    int frames = 0;
    // The cap of 1000 frames is far above the 290 expected, so a task that never ends fails the
    // count instead of hanging.
    while (tasks.Has(FallOutRespawn::kTaskName) && frames < 1000) {
        tasks.ResumeAll();
        ++frames;
        maxOpacity = std::max(maxOpacity, label->GetOpacity());
        // A second fall-out while the first runs does nothing.
        if (tasks.Has(FallOutRespawn::kTaskName)) {
            EXPECT_FALSE(fallOut.ShowGameBreakerLabel(tasks, runner));
        }
    }
    // 350, 350 and 350 ms take 18 frames of 20 ms each (360 ms), 4700 ms 235 frames, then the end.
    EXPECT_EQ(frames, 18 + 18 + 18 + 235 + 1);
    // Each 350 ms stage is left at 360 ms, so this catches a fade carried past full opacity by the
    // extra 10 ms.
    EXPECT_LE(maxOpacity, 255);
    ASSERT_TRUE(runner->placed);
    EXPECT_NEAR(runner->placed->first, 1.0, 1e-12);
    // The runner is set down above the return point by 3 over the aspect coefficient: 0.25 + 4 =
    // 4.25.
    EXPECT_NEAR(runner->placed->second, 0.25 + 3 / 0.75, 1e-12);
    // The body is stopped again and again over the sequence, not just once at its start.
    EXPECT_GE(runner->stops, 35);
    EXPECT_FALSE(label->IsVisible());
    EXPECT_DOUBLE_EQ(label->GetOpacity(), 0);
    EXPECT_EQ(achievements.CountOf("break", "underground"), 1);
    auto events = recorder->RecordsOf("event");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].label, "TrackBeachTrack1");
    // Once it has ended a runner still below the track starts it again.
    EXPECT_TRUE(fallOut.ShowGameBreakerLabel(tasks, runner));
    platform::SetAnalytics(nullptr);
}

}  // namespace
}  // namespace Vesk::testing
