#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "platform/skeleton/Animation.h"

namespace Vesk::platform {
namespace {

struct Segment {
    const char* what;
    float t0, v0, t1, v1;
    float cx1, cy1, cx2, cy2;  // control points in (time, value)
    bool tabled;               // read off the table (false: too flat somewhere, solved in full)
};

// One key to the next, with one Bezier curve between them.
CurveTimeline MakeTimeline(const Segment& s) {
    CurveTimeline timeline;
    timeline.channels = 1;
    timeline.times = {s.t0, s.t1};
    timeline.values = {s.v0, s.v1};
    timeline.curves = {CurveKind::Bezier, CurveKind::Linear};
    timeline.bezier = {s.cx1, s.cy1, s.cx2, s.cy2, 0, 0, 0, 0};
    timeline.SampleCurves();
    return timeline;
}

const Segment kSegments[] = {
    {"thirds (a straight line)", 0, 0, 0.3f, 90, 0.1f, 30, 0.2f, 60, true},
    {"ease in and out", 0, -10, 0.4f, -20, 0.1333f, -10, 0.2667f, -20, true},
    {"overshoot", 0.2f, 30, 0.6f, -30, 0.3f, 30, 0.5f, -30, true},
    {"far outside the values", 1, 0, 1.5f, 1, 1.2f, 40, 1.3f, -40, true},
    {"quick start", 0, 0, 1, 100, 0.05f, 100, 0.4f, 100, true},
    {"slow start", 0, 0, 1, 100, 0.6f, 0, 0.95f, 0, true},
    {"late key time", 2.5f, 5, 2.6f, 6, 2.52f, 7, 2.58f, 4, true},
    {"control time on the first key", 0, 0, 1, 10, 0, 10, 0.7f, 10, false},
    {"control time on the last key", 0, 0, 1, 10, 0.3f, 0, 1, 10, false},
    {"both control times in the middle", 0, 0, 1, 10, 0.5f, 0, 0.5f, 10, true},
    {"control times crossed", 0, 0, 1, 10, 0.9f, 20, 0.1f, -10, true},
};

TEST(CurveTable, TableValuesMatchTheFullSolve) {
    for (const Segment& s : kSegments) {
        SCOPED_TRACE(s.what);
        const CurveTimeline tabled = MakeTimeline(s);
        ASSERT_EQ(tabled.curveTableOf.size(), 2u);
        ASSERT_EQ(tabled.curveTableOf[0], 0);
        ASSERT_EQ(tabled.curveTables.size(), 1u);
        EXPECT_EQ(!tabled.curveTables[0].solve, s.tabled);
        // The table serves somewhere (the solve takes over only on its steep steps).
        if (s.tabled) {
            EXPECT_LT(std::popcount(tabled.curveTables[0].solveSteps), CurveTimeline::kCurveSamples);
        }
        CurveTimeline solved = tabled;
        solved.curveTables.clear();
        solved.curveTableOf.clear();
        const float spread =
            std::max({std::fabs(s.v1 - s.v0), std::fabs(s.cy1 - s.v0), std::fabs(s.cy2 - s.v0)});
        float worst = 0;
        for (int i = 0; i <= 1000; ++i) {
            const float time = s.t0 + (s.t1 - s.t0) * static_cast<float>(i) / 1000;
            float fromTable = 0, fromSolve = 0;
            tabled.Evaluate(time, &fromTable);
            solved.Evaluate(time, &fromSolve);
            worst = std::max(worst, std::fabs(fromTable - fromSolve));
        }
        // A few float steps of the values' spread, far below anything drawn.
        EXPECT_LT(worst, 2e-6f * spread + 1e-6f) << "worst difference " << worst;
    }
}

TEST(CurveTable, KeysAndEndsAreMetExactly) {
    for (const Segment& s : kSegments) {
        SCOPED_TRACE(s.what);
        const CurveTimeline timeline = MakeTimeline(s);
        float value = 0;
        timeline.Evaluate(s.t0, &value);
        EXPECT_FLOAT_EQ(value, s.v0);
        timeline.Evaluate(s.t1, &value);
        EXPECT_FLOAT_EQ(value, s.v1);
        // Past the last key the value holds.
        timeline.Evaluate(s.t1 + 10, &value);
        EXPECT_FLOAT_EQ(value, s.v1);
    }
    // Gentle eases are read off their tables alone.
    EXPECT_EQ(MakeTimeline(kSegments[0]).curveTables[0].solveSteps, 0u);
    EXPECT_EQ(MakeTimeline(kSegments[1]).curveTables[0].solveSteps, 0u);
    // A straight line whose controls lie at the thirds is the straight line.
    const CurveTimeline line = MakeTimeline(kSegments[0]);
    for (float time : {0.05f, 0.1f, 0.15f, 0.2f, 0.25f}) {
        float value = 0;
        line.Evaluate(time, &value);
        EXPECT_NEAR(value, time * 300, 1e-4f) << time;
    }
}

// The key found the frame before speeds the search up; it must never change the answer, whether
// time moves on, jumps back (a loop) or lands between keys of the same time.
TEST(CurveTable, KeyHintsNeverChangeTheValue) {
    CurveTimeline timeline;
    timeline.channels = 2;
    timeline.times = {0, 0.2f, 0.2f, 0.5f, 0.9f, 1.0f};
    timeline.values = {0, 0, 10, 1, 20, 2, 30, 3, 40, 4, 50, 5};
    timeline.curves = {CurveKind::Linear, CurveKind::Stepped, CurveKind::Bezier,
                       CurveKind::Linear, CurveKind::Bezier,  CurveKind::Linear};
    timeline.bezier.assign(timeline.times.size() * 2 * 4, 0);
    const float controls[] = {0.3f, 25, 0.4f, 28, 0.3f, 2.5f, 0.4f, 2.8f};
    std::copy(std::begin(controls), std::end(controls), timeline.bezier.begin() + 2 * 2 * 4);
    const float late[] = {0.95f, 47, 0.97f, 48, 0.93f, 4.2f, 0.99f, 4.9f};
    std::copy(std::begin(late), std::end(late), timeline.bezier.begin() + 4 * 2 * 4);
    timeline.SampleCurves();
    std::uint32_t hint = 0;
    const float times[] = {0,     0.1f, 0.2f, 0.21f, 0.3f, 0.5f, 0.55f,
                           0.95f, 1.0f, 1.2f, 0.05f, 0.2f, 0.9f, 0.45f};
    for (float time : times) {
        float withHint[2] = {}, without[2] = {};
        timeline.Evaluate(time, withHint, hint);
        timeline.Evaluate(time, without);
        EXPECT_EQ(withHint[0], without[0]) << time;
        EXPECT_EQ(withHint[1], without[1]) << time;
    }
    // Two keys at 0.2: the later one holds from there.
    float at[2] = {};
    timeline.Evaluate(0.2f, at, hint);
    EXPECT_FLOAT_EQ(at[0], 20);
    EXPECT_FLOAT_EQ(at[1], 2);
}

}  // namespace
}  // namespace Vesk::platform
