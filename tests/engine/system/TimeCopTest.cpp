/*
 * Exercises a tree of named timers: Start and Stop pairs add samples to a node, GetTime gives
 * their mean, and GetResults prints the tree with each child's share of its parent. Most tests
 * move a clock by hand, so durations are exact. Later tests cover the run-wide instance, which is
 * shared state and is cleared again, and the per-frame report, which logs and resets after enough
 * samples.
 */
#include <gtest/gtest.h>

#include "engine/system/TimeCop.h"

namespace Vesk {
namespace {

// A clock the test moves by hand.
struct ManualClock {
    // The clock function captures `this`, so the ManualClock has to outlive the TimeCop and stay
    // in place. The tests declare it first, which destroys it last.
    double now = 0;
    TimeCop::Clock Fn() {
        return [this] { return now; };
    }
};

TEST(TimeCop, MeanOfClosedSamples) {
    ManualClock clock;
    TimeCop cop(clock.Fn());
    EXPECT_FALSE(cop.GetTime());
    cop.Start();
    EXPECT_FALSE(cop.GetTime());  // only an open sample
    clock.now = 1;
    cop.Stop();
    // The second sample opens at 1 and is closed at 4, so it lasts 3 s. With the first one of 1 s
    // the mean is (1 + 3) / 2 = 2.
    cop.Start();
    cop.Stop(4.0);  // an explicit stop time
    ASSERT_TRUE(cop.GetTime());
    EXPECT_DOUBLE_EQ(*cop.GetTime(), 2.0);
    cop.Stop(10.0);  // nothing open: no change
    EXPECT_DOUBLE_EQ(*cop.GetTime(), 2.0);
    EXPECT_EQ(cop.SampleCount(), 2u);
}

TEST(TimeCop, ChildrenAndResults) {
    ManualClock clock;
    TimeCop cop(clock.Fn());
    cop.Start();
    // Starting by name returns the child, so deeper levels are started and stopped through that
    // reference.
    TimeCop& update = cop.Start("Update");
    update.Start("manager_Update");
    clock.now = 0.5;
    update.Stop("manager_Update");
    update.Start("coroutines");  // left open: shows its name only
    clock.now = 2;
    cop.Stop("Update");
    cop.Stop();
    cop.Stop("missing");  // no such child: nothing happens

    EXPECT_DOUBLE_EQ(*cop.GetTime("Update"), 2.0);
    EXPECT_FALSE(cop.GetTime("missing"));
    // Children are listed by name, not in the order they were started. Shares refer to the direct
    // parent: 0.5 of Update's 2 s is 25 %.
    EXPECT_EQ(cop.GetResults(),
              "TimeCop:                   2.000000\n"
              "    Update:                    2.000000 (100.0 %)\n"
              "        coroutines: \n"
              "        manager_Update:            0.500000 (25.0 %)\n");
    // Names of 25 characters and more get no padding.
    TimeCop named(clock.Fn());
    named.Start();
    named.Stop();
    // The argument replaces the root's label. The clock did not move between start and stop, so
    // the sample is zero.
    EXPECT_EQ(named.GetResults("a_name_that_is_long_enough"), "a_name_that_is_long_enough: 0.000000\n");
}

TEST(TimeCop, ResetKeepsChildrenUnlessRecursive) {
    ManualClock clock;
    TimeCop cop(clock.Fn());
    cop.Start();
    cop.Start("Update");
    clock.now = 1;
    cop.Stop("Update");
    cop.Stop();
    // A plain reset drops only the root's own samples.
    cop.Reset();
    EXPECT_FALSE(cop.GetTime());
    EXPECT_TRUE(cop.GetTime("Update"));
    cop.Reset(true);
    EXPECT_FALSE(cop.GetTime("Update"));
    // The recursive reset empties the child but keeps its node in the tree.
    ASSERT_NE(cop.Child("Update"), nullptr);
    EXPECT_EQ(cop.Child("Update")->SampleCount(), 0u);
}

TEST(TimeCop, ParentWithoutTimeGivesNoShare) {
    ManualClock clock;
    TimeCop cop(clock.Fn());
    cop.Start();
    cop.Start("child");
    cop.Stop("child");
    cop.Stop();  // both took 0 s
    // A parent time of zero would make the share 0 / 0, so no percentage is printed.
    EXPECT_EQ(cop.GetResults("T"),
              "T:                         0.000000\n    child:                     0.000000\n");
}

TEST(TimeCop, RunWideInstance) {
    SetTimeCop(nullptr);
    EXPECT_EQ(GetTimeCop(), nullptr);
    // Uses the default clock, so only the presence of a time is checked, not its value.
    SetTimeCop(std::make_unique<TimeCop>());
    ASSERT_NE(GetTimeCop(), nullptr);
    GetTimeCop()->Start("Load");
    GetTimeCop()->Stop("Load");
    EXPECT_TRUE(GetTimeCop()->GetTime("Load"));
    SetTimeCop(nullptr);
}

}  // namespace
}  // namespace Vesk

#include "support/TestSupport.h"

namespace Vesk {
namespace {

TEST(TimeCop, FrameReportAfterEnoughSamples) {
    double now = 0;
    TimeCop root([&] { return now; });
    testing::LogCapture log;
    auto frame = [&] {
        // Each frame gives coroutines 0.01 s and Update 0.02 s, hence the 50 % share below. The
        // inner timer is stopped before the outer one.
        root.Start("Update").Start("coroutines");
        now += 0.01;
        root.Child("Update")->Stop("coroutines");
        now += 0.01;
        root.Stop("Update");
    };
    for (int i = 0; i < 2; ++i) frame();
    // Two samples are fewer than the three asked for, so nothing is logged and the samples stay
    // for the next call.
    EXPECT_FALSE(ReportUpdateTimer(root, 25, 3));
    EXPECT_TRUE(log.Lines().empty());
    frame();
    EXPECT_TRUE(ReportUpdateTimer(root, 25, 3));
    ASSERT_EQ(log.Lines().size(), 5u);
    // The delta is passed in milliseconds and logged in seconds: 25 becomes 0.025.
    EXPECT_EQ(log.Lines()[0], "Delta: 0.025");
    EXPECT_EQ(log.Lines()[1], "");
    // rfind with position 0 tests for a prefix, which leaves padding and the summed floating-point
    // times out of the comparison.
    EXPECT_EQ(log.Lines()[2].rfind("Update: ", 0), 0u);
    EXPECT_EQ(log.Lines()[3].rfind("    coroutines: ", 0), 0u);
    EXPECT_NE(log.Lines()[3].find("(50.0 %)"), std::string::npos);
    EXPECT_EQ(log.Lines()[4], "");
    // Reset with its children: the count starts over.
    EXPECT_EQ(root.Child("Update")->SampleCount(), 0u);
    EXPECT_FALSE(root.GetTime("Update"));
    EXPECT_FALSE(root.Child("Update")->GetTime("coroutines"));
    EXPECT_FALSE(ReportUpdateTimer(root, 25, 3));
    // A root without an "Update" child has nothing to report.
    TimeCop empty;
    EXPECT_FALSE(ReportUpdateTimer(empty, 25));
}

}  // namespace
}  // namespace Vesk
