/*
 * Creates runners with Enemy::Create and checks their starting values, animation fades and flags,
 * their timed slides along x and the switch from remote to local. SetTransitionTo starts a slide
 * by placing tasks in the fixture's TaskTable; a frame resumes those tasks and then updates the
 * runner, which shows the new state. Once a slide has ended or been stopped, its tasks must be
 * gone from the table. The frame length is set by hand, so the number of frames decides how much
 * time passes.
 */
#include <gtest/gtest.h>

#include "engine/core/Frame.h"
#include "engine/core/TaskTable.h"
#include "engine/meta/Units.h"
#include "game/online/rooms/RealTimeParticipant.h"
#include "game/race/Enemy.h"
#include "game/ui/SceneServices.h"
#include "support/TestSupport.h"

using Vesk::Enemy;
using Vesk::EnemyParams;
using Vesk::Participant;
using Vesk::TaskTable;

namespace {

class ParticipantTest : public ::testing::Test {
protected:
    void SetUp() override { Vesk::Units::Set(1024, 0.75, 1); }
    void TearDown() override {
        tasks.Clear();
        Vesk::ResetServices();
    }

    // The name is the same for every runner made here; only the character and the start position
    // vary. Slide task names are built from the character, so runners sharing the table are given
    // different ones.
    std::shared_ptr<Enemy> Make(const std::string& character = "fennok", double x = 0) {
        EnemyParams p;
        p.id = "name";
        p.characterId = character;
        p.x = x;
        return Enemy::Create(p);
    }
    // One frame: the tasks, then the runner's update (which ends with the presentation step).
    void Frame(const std::shared_ptr<Enemy>& e, double ms = 25) {
        // Set before the tasks resume, so that they and the update work with the same frame
        // length.
        Vesk::SetDelta(ms);
        tasks.ResumeAll();
        e->Update("preRace", 10, 0, nullptr, tasks);
    }

