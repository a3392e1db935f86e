/*
 * Tests timed changes of a numeric property on a shared object: the easing curves themselves,
 * transitions that run from the current value to a target, and the rotate and scale animations
 * that go back and forth without end. An animation test puts an entry in its own TaskTable, sets
 * the frame length with SetDelta and calls ResumeAll by hand, so one call stands for one frame.
 * The delta is not an argument of ResumeAll, so it has to be set before the first resume. Target
 * logs writes to "scale", which lets a test check single frames as well as the end value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Error.h"
#include "engine/core/Frame.h"
#include "engine/tween/NodeAnimations.h"
#include "engine/tween/Transition.h"

namespace Vesk {
namespace {

// A game object with plain numeric fields that records every write.
class Target : public PropertyObject {
public:
    std::vector<double> writes;

protected:
    bool WriteProperty(const std::string& name, const Value& v) override {
        // Only "scale" is logged; the rocking test, which turns "rotation", reads the property
        // after each resume instead.
        if (name == "scale") writes.push_back(v.AsNumber());
        return PropertyObject::WriteProperty(name, v);
    }
};

std::shared_ptr<Target> MakeTarget(double scale) {
    auto t = std::make_shared<Target>();
    t->SetProperty("scale", scale);
    // Drops the write of the starting value, so that writes[0] is the first frame of the
    // animation.
    t->writes.clear();
    return t;
}

// Runs frames of a fixed length until the entry is gone; gives the number of resumes.
int RunFrames(TaskTable& tasks, const std::string& id, double delta, int limit = 10000) {
    SetDelta(delta);
    int frames = 0;
    // The limit stops the loop for an entry that never removes itself, so a broken ending shows as
    // a wrong count and not as a hang.
    while (tasks.Has(id) && frames < limit) {
        tasks.ResumeAll();
        ++frames;
    }
    return frames;
}

// Kept by hand: a curve added to the enum is covered by the end-value test only once it is listed
// here too.
const std::vector<Easing> kAllCurves{
    Easing::Linear,         Easing::EaseInQuad,     Easing::EaseOutQuad,    Easing::EaseInOutQuad,
    Easing::EaseInCubic,    Easing::EaseOutCubic,   Easing::EaseInOutCubic, Easing::EaseInQuart,
    Easing::EaseOutQuart,   Easing::EaseInOutQuart, Easing::EaseInQuint,    Easing::EaseOutQuint,
    Easing::EaseInOutQuint, Easing::EaseInSine,     Easing::EaseOutSine,    Easing::EaseInOutSine,
    Easing::EaseInExpo,     Easing::EaseOutExpo,    Easing::EaseInOutExpo,
};

TEST(Easing, CurvesAtKnownPoints) {
    struct Case {
        Easing curve;
        double t;  // of d = 100, from b = 10 by c = 20
        double value;
    };
    // Values are worked out from the formulas. EaseInOutCubic at 75 is in its second half: 75 / 50
    // - 2 = -0.5, cubed -0.125, plus 2 is 1.875, and 10 + 10 * 1.875 = 28.75.
    const std::vector<Case> cases{
        {Easing::Linear, 25, 15},
        {Easing::EaseInQuad, 50, 15},
        {Easing::EaseOutQuad, 50, 25},
        {Easing::EaseInOutQuad, 25, 12.5},
        {Easing::EaseInOutQuad, 75, 27.5},
        {Easing::EaseInCubic, 50, 12.5},
        {Easing::EaseOutCubic, 50, 27.5},
        {Easing::EaseInOutCubic, 75, 10 + 10 * (2 - 0.125)},
        {Easing::EaseInQuart, 50, 10 + 20.0 / 16},
        {Easing::EaseOutQuart, 50, 10 + 20 * (1 - 1.0 / 16)},
        {Easing::EaseInQuint, 50, 10 + 20.0 / 32},
        {Easing::EaseOutQuint, 50, 10 + 20 * (1 - 1.0 / 32)},
        {Easing::EaseInOutQuint, 25, 10 + 10.0 / 32},
        {Easing::EaseInSine, 100, 30},
        {Easing::EaseOutSine, 50, 10 + 20 * std::sin(3.14159265358979323846 / 4)},
        {Easing::EaseInOutSine, 50, 20},
        // No special cases at the ends of the Expo curves.
        {Easing::EaseInExpo, 0, 10 + 20 * std::pow(2.0, -10)},
        {Easing::EaseOutExpo, 100, 10 + 20 * (1 - std::pow(2.0, -10))},
        {Easing::EaseInOutExpo, 50, 20},
        // Not clamped past the duration.
        {Easing::Linear, 125, 35},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(Ease(c.curve, c.t, 10, 20, 100), c.value, 1e-9) << EasingName(c.curve) << " t=" << c.t;
}

TEST(Transition, EveryCurveEndsExactlyOnItsTargetOneFrameAfterPassingTheDuration) {
    for (Easing curve : kAllCurves) {
        TaskTable tasks;
        auto t = MakeTarget(1);
        Transition::Start(curve, tasks, "t-scale", t, "scale", 1.5, 1000);
        // Elapsed 1000 is not yet past the duration of 1000, so the curve is written once more at
        // 1025 before the target gets a frame of its own.
        int frames = RunFrames(tasks, "t-scale", 25);
        // 41 curve values (elapsed 25 to 1025), then the target.
        EXPECT_EQ(frames, 42) << EasingName(curve);
        // Stops the test here on a wrong count, because fixed positions up to 40 are read next.
        ASSERT_EQ(t->writes.size(), 42u) << EasingName(curve);
        EXPECT_NEAR(t->writes[0], Ease(curve, 25, 1, 0.5, 1000), 1e-12) << EasingName(curve);
        EXPECT_NEAR(t->writes[40], Ease(curve, 1025, 1, 0.5, 1000), 1e-12) << EasingName(curve);
        // Compared exactly: the last write must be the target itself and not a curve value.
        // EaseOutExpo, for one, is still 2^-10 of the change short at its full duration.
        EXPECT_EQ(t->writes.back(), 1.5) << EasingName(curve);
        EXPECT_EQ(t->GetProperty("scale"), Value(1.5)) << EasingName(curve);
    }
}

TEST(Transition, EntryIsGoneOnTheResumeThatWritesTheTarget) {
    TaskTable tasks;
    auto t = MakeTarget(1);
    Transition::EaseOutCubic(tasks, "grow", t, "scale", 1.5, 180);
    SetDelta(25);
    for (int frame = 1; frame <= 8; ++frame) {  // elapsed 25 .. 200: the eighth passes 180
        tasks.ResumeAll();
        EXPECT_TRUE(tasks.Has("grow")) << frame;
    }
    // The eighth frame holds the curve at 200 of 180, about 1.5007, so the target is slightly
    // overshot until the next resume.
    EXPECT_NE(t->GetProperty("scale"), Value(1.5));
    tasks.ResumeAll();
    EXPECT_FALSE(tasks.Has("grow"));
    EXPECT_EQ(t->GetProperty("scale"), Value(1.5));
}

TEST(Transition, StartsFromTheValueAtTheFirstResumeAndReplacementStopsTheFirst) {
    TaskTable tasks;
    auto t = MakeTarget(0);
    Transition::Linear(tasks, "move", t, "scale", 100, 100);
    t->SetProperty("scale", 50);  // changed before the first resume
    SetDelta(10);
    tasks.ResumeAll();
    // The start is read on the first resume: 50 + (100 - 50) * 10 / 100 = 55. Had it been read
    // when the transition was created, the value would be 10.
    EXPECT_DOUBLE_EQ(t->GetProperty("scale").AsNumber(), 55);
    tasks.ResumeAll();
    EXPECT_DOUBLE_EQ(t->GetProperty("scale").AsNumber(), 60);
    Transition::Linear(tasks, "move", t, "scale", 0, 100);  // replaces: goes back from 60
    tasks.ResumeAll();
    // Reads 60 as its start and gives 60 - 60 * 10 / 100 = 54; a first entry still running would
    // also have written on this resume.
    EXPECT_DOUBLE_EQ(t->GetProperty("scale").AsNumber(), 54);
    RunFrames(tasks, "move", 10);
    EXPECT_EQ(t->GetProperty("scale"), Value(0));
}

TEST(Transition, LongFrameWritesPastTheEndThenTheTarget) {
    TaskTable tasks;
    auto t = MakeTarget(0);
    Transition::Linear(tasks, "jump", t, "scale", 10, 100);
    SetDelta(300);
    tasks.ResumeAll();
    // Elapsed time is not cut to the duration: 10 * 300 / 100 = 30, three times the target, stays
    // visible for one frame.
    EXPECT_DOUBLE_EQ(t->GetProperty("scale").AsNumber(), 30);
    tasks.ResumeAll();
    EXPECT_EQ(t->GetProperty("scale"), Value(10));
    EXPECT_FALSE(tasks.Has("jump"));
}

TEST(Transition, NothingHappensWithoutResumesAndAGoneObjectIsLeftAlone) {
    TaskTable tasks;
    auto t = MakeTarget(3);
    Transition::Linear(tasks, "idle", t, "scale", 10, 100);
    EXPECT_TRUE(t->writes.empty());
    // Shows that the entry does not keep its object alive, even after a resume has already worked
    // on it.
    std::weak_ptr<Target> weak = t;
    SetDelta(10);
    tasks.ResumeAll();
    t.reset();
    EXPECT_TRUE(weak.expired());
    tasks.ResumeAll();  // must not touch the dead object
    EXPECT_FALSE(tasks.Has("idle"));
}

TEST(Transition, BadArgumentsRaiseAndStoreNothing) {
    struct Case {
        // Held as Value so that wrong types can reach the call and be refused at run time.
        Value id, target, duration;
        std::string message;
    };
    // Each row has a single bad argument, so the rows do not fix which check comes first.
    const std::vector<Case> cases{
        {5, 1, 100, "Parameter `transitionId` must be a string, got type: `number`"},
        {Value(), 1, 100, "Parameter `transitionId` must be a string, got type: `nil`"},
        {"a", "1", 100, "Parameter `targetValue` must be a number, got type: `string`"},
        {"a", 1, 0, "Parameter `duration` can't be zero or below it, got: `0`"},
        {"a", 1, -5, "Parameter `duration` can't be zero or below it, got: `-5`"},
    };
    for (const auto& c : cases) {
        TaskTable tasks;
        auto t = MakeTarget(0);
        try {
            Transition::Linear(tasks, c.id, t, "scale", c.target, c.duration);
            ADD_FAILURE() << "no error: " << c.message;
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        // The checks have to run before the entry is stored, or a failed call would leave one
        // behind.
        EXPECT_EQ(tasks.Size(), 0u) << c.message;
    }
}

TEST(NodeAnimations, RockingTurnsAtItsLimits) {
    TaskTable tasks;
    auto t = std::make_shared<Target>();
    // No entry id is passed below, so the name is built from this property: "flag" gives
    // "flag-rotate".
    t->SetProperty("id", "flag");
    t->SetProperty("rotation", 0);
    RotateObject(tasks, t, std::nullopt, 1.0, -1, 1, 100);  // 0.25 degrees a 25 ms frame
    ASSERT_TRUE(tasks.Has("flag-rotate"));
    SetDelta(25);
    std::vector<double> seen;
    for (int i = 0; i < 14; ++i) {
        tasks.ResumeAll();
        seen.push_back(t->GetProperty("rotation").AsNumber());
    }
    // The direction turns only after a limit has been passed. 1.0 is not beyond 1, so 1.25 is
    // still written, and the next frame steps back to 1.0.
    const std::vector<double> expected{0.25, 0.5,  0.75, 1.0,   1.25, 1.0,   0.75,
                                       0.5,  0.25, 0,    -0.25, -0.5, -0.75, -1.0};
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_NEAR(seen[i], expected[i], 1e-12) << i;
    tasks.ResumeAll();  // -1.25 passes below -1
    tasks.ResumeAll();
    EXPECT_NEAR(t->GetProperty("rotation").AsNumber(), -1.0, 1e-12);
    EXPECT_TRUE(tasks.Has("flag-rotate"));  // never ends by itself
}

TEST(NodeAnimations, PulsingGrowsFirstAndEndsWithItsObject) {
    TaskTable tasks;
    auto t = MakeTarget(1);
    t->SetProperty("id", "heart");
    ScaleObject(tasks, t, std::nullopt, 0.95, 1.05, 1000);
    SetDelta(20);  // 0.02 a frame
    std::vector<double> seen;
    for (int i = 0; i < 5; ++i) {
        tasks.ResumeAll();
        seen.push_back(t->GetProperty("scale").AsNumber());
    }
    // 1.04 is still inside the limit of 1.05, so the growth goes on to 1.06 and turns there.
    const std::vector<double> expected{1.02, 1.04, 1.06, 1.04, 1.02};
    for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_NEAR(seen[i], expected[i], 1e-12) << i;
    ASSERT_TRUE(tasks.Has("heart-scale"));
    // This was the last reference to the object; the next resume finds it gone and ends the entry.
    t.reset();
    tasks.ResumeAll();
    EXPECT_FALSE(tasks.Has("heart-scale"));
}

}  // namespace
}  // namespace Vesk
