/*
 * Drives AnimationState through its tracks, fades, queue and callbacks, and compares the outcome
 * with poses or times worked out separately. The usual path is to set or queue an animation,
 * advance time with Update, then write the result into a Skeleton with Apply. Callbacks arrive
 * during SetAnimation and Update, and Recorder turns them into text lines so that both their
 * number and their order can be compared. PoseOf supplies the reference poses by applying an
 * animation directly, without tracks or fades.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "SkeletonFixtures.h"
#include "platform/skeleton/AnimationState.h"
#include "platform/skeleton/Skeleton.h"
#include "support/TestSupport.h"

namespace Vesk::platform {
namespace {

using testing::LoadRunner;
using testing::LoadTiny;

// The local pose of one animation alone at one time.
SkeletonPose PoseOf(const std::shared_ptr<SkeletonData>& data, const char* animation, float time) {
    // A new skeleton for each call keeps the reference free of anything an earlier pose left
    // behind.
    Skeleton skeleton(data);
    data->FindAnimation(animation)->Apply(skeleton.Pose(), *data, time);
    return skeleton.Pose();
}

// Takes the shorter way round the circle, so the result lies between 0 and 180. For 350 and 10 the
// remainder of 340 by 360 is -20, which gives 20 and not 340.
float AngleBetween(float a, float b) {
    return std::fabs(std::remainder(a - b, 360.0f));
}

void ExpectPoseEq(const SkeletonPose& actual, const SkeletonPose& expected, float tolerance) {
    // The loop indexes both lists by the same number, so the sizes must agree first. A failed
    // ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(actual.bones.size(), expected.bones.size());
    for (std::size_t i = 0; i < actual.bones.size(); ++i) {
        SCOPED_TRACE("bone " + std::to_string(i));
        // Rotations are compared as angles, since 359.99 and -0.01 degrees are the same pose but
        // differ as numbers.
        EXPECT_NEAR(AngleBetween(actual.bones[i].rotation, expected.bones[i].rotation), 0, tolerance);
        EXPECT_NEAR(actual.bones[i].x, expected.bones[i].x, tolerance);
        EXPECT_NEAR(actual.bones[i].y, expected.bones[i].y, tolerance);
        EXPECT_NEAR(actual.bones[i].scaleX, expected.bones[i].scaleX, tolerance);
        EXPECT_NEAR(actual.bones[i].scaleY, expected.bones[i].scaleY, tolerance);
    }
}

std::string Name(AnimationEventType type) {
    switch (type) {
        case AnimationEventType::Start:
            return "start";
        case AnimationEventType::End:
            return "end";
        case AnimationEventType::Complete:
            return "complete";
        case AnimationEventType::Event:
            return "event";
    }
    return "?";
}

// Records "<animation> <kind>[ <event name> <int>]" for every callback of a state.
struct Recorder {
    std::vector<std::string> lines;
    void Attach(AnimationState& state) {
        // The callback holds a pointer to this recorder, so the recorder must neither move nor die
        // while the state can still report. The state keeps one listener, and attaching replaces
        // the one before.
        state.SetListener([this](TrackEntry& entry, AnimationEventType type, const Event* event) {
            std::string line = entry.AnimationName() + " " + Name(type);
            // The event pointer is null for start, end and complete, so only event lines get a
            // name and a number.
            if (event) line += " " + event->name + " " + std::to_string(event->intValue);
            lines.push_back(line);
        });
    }
    // Counts whole lines only: "run event" would not match "run event step 1".
    int Count(const std::string& line) const {
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
};

TEST(AnimationState, CrossFadeLiesBetweenAndReachesTheSecondAtTheMixTime) {
    auto data = LoadRunner();
    ASSERT_TRUE(data);
    AnimationState state(data);
    // A mix time belongs to one direction, so the way back from "hop" to "run" keeps the default
    // of 0.
    state.SetMix("run", "hop", 0.3f);
    EXPECT_FLOAT_EQ(state.GetMix("run", "hop"), 0.3f);
    EXPECT_FLOAT_EQ(state.GetMix("hop", "run"), 0);
    Skeleton skeleton(data);
    state.SetAnimation(0, "run", true);
    // An entry replaced before it was updated or applied leaves nothing to fade from, so "run"
    // gets a frame first.
    state.Update(0.1f);
    state.Apply(skeleton);
    auto entry = state.SetAnimation(0, "hop", true);
    ASSERT_TRUE(entry);
    EXPECT_FLOAT_EQ(entry->MixDuration(), 0.3f);
    ASSERT_TRUE(entry->MixingFrom());

    state.Update(0.15f);  // halfway: "run" at 0.25 s, "hop" at 0.15 s
    state.Apply(skeleton);
    const SkeletonPose from = PoseOf(data, "run", 0.25f);
    const SkeletonPose to = PoseOf(data, "hop", 0.15f);
    const SkeletonPose& mixed = skeleton.Pose();
    int strictlyBetween = 0;
    for (std::size_t i = 0; i < mixed.bones.size(); ++i) {
        SCOPED_TRACE(data->Bones()[i].name);
        // At 0.15 s of a 0.3 s mix the weight is one half, so each bone must lie span / 2 from
        // both poses. Checking both distances rules out a bone that turned the right amount the
        // wrong way.
        const float span = AngleBetween(from.bones[i].rotation, to.bones[i].rotation);
        EXPECT_NEAR(AngleBetween(mixed.bones[i].rotation, from.bones[i].rotation), span / 2, 1e-3);
        EXPECT_NEAR(AngleBetween(mixed.bones[i].rotation, to.bones[i].rotation), span / 2, 1e-3);
        EXPECT_NEAR(mixed.bones[i].x, (from.bones[i].x + to.bones[i].x) / 2, 1e-3);
        EXPECT_NEAR(mixed.bones[i].y, (from.bones[i].y + to.bones[i].y) / 2, 1e-3);
        EXPECT_NEAR(mixed.bones[i].scaleX, (from.bones[i].scaleX + to.bones[i].scaleX) / 2, 1e-4);
        if (span > 1) ++strictlyBetween;
    }
    // Where both poses agree the checks above pass trivially; at least five bones must differ by
    // more than a degree for them to mean something.
    EXPECT_GE(strictlyBetween, 5);

    state.Update(0.15f);  // the mix time is reached
    state.Apply(skeleton);
    // The finished fade lets go of the old entry, and "hop" alone at 0.15 + 0.15 = 0.3 s makes the
    // pose.
    EXPECT_FALSE(entry->MixingFrom());
    ExpectPoseEq(skeleton.Pose(), PoseOf(data, "hop", 0.3f), 1e-4f);
}

TEST(AnimationState, OnceAnimationCompletesAtItsEndAndHoldsItsLastPose) {
    auto data = LoadRunner();
    ASSERT_TRUE(data);
    AnimationState state(data);
    Recorder recorder;
    recorder.Attach(state);
    Skeleton skeleton(data);
    auto entry = state.SetAnimation(0, "hop", false);  // 0.5 s, "step" at 0 and "land" at 0.45 s
    // Two steps reach 0.4 s, short of the 0.5 s end; the third goes to 0.6 s and passes it.
    state.Update(0.2f);
    state.Update(0.2f);
    EXPECT_EQ(recorder.Count("hop complete"), 0);
    EXPECT_FALSE(entry->IsComplete());
    state.Update(0.2f);
    EXPECT_EQ(recorder.Count("hop complete"), 1);
    EXPECT_TRUE(entry->IsComplete());
    // Running on past the end must neither report completion again nor remove the entry from its
    // track.
    state.Update(1.0f);
    state.Update(1.0f);
    EXPECT_EQ(recorder.Count("hop complete"), 1);
    EXPECT_EQ(state.GetCurrent(0), entry);
    state.Apply(skeleton);
    // Updates add up to 2.6 s by now, but the animation's own time stops at its duration.
    EXPECT_FLOAT_EQ(entry->AnimationTime(), 0.5f);
    ExpectPoseEq(skeleton.Pose(), PoseOf(data, "hop", 0.5f), 1e-5f);
    // "land" at 0.45 s and the end at 0.5 s fall into the same update, and the event has to come
    // before the completion.
    EXPECT_EQ(recorder.lines, (std::vector<std::string>{"hop start", "hop event step 3", "hop event land 0",
                                                        "hop complete"}));
}

TEST(AnimationState, LoopingAnimationCompletesEveryLoop) {
    auto data = LoadRunner();
    ASSERT_TRUE(data);
    AnimationState state(data);
    Recorder recorder;
    recorder.Attach(state);
    auto entry = state.SetAnimation(0, "run", true);
    for (int i = 0; i < 10; ++i) state.Update(0.3f);  // 3 s: three ends of 0.8 s loops
    EXPECT_EQ(recorder.Count("run complete"), 3);
    // Two steps a loop, at 0.2 and 0.6 s: 0.2, 0.6, 1.0, 1.4, 1.8, 2.2, 2.6 s.
    EXPECT_EQ(recorder.Count("run event step 1"), 4);
    // The number tells the two steps of a loop apart: 1 belongs to 0.2, 1.0, 1.8 and 2.6 s, 2
    // belongs to 0.6, 1.4 and 2.2 s.
    EXPECT_EQ(recorder.Count("run event step 2"), 3);
    EXPECT_NEAR(entry->AnimationTime(), 3.0f - 2.4f, 1e-4);
}

TEST(AnimationState, TimeScaleStretchesAndSqueezesTheTimeline) {
    auto data = LoadRunner();
    ASSERT_TRUE(data);
    struct Case {
        float stateScale, entryScale, step;
    };
    // Every case plays 0.2 s of "run-linear".
    for (const Case c : {Case{0.5f, 1, 0.4f}, Case{2, 1, 0.1f}, Case{0.5f, 2, 0.2f}, Case{1, 0.5f, 0.4f}}) {
        SCOPED_TRACE(std::to_string(c.stateScale) + " x " + std::to_string(c.entryScale));
        AnimationState state(data);
        state.SetTimeScale(c.stateScale);
        auto entry = state.SetAnimation(0, "run-linear", false);
        entry->SetTimeScale(c.entryScale);
        state.Update(c.step);
        EXPECT_NEAR(entry->TrackTime(), 0.2f, 1e-6);
        Skeleton skeleton(data);
        state.Apply(skeleton);
        // Apply writes the local pose only, so the world transforms must be brought up to date
        // before World is read.
        skeleton.UpdateWorldTransform();
        EXPECT_NEAR(skeleton.World(data->FindBone("hip")).y, 44, 1e-3);  // the hand-worked value
        EXPECT_NEAR(skeleton.World(data->FindBone("head")).x, 11.8704f, 1e-3);
    }
    // At half speed the 0.5 s animation ends after 1 s of frames, not before.
    AnimationState slow(data);
    Recorder recorder;
    recorder.Attach(slow);
    slow.SetTimeScale(0.5f);
    slow.SetAnimation(0, "hop", false);
    // Nine frames make 0.9 x 0.5 = 0.45 s of animation; the 0.2 s frame after them adds 0.1 s and
    // crosses the end at 0.5 s.
    for (int i = 0; i < 9; ++i) slow.Update(0.1f);
    EXPECT_EQ(recorder.Count("hop complete"), 0);
    slow.Update(0.2f);
    EXPECT_EQ(recorder.Count("hop complete"), 1);
}

TEST(AnimationState, QueuedAnimationFollowsTheOnceAnimation) {
    auto data = LoadRunner();
    ASSERT_TRUE(data);
    // Without a mix: the loop starts where the once-animation ends, with the rest of the frame.
    {
        AnimationState state(data);
        Recorder recorder;
        recorder.Attach(state);
        auto bounce = state.SetAnimation(0, "hop", false);
        auto idle = state.AddAnimation(0, "run-linear", true, 0);
        ASSERT_TRUE(idle);
        // A delay of 0 asks for the start to be derived: the previous duration less the mix time,
        // here 0.5 - 0 s.
        EXPECT_FLOAT_EQ(idle->Delay(), 0.5f);
        EXPECT_EQ(bounce->Next(), idle);
        state.Update(0.3f);
        EXPECT_EQ(state.GetCurrent(0), bounce);
        state.Update(0.3f);
        EXPECT_EQ(state.GetCurrent(0), idle);
        // Updates total 0.6 s and the switch falls at 0.5 s, so the new entry has already played
        // the remaining 0.1 s.
        EXPECT_NEAR(idle->TrackTime(), 0.1f, 1e-5);
        EXPECT_FALSE(idle->MixingFrom());
        EXPECT_EQ(recorder.lines,
                  (std::vector<std::string>{"hop start", "hop event step 3", "hop event land 0",
                                            "hop complete", "hop end", "run-linear start"}));
    }
    // With a mix: it starts the mix time before the end and fades in.
    {
        AnimationState state(data);
        state.SetMix("hop", "run-linear", 0.2f);
        state.SetAnimation(0, "hop", false);
        auto idle = state.AddAnimation(0, "run-linear", true, 0);
        // 0.5 s of "hop" less the 0.2 s mix. After the 0.4 s update below, the fade is therefore
        // 0.1 s old.
        EXPECT_FLOAT_EQ(idle->Delay(), 0.3f);
        state.Update(0.4f);
        EXPECT_EQ(state.GetCurrent(0), idle);
        ASSERT_TRUE(idle->MixingFrom());
        EXPECT_NEAR(idle->MixTime(), 0.1f, 1e-5);
    }
    // A positive delay counts seconds of the previous entry; a looping one ends at its next loop end.
    {
        AnimationState state(data);
        auto loop = state.SetAnimation(0, "run", true);
        state.Update(1.0f);
        auto later = state.AddAnimation(0, "hop", false, 0);
        // The loop stands at 1.0 s, inside its second round of 0.8 s, so the next end is at 1.6 s
        // and not at 0.8 s.
        EXPECT_NEAR(later->Delay(), 2 * 0.8f, 1e-5);
        // Starts the track over: the queued "hop" goes with the old entry, and the next delay
        // counts from this new "run".
        state.SetAnimation(0, "run", true);
        auto soon = state.AddAnimation(0, "run-linear", true, 0.3f);
        // 0.25 s is still short of the 0.3 s delay; the next update reaches 0.35 s and hands the
        // extra 0.05 s to the new entry.
        state.Update(0.25f);
        EXPECT_NE(state.GetCurrent(0), soon);
        state.Update(0.1f);
        EXPECT_EQ(state.GetCurrent(0), soon);
        EXPECT_NEAR(soon->TrackTime(), 0.05f, 1e-5);
    }
}

TEST(AnimationState, DelayedEntryOnAnEmptyTrackWaitsBeforeItShows) {
    auto data = LoadTiny();
    ASSERT_TRUE(data);
    AnimationState state(data);
    // With no previous entry to count from, the delay runs from now on the empty track.
    auto entry = state.AddAnimation(0, "lift", false, 0.5f);
    Skeleton skeleton(data);
    const int arm = data->FindBone("arm");
    state.Update(0.4f);
    state.Apply(skeleton);
    EXPECT_FLOAT_EQ(skeleton.Pose().bones[static_cast<std::size_t>(arm)].y, 0);
    // 0.4 + 0.2 s less the 0.5 s delay leaves 0.1 s of "lift", which raises the arm by 1.
    state.Update(0.2f);
    state.Apply(skeleton);
    EXPECT_NEAR(entry->TrackTime(), 0.1f, 1e-5);
    EXPECT_NEAR(skeleton.Pose().bones[static_cast<std::size_t>(arm)].y, 1, 1e-4);
}

TEST(AnimationState, EventsAreReportedOnceAsTheirKeysPass) {
    auto data = LoadTiny();
    ASSERT_TRUE(data);
    AnimationState state(data);
    Recorder recorder;
    recorder.Attach(state);
    std::vector<std::string> order;
    auto entry = state.SetAnimation(0, "wave", true);  // 2 s, events at 0 (int 3) and 1.5 (int 7)
    // Attached after SetAnimation has already reported the start, so no "start" shows up in the
    // order below. The entry's own listener is called before the state's.
    entry->SetListener(
        [&](TrackEntry&, AnimationEventType type, const Event*) { order.push_back("entry " + Name(type)); });
    state.SetListener(
        [&](TrackEntry&, AnimationEventType type, const Event*) { order.push_back("state " + Name(type)); });
    // A key at exactly 0 counts as passed by the first update.
    state.Update(0.1f);
    EXPECT_EQ(order, (std::vector<std::string>{"entry event", "state event"}));
    recorder.lines.clear();
    recorder.Attach(state);
    // The three updates reach 1.6, 1.8 and 2.1 s. The first crosses the key at 1.5 s, the second
    // crosses nothing, and the third crosses the loop end and then the key at 0 of the next round.
    state.Update(1.5f);
    state.Update(0.2f);
    state.Update(0.3f);  // 2.1 s: past the loop end
    EXPECT_EQ(recorder.lines,
              (std::vector<std::string>{"wave event step 7", "wave complete", "wave event step 3"}));
}

TEST(AnimationState, ListenerMaySetAnimationsWhileReported) {
    auto data = LoadTiny();
    ASSERT_TRUE(data);
    AnimationState state(data);
    std::vector<std::string> lines;
    state.SetListener([&](TrackEntry& entry, AnimationEventType type, const Event*) {
        lines.push_back(entry.AnimationName() + " " + Name(type));
        // A looping animation completes too, so without the name check "wave" would be set again
        // at each of its loop ends.
        if (type == AnimationEventType::Complete && entry.AnimationName() == "lift")
            state.SetAnimation(0, "wave", true);
    });
    state.SetAnimation(0, "lift", false);
    state.Update(1.5f);
    // The change made inside the callback is reported after the completion that caused it: first
    // the old entry's end, then the new one's start.
    EXPECT_EQ(lines, (std::vector<std::string>{"lift start", "lift complete", "lift end", "wave start"}));
    EXPECT_EQ(state.GetCurrent(0)->AnimationName(), "wave");
}

TEST(AnimationState, HigherTracksGoOverLowerOnes) {
    auto data = LoadTiny();
    ASSERT_TRUE(data);
    AnimationState state(data);
    Skeleton skeleton(data);
    const std::size_t arm = static_cast<std::size_t>(data->FindBone("arm"));
    state.SetAnimation(0, "wave", true);
    auto lift = state.SetAnimation(1, "lift", false);
    // At 0.5 s "wave" has turned the arm and "lift" has moved it. They touch different values, so
    // the upper track leaves the rotation from below alone.
    state.Update(0.5f);
    state.Apply(skeleton);
    EXPECT_NEAR(skeleton.Pose().bones[arm].rotation, 45, 1e-4);  // from track 0
    EXPECT_NEAR(skeleton.Pose().bones[arm].y, 5, 1e-4);          // from track 1
    // Half alpha puts y midway between the 0 left by the lower track and the 5 of "lift". Time
    // does not advance, so the second Apply must also not build on the first.
    lift->SetAlpha(0.5f);
    state.Apply(skeleton);
    EXPECT_NEAR(skeleton.Pose().bones[arm].y, 2.5f, 1e-4);
    // Values no track sets any more return to the setup pose at the next Apply.
    state.ClearTrack(1);
    state.Apply(skeleton);
    EXPECT_NEAR(skeleton.Pose().bones[arm].y, 0, 1e-6);
    EXPECT_NEAR(skeleton.Pose().bones[arm].rotation, 45, 1e-4);
    state.ClearTracks();
    state.Apply(skeleton);
    EXPECT_NEAR(skeleton.Pose().bones[arm].rotation, 0, 1e-6);
}

TEST(AnimationState, UnknownAnimationsAndTracksAreRefusedWithALine) {
    auto data = LoadTiny();
    ASSERT_TRUE(data);
    AnimationState state(data);
    Vesk::testing::LogCapture log;
    EXPECT_FALSE(state.SetAnimation(0, "trip", false));
    EXPECT_FALSE(state.AddAnimation(0, "trip", false, 0));
    // Valid tracks run from 0 to kMaxTracks - 1, so the limit itself is refused and the one below
    // it is accepted.
    EXPECT_FALSE(state.SetAnimation(AnimationState::kMaxTracks, "wave", false));
    EXPECT_FALSE(state.SetAnimation(-1, "wave", false));
    EXPECT_TRUE(state.SetAnimation(AnimationState::kMaxTracks - 1, "wave", false));
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               "SKELETON: animation not found: trip", "SKELETON: animation not found: trip",
                               "SKELETON: no animation track 16", "SKELETON: no animation track -1"}));
    // Bad scales are ignored and the old one stays. The NaN step below is dropped too; added to
    // the track time, it would make every later time NaN.
    state.SetTimeScale(NAN);
    state.SetTimeScale(-1);
    EXPECT_FLOAT_EQ(state.TimeScale(), 1);
    state.Update(NAN);
    EXPECT_FLOAT_EQ(state.GetCurrent(AnimationState::kMaxTracks - 1)->TrackTime(), 0);
}

TEST(AnimationState, AttachmentsOfTheOldAnimationStayUntilTheFadeEnds) {
    auto data = LoadTiny();
    ASSERT_TRUE(data);
    AnimationState state(data);
    state.SetMix("wave", "lift", 1);
    Skeleton skeleton(data);
    const int glow = data->FindSlot("glow");
    state.SetAnimation(0, "wave", false);
    state.Update(1.2f);  // "wave" hid the glow at 1 s
    state.Apply(skeleton);
    EXPECT_FALSE(skeleton.SlotAttachment(glow));
    state.SetAnimation(0, "lift", false);
    // Halfway through the 1 s mix. Attachments and draw order cannot be blended, so they keep the
    // old animation's state until the fade is over.
    state.Update(0.5f);
    state.Apply(skeleton);
    EXPECT_FALSE(skeleton.SlotAttachment(glow));
    EXPECT_EQ(skeleton.Pose().drawOrder, (std::vector<int>{glow, data->FindSlot("body")}));
    state.Update(0.5f);
    state.Apply(skeleton);
    ASSERT_TRUE(skeleton.SlotAttachment(glow));  // back to the setup pose's attachment
    EXPECT_EQ(skeleton.SlotAttachment(glow)->name, "spark");
    EXPECT_EQ(skeleton.Pose().drawOrder, (std::vector<int>{data->FindSlot("body"), glow}));
}

TEST(AnimationState, FadesStayBoundedAndSkipWhatWasNeverShown) {
    auto data = LoadRunner();
    ASSERT_TRUE(data);
    AnimationState state(data);
    // The loop below lasts 200 x 0.01 = 2 s, so no 10 s fade can finish by itself and the chain
    // has to be kept short by its limit.
    state.SetDefaultMix(10);
    Skeleton skeleton(data);
    state.SetAnimation(0, "run", true);
    auto unseen = state.SetAnimation(0, "run-linear", true);
    // Nothing of "run" was ever shown, so there is nothing to fade from.
    EXPECT_FALSE(unseen->MixingFrom());
    const char* names[] = {"run", "run-linear", "hop"};
    for (int i = 0; i < 200; ++i) {
        state.SetAnimation(0, names[i % 3], true);
        state.Update(0.01f);
        state.Apply(skeleton);
    }
    int chain = 0;
    // Walks from the current entry to ever older ones it fades from, counting the current one as
    // well.
    for (auto e = state.GetCurrent(0); e; e = e->MixingFrom()) ++chain;
    EXPECT_LE(chain, AnimationState::kMaxMixChain);
    // At least one fade must survive, or the limit could be met by dropping them all.
    EXPECT_GE(chain, 2);
}

}  // namespace
}  // namespace Vesk::platform