    TaskTable tasks;
};

TEST_F(ParticipantTest, FreshRunnerAndItsCrossFades) {
    Vesk::testing::LogCapture log;
    auto e = Make();
    EXPECT_TRUE(log.Contains("Participant.__constructor"));
    EXPECT_EQ(e->GetScore(), 4);
    EXPECT_EQ(e->GetTime(), -1);
    EXPECT_EQ(e->GetAnimationState(), Participant::IDLE);
    EXPECT_EQ(e->GetAnimationFactor(), 1);
    EXPECT_FALSE(e->IsFinished());
    EXPECT_FALSE(e->IsInTransition());
    EXPECT_EQ(e->GetName(), "name");
    EXPECT_EQ(e->GetId(), "Enemyfennok");
    EXPECT_EQ(e->GetType(), Participant::TYPE_LOCAL);
    struct Mix {
        const char* from;
        const char* to;
        double seconds;
    };
    // Pairs are directional: "fall" to "run" fades for 0.1 seconds, while "fall" to "jump" and
    // "victory" to "idle" switch at once with 0.
    for (const Mix m : {Mix{"jump", "fall", 0.3}, Mix{"fall", "run", 0.1}, Mix{"idle", "run", 0.2},
                        Mix{"run", "idle", 0.3}, Mix{"run", "finish", 0.4}, Mix{"jump", "victory", 0.1},
                        Mix{"doubleJump", "fall", 0.3}, Mix{"fall", "jump", 0}, Mix{"victory", "idle", 0}}) {
        EXPECT_EQ(e->GetMix(m.from, m.to), m.seconds) << m.from << " -> " << m.to;
    }
    EXPECT_EQ(Participant::AnimationName(Participant::TRIP), "trip");
    EXPECT_EQ(Participant::AnimationName(Participant::DOUBLEJUMP), "doubleJump");
    // A number without an animation gives an empty name instead of failing.
    EXPECT_EQ(Participant::AnimationName(9), "");
}

TEST_F(ParticipantTest, FinishedForGoodWhateverTheFlag) {
    auto e = Make();
    // Even false marks the runner as finished; the argument makes no difference to the result.
    e->SetFinished(false);
    EXPECT_TRUE(e->IsFinished());
    e->SetFinished(true);
    EXPECT_TRUE(e->IsFinished());
}

// Setting either flag clears the other, so the last call wins in both directions.
TEST_F(ParticipantTest, FinishAndVictoryFlagsExcludeEachOther) {
    auto e = Make();
    e->SetFinishAnimation();
    e->SetVictoryAnimation();
    EXPECT_TRUE(e->IsVictoryAnimation());
    EXPECT_FALSE(e->IsFinishAnimation());
    e->SetFinishAnimation();
    EXPECT_FALSE(e->IsVictoryAnimation());
    EXPECT_TRUE(e->IsFinishAnimation());
}

TEST_F(ParticipantTest, SlideEasesToItsTargetWithItsTimeScaleCurve) {
    auto e = Make("fennok", 0.2);
    e->SetTransitionTo(tasks, 1.0, 2000);
    EXPECT_TRUE(e->IsInTransition());
    const std::string second = Participant::SlideFactorTaskName(2, "fennok");
    double t = 0, secondStartedAt = -1, lastX = 0.2;
    int secondStarts = 0;
    bool wasSecond = false;
    // The 5000 ms limit makes a slide that never ends fail the checks below instead of hanging the
    // test.
    while (e->IsInTransition() && t < 5000) {
        Frame(e);
        t += 25;
        EXPECT_GE(e->GetX(), lastX - 1e-3) << "moves one way";
        lastX = e->GetX();
        // The frame just run may have ended the slide, so running is only expected while it is
        // still active.
        if (e->IsInTransition()) {
            EXPECT_EQ(e->GetCurrentAnimation(0), "run") << "a slide shows running";
            EXPECT_EQ(e->GetAnimationState(), Participant::RUN);
        }
        const bool isSecond = tasks.Has(second);
        // Counts the moments the second task appears, not the frames it lives, so a restart would
        // show up as a second start.
        if (isSecond && !wasSecond) {
            ++secondStarts;
            if (secondStartedAt < 0) secondStartedAt = t;
        }
        wasSecond = isSecond;
        // Exact comparison works because t grows in whole steps of 25. At 600 ms the first third,
        // about 667 ms, is almost over.
        if (t == 600) {
            EXPECT_GT(e->GetAnimationFactor(), 0.95) << "rose from 0.5 to 1 in the first third";
        }
        if (t == 1200) {
            EXPECT_NEAR(e->GetAnimationFactor(), 1, 1e-3);
        }
    }
    EXPECT_EQ(secondStarts, 1);
    // Two thirds of 2000 ms is about 1333 ms, so the second task has to be first seen at the frame
    // ending at 1350 or 1375 ms.
    EXPECT_GT(secondStartedAt, 2000.0 * 2 / 3);
    EXPECT_LT(secondStartedAt, 2000.0 * 2 / 3 + 60);
    EXPECT_NEAR(t, 2000, 100);
    EXPECT_EQ(e->GetX(), 1.0) << "exactly at the target";
    EXPECT_EQ(tasks.Size(), 0u);
    // The runner returns to its own animation state with an update after the slide, hence one more
    // frame.
    Frame(e);
    EXPECT_EQ(e->GetAnimationState(), Participant::IDLE) << "its own state again";
    EXPECT_EQ(e->GetAnimationFactor(), 1);
}

// A slide over no distance must not end early, as its duration does not depend on the way to go.
// The call leaves the duration out, so this also checks the default of 2000 ms.
TEST_F(ParticipantTest, SlideToWhereItStandsTakesTheWholeTime) {
    auto e = Make("fennok", 0.4);
    e->SetTransitionTo(tasks, 0.4);
    double t = 0;
    while (e->IsInTransition() && t < 5000) {
        Frame(e);
        t += 25;
    }
    EXPECT_NEAR(t, 2000, 100);
    EXPECT_EQ(e->GetX(), 0.4);
}

TEST_F(ParticipantTest, NewSlideReplacesTheRunningOneAndStopLeavesItWhereItIs) {
    auto e = Make("fennok", 0);
    e->SetTransitionTo(tasks, 1.0, 1000);
    for (int i = 0; i < 20; ++i) Frame(e);
    const double midway = e->GetX();
    // Half of the 1000 ms has passed, and the easing has already carried the runner beyond the
    // middle.
    EXPECT_GT(midway, 0.5);
    e->SetTransitionTo(tasks, 0.0, 1000);
    // Updates without resuming the tasks, so the new slide's starting factor is seen before any
    // time has passed on it.
    e->Update("preRace", 10, 0, nullptr, tasks);
    EXPECT_EQ(e->GetAnimationFactor(), 0.5) << "time scale back at 0.5";
    Frame(e);
    EXPECT_NEAR(e->GetX(), midway, 0.05) << "starts from where it stands";
    for (int i = 0; i < 10; ++i) Frame(e);
    const double stoppedAt = e->GetX();
    e->StopTransition(tasks);
    EXPECT_FALSE(e->IsInTransition());
    // An empty table shows that the tasks of the replaced slide are gone as well, not just those
    // of the stopped one.
    EXPECT_EQ(tasks.Size(), 0u);
    Frame(e);
    EXPECT_EQ(e->GetX(), stoppedAt);
    EXPECT_EQ(e->GetAnimationState(), Participant::IDLE);
    EXPECT_EQ(e->GetAnimationFactor(), 1);
}

TEST_F(ParticipantTest, TwoRunnersSlideSideBySide) {
    auto a = Make("fennok", 0);
    auto b = Make("otter", 0);
    a->SetTransitionTo(tasks, 1.0, 500);
    b->SetTransitionTo(tasks, 2.0, 1000);
    for (int i = 0; i < 50; ++i) {
        Frame(a);
        // Frame(a) has already resumed the shared table for both runners. Calling Frame(b) too
        // would advance every slide twice per round. The 50 rounds make 1250 ms, enough for the
        // longer slide of 1000 ms.
        b->Update("preRace", 10, 0, nullptr, tasks);
    }
    EXPECT_EQ(a->GetX(), 1.0);
    EXPECT_EQ(b->GetX(), 2.0);
}

TEST_F(ParticipantTest, DroppingTheRemoteLink) {
    EnemyParams p;
    p.id = "remote";
    p.characterId = "otter";
    // Having this link is what makes the new runner TYPE_GSS; those from Make have none and are
    // TYPE_LOCAL.
    p.gssParticipant = std::make_shared<Vesk::RealTimeParticipant>("peer");
    auto e = Enemy::Create(p);
    EXPECT_EQ(e->GetType(), Participant::TYPE_GSS);
    EXPECT_FALSE(e->IsChangedToLocal());
    // Releases the link and changes the type together, and leaves a flag that records the switch.
    e->ChangeToLocal();
    EXPECT_EQ(e->GetType(), Participant::TYPE_LOCAL);
    EXPECT_EQ(e->GetGssParticipant(), nullptr);
    EXPECT_TRUE(e->IsChangedToLocal());
}

}  // namespace
