/*
 * Drives opponents frame by frame and checks where they stand, what they show and when they
 * finish. A bot replays a saved run, while a linked opponent replays frames received from a remote
 * participant, and both go through the same Update with the race clock. Frames behind the clock
 * are used up as it advances, so most cases start with a new opponent. The fixture supplies the
 * units, the task table and a recorder for sounds.
 */
#include <gtest/gtest.h>

#include <cmath>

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
using Vesk::RunFrame;
using Vesk::RunFrames;
using Vesk::SavedRun;
using Vesk::TaskTable;

namespace {

constexpr double kTop = 0.75;
// With a top of 0.75 this is also 0.75, so a place of 4 is stored as 3 and must come back as 4.
constexpr double kA = 0.5625 / kTop;  // frames hold positions times this

struct F {
    double x, y, t;
    int a = Participant::RUN;
    double aF = 1;
};

// Takes places in the units the tests expect to read back and scales them into stored frames, with
// all fields marked as present.
std::shared_ptr<SavedRun> MakeRun(std::initializer_list<F> frames, long long score = 9, double time = 30000) {
    auto list = std::make_shared<RunFrames>();
    for (const F& f : frames) list->push_back(RunFrame{f.x * kA, f.y * kA, f.t, f.a, f.aF, RunFrame::All});
    return std::make_shared<SavedRun>(list, "Unknown", score, time);
}

class EnemyTest : public ::testing::Test {
protected:
    void SetUp() override {
        Vesk::Units::Set(1024, kTop, 1);
        // The recorder captures the fixture, so TearDown has to reset the services before the
        // fixture goes away.
        Vesk::Services().playSound = [this](const std::string& f) { sounds.push_back(f); };
    }
    void TearDown() override {
        tasks.Clear();
        Vesk::ResetServices();
    }
    std::shared_ptr<Enemy> Bot(std::shared_ptr<SavedRun> run, const std::string& character = "otter") {
        EnemyParams p;
        p.id = "bot";
        p.characterId = character;
        p.savedRun = std::move(run);
        p.color = "red";
        return Enemy::Create(p);
    }
    // One game frame of 25 ms. Waiting tasks are resumed before the opponent is updated, so fades
    // and delays move on even when the clock passed in stays the same.
    void Update(const std::shared_ptr<Enemy>& e, double clock, const std::string& state = "race",
                double finishX = 100, const Vesk::Node* player = nullptr) {
        Vesk::SetDelta(25);
        tasks.ResumeAll();
        e->Update(state, finishX, clock, player, tasks);
    }

