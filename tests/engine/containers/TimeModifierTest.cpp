/*
 * Checks how the gap between real time and summed frame time becomes a speed factor. FactorForLag
 * is tested alone as a table, then the limits and their reading from a script table, and last a
 * modifier driven by a fake clock. In that last test the order counts: SetDelta and the clock must
 * be set before Update, which adds the frame, works out the lag and reports the factor.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/containers/TimeModifier.h"
#include "engine/core/Error.h"
#include "engine/core/Frame.h"

namespace Vesk {
namespace {

TEST(TimeModifier, FactorForLag) {
    const TimeModifierDef def;  // 0.9, 1.5, 0.025, -0.025
    struct Case {
        double lag;
        double factor;
    };
    // Lags are in seconds, positive when real time is ahead. Inside the tolerance the factor is 1.
    // From there it climbs by 0.05 per 0.025 s, or falls by 0.01 per 0.025 s the other way, until
    // a speed limit stops it. NaN counts as no lag.
    const Case cases[] = {
        {0, 1},
        {0.024, 1},
        {-0.024, 1},
        {0.025, 1.05},
        {0.05, 1.1},
        {0.5, 1.5},
        {-0.05, 0.98},
        {-0.5, 0.9},
        {-0.025, 0.99},
        {1e9, 1.5},
        {std::numeric_limits<double>::quiet_NaN(), 1},
    };
    for (const auto& c : cases) EXPECT_NEAR(TimeModifier::FactorForLag(c.lag, def), c.factor, 1e-12) << c.lag;

    // With no tolerance there is no ramp: even 0.001 s goes straight to a limit, while zero lag
    // still gives 1.
    TimeModifierDef zero;
    zero.toleranceUp = 0;
    zero.toleranceDown = 0;
    EXPECT_EQ(TimeModifier::FactorForLag(0, zero), 1);
    EXPECT_EQ(TimeModifier::FactorForLag(0.001, zero), 1.5);
    EXPECT_EQ(TimeModifier::FactorForLag(-0.001, zero), 0.9);
}

TEST(TimeModifier, LimitsAreChecked) {
    struct Case {
        TimeModifierDef def;
        std::string error;
    };
    auto with = [](double minS, double maxS, double up, double down) {
        return TimeModifierDef{minS, maxS, up, down};
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {with(0.009, 1.5, 0.025, -0.025), "Cannot set minimum speed to less than 0.01"},
        {with(0.9, 100.5, 0.025, -0.025), "Cannot set maximum speed to more than 100"},
        {with(0.9, 1.5, -0.1, -0.025), "Tolerance up cannot be less than 0"},
        {with(0.9, 1.5, 0.025, 0.1), "Tolerance down cannot be more than 0"},
        {with(nan, 1.5, 0.025, -0.025), "Cannot set minimum speed to less than 0.01"},
        {with(0.9, 1.5, nan, -0.025), "Tolerance up cannot be less than 0"},
    };
    for (const auto& c : cases) {
        try {
            TimeModifier m(c.def);
            ADD_FAILURE() << "accepted, expected " << c.error;
        } catch (const Error& e) {
            EXPECT_EQ(e.what(), c.error);
        }
    }
    // The bounds themselves are allowed: 0.01, 100 and tolerances of 0.
    EXPECT_NO_THROW(TimeModifier(with(0.01, 100, 0, 0)));
}

TEST(TimeModifier, ReadsParameterTable) {
    auto def = TimeModifierDef::FromTable(Table::Make(
        {{"maximumSpeed", 1.5}, {"minimumSpeed", 0.9}, {"toleranceDown", -0.025}, {"toleranceUp", 0.025}}));
    EXPECT_EQ(def.maximumSpeed, 1.5);
    EXPECT_EQ(def.minimumSpeed, 0.9);
    EXPECT_EQ(def.toleranceDown, -0.025);
    EXPECT_EQ(def.toleranceUp, 0.025);
    // Missing keys keep their defaults, and a null table gives all of them.
    auto partial = TimeModifierDef::FromTable(Table::Make({{"maximumSpeed", 2}}));
    EXPECT_EQ(partial.maximumSpeed, 2);
    EXPECT_EQ(partial.minimumSpeed, 0.9);
    EXPECT_EQ(TimeModifierDef::FromTable(nullptr).toleranceUp, 0.025);
}

TEST(TimeModifier, UpdateFollowsTheLagAndResetStartsOver) {
    double nowMs = 10000;
    std::vector<double> factors;
    TimeModifier m(
        {}, [&] { return nowMs; }, [&](double f) { factors.push_back(f); });

    // Real time runs 50 ms ahead of 100 ms of frame time.
    SetDelta(100);
    nowMs += 150;
    m.Update();
    EXPECT_NEAR(m.GameTimeSeconds(), 0.1, 1e-12);
    // One entry shows that building the modifier reported no factor.
    ASSERT_EQ(factors.size(), 1u);
    EXPECT_NEAR(factors.back(), 1.1, 1e-9);

    // Frames now run ahead of real time by 50 ms.
    SetDelta(100);
    // The clock stands still at 0.15 s while frame time reaches 0.2 s, so the lag is -0.05.
    m.Update();
    EXPECT_NEAR(factors.back(), 0.98, 1e-9);
    EXPECT_NEAR(m.TimeFactor(), 0.98, 1e-9);

    nowMs += 5000;
    // Without the reset, the 5 s jump would keep the factor at its maximum of 1.5.
    m.Reset();
    EXPECT_EQ(factors.back(), 1);
    EXPECT_EQ(m.GameTimeSeconds(), 0);
    SetDelta(20);
    nowMs += 20;
    m.Update();
    EXPECT_NEAR(factors.back(), 1, 1e-12);  // the old lag is forgotten
}

}  // namespace
}  // namespace Vesk