    TaskTable tasks;
    std::vector<std::string> sounds;
};

// Positions are blended between the two frames around the clock. At 150 that is halfway from (1,
// 2) to (3, 1), giving (2, 1.5). At 300 the last pair is extended: x gains 2 per 100 ms, so 3 + 2
// = 5, and y drops from 1 to 0. Before the first frame the line is extended backwards in the same
// way.
TEST_F(EnemyTest, PositionBetweenFramesAtTheRaceClock) {
    struct Case {
        double clock;
        double x, y;
        int framesLeft;
    };
    const Case cases[] = {
        {0, 0, 1, 3},       // on the first frame
        {50, 0.5, 1.5, 3},  // halfway to the second
        {100, 1, 2, 3},     // on the second: the first is not behind yet
        {150, 2, 1.5, 2},   // the first has gone; halfway between the others
        {300, 5, 0, 2},     // past the end: on along the last two frames
        {-50, -0.5, 0.5, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clock);
        auto e = Bot(MakeRun({{0, 1, 0}, {1, 2, 100}, {3, 1, 200}}));
        Update(e, c.clock);
        EXPECT_NEAR(e->GetX(), c.x, 1e-9);
        EXPECT_NEAR(e->GetY(), c.y, 1e-9);
        EXPECT_EQ(e->GetRunFrameCount(), c.framesLeft);
        EXPECT_EQ(e->GetTime(), c.clock);
    }
}

// State and time scale come from the frame ahead and are not blended: a blend at 40 ms would give
// 0.92 instead of 0.8.
TEST_F(EnemyTest, ShowsTheStateAndTimeScaleOfTheNextFrame) {
    auto e = Bot(MakeRun({{0, 0, 0, Participant::RUN, 1}, {1, 1, 100, Participant::JUMP, 0.8}, {2, 0, 200}}));
    Update(e, 40);
    EXPECT_EQ(e->GetAnimationState(), Participant::JUMP);
    EXPECT_EQ(e->GetCurrentAnimation(0), "jump");
    EXPECT_EQ(e->GetAnimationFactor(), 0.8);
    EXPECT_EQ(e->GetTimeScale(), 0.8);
}

// Two frames at one time leave no duration to divide by, so the result must be checked for being
// finite. In the middle of a run the blend goes on from the later twin, (2 + 4) / 2 = 3. When just
// the twins are left, the later one's place is taken.
TEST_F(EnemyTest, FramesThatShareATime) {
    struct Case {
        const char* what;
        std::shared_ptr<SavedRun> run;
        double clock;
        double x;
    };
    const Case cases[] = {
        {"two frames of one moment in the middle",
         MakeRun({{0, 0, 0}, {1, 0, 100}, {2, 0, 100}, {4, 0, 200}}), 150, 3},
        {"on that moment", MakeRun({{0, 0, 0}, {1, 0, 100}, {2, 0, 100}, {4, 0, 200}}), 100, 1},
        {"the last two frames", MakeRun({{1, 0, 100}, {2, 0, 100}}), 150, 2},
        {"the only two frames, clock on them", MakeRun({{1, 0, 100}, {2, 0, 100}}), 100, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto e = Bot(c.run);
        Update(e, c.clock);
        EXPECT_TRUE(std::isfinite(e->GetX()));
        EXPECT_NEAR(e->GetX(), c.x, 1e-9);
    }
}

TEST_F(EnemyTest, NoFramesLeavesItWhereItIs) {
    auto e = Bot(MakeRun({}));
    e->SetX(0.3);
    Update(e, 500);
    EXPECT_EQ(e->GetX(), 0.3);
    EXPECT_EQ(e->GetAnimationState(), Participant::IDLE);
    EXPECT_FALSE(e->IsFinished());
    // A single frame gives no direction to extend, so its place and state are taken as they are,
    // however far the clock has gone.
    auto one = Bot(MakeRun({{2, 1, 0, Participant::FALL}}));
    Update(one, 500);
    EXPECT_EQ(one->GetX(), 2);
    EXPECT_EQ(one->GetAnimationState(), Participant::FALL);
}

TEST_F(EnemyTest, FramesWithoutAPlaceOrWithAnUnknownStateAreSkipped) {
    auto list = std::make_shared<RunFrames>();
    list->push_back(RunFrame{0, 0, 0, 1, 1, RunFrame::X | RunFrame::Y});  // no time
    list->push_back(RunFrame{0, 0, 0, 42, 1, RunFrame::All});             // no such state
    list->push_back(RunFrame{kA, 0, 100, 1, 1, RunFrame::All});
    auto e = Bot(std::make_shared<SavedRun>(list, "Unknown", 1, 1));
    Update(e, 50);
    // Halfway between x 0 at time 0 and x 1 at time 100, so a place at time 0 still takes part in
    // the blend. The state comes from the last frame, which is ahead of the clock.
    EXPECT_NEAR(e->GetX(), 0.5, 1e-9);
    EXPECT_EQ(e->GetAnimationState(), Participant::RUN);
    auto bad = Bot(MakeRun({{0, 0, 0, 42}, {1, 0, 100, 42}}));
    Update(bad, 50);
    EXPECT_EQ(bad->GetAnimationState(), Participant::IDLE) << "an unknown state is not shown";
}

// The run covers 10 units in 1000 ms, or 0.25 per 25 ms frame, so the line at 5 is reached around
// clock 500 and may be overshot by one frame's step. Finishing first shows the idle state, and the
// finish animation follows about half a second later.
TEST_F(EnemyTest, FinishesAtTheFinishLineAndTurnsToItsFinishAnimation) {
    auto e = Bot(MakeRun({{0, 0, 0}, {10, 0, 1000}}, 12, 31000));
    const double finishX = 5;
    double clock = 0;
    while (!e->IsFinished() && clock < 2000) {
        Update(e, clock, "race", finishX);
        clock += 25;
    }
    ASSERT_TRUE(e->IsFinished());
    EXPECT_NEAR(e->GetX(), finishX, 0.25 + 1e-9) << "within a frame of the line";
    EXPECT_GE(e->GetX(), finishX);
    // The loop adds 25 after the update, so the clock the opponent last saw is one step back.
    EXPECT_EQ(e->GetTime(), clock - 25) << "timed by the race clock";
    EXPECT_EQ(e->GetScore(), 12) << "the run's score";
    EXPECT_FALSE(e->GetNameLabel()->IsVisible());
    EXPECT_FALSE(e->GetIndicator()->IsVisible());
    EXPECT_EQ(e->GetAnimationState(), Participant::IDLE);
    const double stoppedAt = e->GetX();
    double waited = 0;
    while (!e->IsFinishAnimation() && waited < 2000) {
        Update(e, clock, "race", finishX);
        clock += 25;
        waited += 25;
    }
    EXPECT_NEAR(waited, 500, 50);
    Update(e, clock, "postRace", finishX);
    EXPECT_EQ(e->GetAnimationState(), Participant::FINISH);
    EXPECT_EQ(e->GetX(), stoppedAt) << "stands once finished";
    EXPECT_EQ(e->GetTime(), clock) << "the clock keeps being taken";
    e->SetVictoryAnimation();
    Update(e, clock, "postRace", finishX);
    EXPECT_EQ(e->GetAnimationState(), Participant::VICTORY);
}

// No update is made here: time and score come straight from the saved run, whose frames end at 100
// while its time is 45678. Passing false changes nothing.
TEST_F(EnemyTest, SkippedFinishTakesTheRunsTimeAndScore) {
    auto e = Bot(MakeRun({{0, 0, 0}, {1, 0, 100}}, 7, 45678));
    e->SetFinishedBySaved(false);
    EXPECT_FALSE(e->IsFinished());
    e->SetFinishedBySaved(true);
    EXPECT_TRUE(e->IsFinished());
    EXPECT_EQ(e->GetTime(), 45678);
    EXPECT_EQ(e->GetScore(), 7);
}

// Jumps are heard from less than 5 units behind the player to less than 12 ahead, with both limits
// themselves silent. A jump and a double jump have different sounds, and falling has none.
TEST_F(EnemyTest, JumpsAreHeardNearThePlayerOnly) {
    struct Case {
        double offset;  // the opponent's x minus the player's
        int state;
        const char* heard;
    };
    const Case cases[] = {
        {0, Participant::JUMP, "data/game/sounds/jump1.mp3"},
        {-4.9, Participant::DOUBLEJUMP, "data/game/sounds/jump2.mp3"},
        {11.9, Participant::JUMP, "data/game/sounds/jump1.mp3"},
        {-5, Participant::JUMP, nullptr},
        {12, Participant::JUMP, nullptr},
        {1, Participant::FALL, nullptr},
    };
    auto player = Vesk::Node::Create();
    player->SetX(20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        sounds.clear();
        const double x = 20 + c.offset;
        // Both frames share place and state, so the distance to the player stays fixed and the
        // second update brings no change of state.
        auto e = Bot(MakeRun({{x, 0, 0, c.state}, {x, 0, 100, c.state}}));
        Update(e, 50, "race", 100, player.get());
        ASSERT_EQ(e->GetAnimationState(), c.state);
        if (c.heard)
            EXPECT_EQ(sounds, std::vector<std::string>{c.heard});
        else
            EXPECT_TRUE(sounds.empty());
        sounds.clear();
        Update(e, 60, "race", 100, player.get());
        EXPECT_TRUE(sounds.empty()) << "only when the state changes";
    }
}

class LinkedEnemyTest : public EnemyTest {
protected:
    // An opponent fed by a remote participant instead of a saved run; tests push frames into the
    // peer and Update reads them from there.
    std::shared_ptr<Enemy> Linked(std::shared_ptr<Vesk::RealTimeParticipant> peer) {
        EnemyParams p;
        p.id = "peer";
        p.characterId = "owl";
        p.gssParticipant = std::move(peer);
        return Enemy::Create(p);
    }
};

// Only two frames ever arrive, so the replay keeps running dry and both delays grow until they hit
// their limits. The last two frames must stay, because the place is extended along them.
TEST_F(LinkedEnemyTest, StarvedRemotePlayerFallsBehindUpToTheLimits) {
    auto peer = std::make_shared<Vesk::RealTimeParticipant>("p");
    auto e = Linked(peer);
    peer->ReceiveInRaceData(RunFrame{0, 0, 0, 1, 1, RunFrame::All});
    peer->ReceiveInRaceData(RunFrame{kA, 0, 100, 1, 1, RunFrame::All});
    for (int i = 0; i < 300; ++i) Update(e, 1000 + i * 25.0);
    EXPECT_EQ(e->GetOwnDelay(), Enemy::MAX_OWN_DELAY_MS);
    EXPECT_EQ(Enemy::GetSharedDelay(), Enemy::MAX_SHARED_DELAY_MS);
    EXPECT_EQ(peer->GetInRaceDataCount(), 2) << "the last two frames are kept";
    // Replayed 2000 + 250 ms behind the clock.
    const double clock = 1000 + 300 * 25.0;
    Update(e, clock);
    // The clock is 8500 here, so the replayed time is 6250 and x is 62.5 at one unit per 100 ms.
    EXPECT_NEAR(e->GetX(), (clock - 2000 - 250) / 100.0, 1e-9);
}

TEST_F(LinkedEnemyTest, FramesToSpareCatchUpAndPreRaceValuesAreDropped) {
    auto peer = std::make_shared<Vesk::RealTimeParticipant>("p");
    auto e = Linked(peer);
    peer->ReceiveInRaceData(RunFrame{0, 0, 0, 1, 1, RunFrame::All});
    peer->ReceiveInRaceData(RunFrame{kA, 0, 100, 1, 1, RunFrame::All});
    // Ten updates with no frames to spare add 10 ms each to the own delay.
    for (int i = 0; i < 10; ++i) Update(e, 0);
    EXPECT_EQ(e->GetOwnDelay(), 100);
    for (int i = 2; i < 12; ++i) peer->ReceiveInRaceData(RunFrame{i * kA, 0, i * 100.0, 1, 1, RunFrame::All});
    Update(e, 0);
    EXPECT_EQ(e->GetOwnDelay(), 90) << "catching up by 10 ms a frame";

    auto other = std::make_shared<Vesk::RealTimeParticipant>("q");
    auto f = Linked(other);
    EXPECT_EQ(Enemy::GetSharedDelay(), 0) << "a new opponent starts the shared delay again";
    // Times this large mark values sent before the race. They must not be used as race frames, or
    // the replay would aim far beyond any race clock.
    other->ReceiveInRaceData(RunFrame{5 * kA, 0, 2e12, 1, 1, RunFrame::All});
    other->ReceiveInRaceData(RunFrame{7 * kA, 0, 3e12, 1, 1, RunFrame::All});
    Update(f, 100);
    EXPECT_EQ(other->GetInRaceDataCount(), 1) << "a pre-race value goes even with two frames held";
    EXPECT_EQ(f->GetX(), 7);
}

// Before the race a linked opponent reports the remote start value as its time, with -1 standing
// for none received. A received -1 therefore changes nothing, and the next value replaces it.
TEST_F(LinkedEnemyTest, PreRaceTakesTheRemoteStartValue) {
    auto peer = std::make_shared<Vesk::RealTimeParticipant>("p");
    auto e = Linked(peer);
    Update(e, 0, "preRace");
    EXPECT_EQ(e->GetTime(), -1);
    peer->ReceiveInRaceData(RunFrame{0, 0, -1, 0, 1, RunFrame::All});
    Update(e, 0, "preRace");
    EXPECT_EQ(e->GetTime(), -1) << "no value yet";
    peer->ReceiveInRaceData(RunFrame{0, 0, 1.7e12, 0, 1, RunFrame::All});
    Update(e, 0, "preRace");
    EXPECT_EQ(e->GetTime(), 1.7e12);
    EXPECT_EQ(peer->GetInRaceDataCount(), 1) << "the oldest goes while more are held";
    // Once the link is dropped the opponent follows its saved run without any delay: clock 50
    // gives exactly half of the first 100 ms.
    e->ChangeToLocal();
    e->SetSavedRun(MakeRun({{0, 0, 0}, {1, 0, 100}}));
    Update(e, 50);
    EXPECT_NEAR(e->GetX(), 0.5, 1e-9) << "a bot on the plain race clock after the link is dropped";
}

// The fade runs as a task, so it needs a task table and frames to move on. It is still visible
// after 30 frames (750 ms) and gone after 50 (1250 ms), with the label shrunk to nothing and
// shifted by 0.01. The indicator keeps its size.
TEST_F(EnemyTest, NameLabelFadesOut) {
    auto e = Bot(MakeRun({{0, 0, 0}}));
    e->HideNameLabel(nullptr);
    EXPECT_EQ(tasks.Size(), 0u) << "nothing without a task table";
    const double y = e->GetNameLabel()->GetY();
    e->HideNameLabel(&tasks);
    for (int i = 0; i < 30; ++i) Update(e, 0, "preRace");
    EXPECT_TRUE(e->GetNameLabel()->IsVisible()) << "still fading";
    for (int i = 0; i < 20; ++i) Update(e, 0, "preRace");
    EXPECT_FALSE(e->GetNameLabel()->IsVisible());
    EXPECT_EQ(e->GetNameLabel()->GetScale(), 0);
    EXPECT_NEAR(e->GetNameLabel()->GetY(), y - 0.01, 1e-12);
    EXPECT_EQ(e->GetIndicator()->GetScale(), 0.6);
    EXPECT_EQ(e->GetIndicatorColor(), "red");
    // The task has to leave the table when it ends, or finished fades would pile up.
    EXPECT_EQ(tasks.Size(), 0u);
}

}  // namespace
