/*
 * Drives the slow-zone part of the track scripts with hand-made contacts passed straight to the
 * script's begin and separate hooks; the physics world only supplies the shapes and is not
 * stepped. The effect is read back from the player's running speed and slow-ground flag and from
 * the recorded zappi sound. For a runner in control the speed reads 0 before the first zone, -6
 * inside and -17 after leaving.
 */
#include <gtest/gtest.h>

#include "ScriptTestSupport.h"

namespace Vesk::testing {
namespace {

constexpr const char* kZappi = "data/game/sounds/zappi.mp3";

class SlowZonesTest : public ScriptTest {
protected:
    void SetUp() override {
        // The base fixture comes first, because MakeBody needs its physics world.
        ScriptTest::SetUp();
        interface_ = std::make_shared<FakeInterface>();
        zone_ = MakeBody(kCategorySlow, false);
        other_ = MakeBody(kCategorySlow, false);
        runner_ = MakeBody(kCategoryCharacterBody);
        ball_ = MakeBody(kCategoryBall);
    }
    platform::PhysicsShape* Zone() const { return zone_->GetShapes().front().get(); }
    // MakeBody adds the body circle before the sensor circle, so index 0 is the body and index 1
    // the sensor.
    platform::PhysicsShape* RunnerBody() const { return runner_->GetShapes()[0].get(); }
    platform::PhysicsShape* RunnerSensor() const { return runner_->GetShapes()[1].get(); }
    platform::PhysicsShape* Ball() const { return ball_->GetShapes().front().get(); }
    void Begin(const Track& track, platform::PhysicsShape* a, platform::PhysicsShape* b) {
        // player_ is passed as it stands, so before AddRunner the script gets a null player.
        track.GetScript()->PhysicsContactBegin(Contact(a, b), player_, interface_, tasks_);
    }
    void Separate(const Track& track, platform::PhysicsShape* a, platform::PhysicsShape* b) {
        track.GetScript()->PhysicsContactSeperate(Contact(a, b), player_, interface_, tasks_);
    }

    std::shared_ptr<FakeInterface> interface_;
    std::shared_ptr<platform::PhysicsWorldBody> zone_, other_, runner_, ball_;
};

const std::pair<const char*, const char*> kSlowTracks[] = {
    {"ZappelsIsland", "Hidden"}, {"ZappelsIsland", "Track1"},  {"ZappelsIsland", "Track2"},
    {"ZappelsIsland", "Track3"}, {"ZappelsIsland", "Track4"},  {"ZappelsIsland", "Track5"},
    {"ZappelsIsland", "Track6"}, {"ZappelsIslandHat", "Hat4"},
};

TEST_F(SlowZonesTest, OnlyTheRunnersBodySlowsDownAndComesBackToSpeed) {
    for (const auto& [area, name] : kSlowTracks) {
        SCOPED_TRACE(name);
        auto track = Build(area, name);
        AddRunner(*track);
        // The engine keeps its calls for the whole loop, so later counts are compared with what
        // earlier tracks had already played.
        const int zappi = PlayedCount(kZappi);
        // Its sensor and the ball go in and out unnoticed, in either order of the pair.
        Begin(*track, RunnerSensor(), Zone());
        Begin(*track, Zone(), Ball());
        Separate(*track, Zone(), RunnerSensor());
        EXPECT_EQ(player_->GetRunningSpeed(), 0);
        EXPECT_FALSE(player_->IsOnSlowGround());
        EXPECT_EQ(PlayedCount(kZappi), zappi);

        Begin(*track, Zone(), RunnerBody());
        EXPECT_EQ(player_->GetRunningSpeed(), -6);
        EXPECT_TRUE(player_->IsOnSlowGround());
        EXPECT_EQ(PlayedCount(kZappi), zappi + 1);
        // The sensor leaving while the body is inside changes nothing.
        Separate(*track, RunnerSensor(), Zone());
        Separate(*track, Ball(), Zone());
        EXPECT_EQ(player_->GetRunningSpeed(), -6);
        Separate(*track, RunnerBody(), Zone());
        EXPECT_EQ(player_->GetRunningSpeed(), -17);
        EXPECT_FALSE(player_->IsOnSlowGround());
        EXPECT_FALSE(tasks_.Has("get-tent-part")) << "a slow-zone contact is never a pickup";
    }
}

TEST_F(SlowZonesTest, LeavingOneOfTwoOverlappingZonesResetsTheSpeed) {
    auto track = Build("ZappelsIsland", "Track2");
    AddRunner(*track);
    Begin(*track, RunnerBody(), Zone());
    Begin(*track, RunnerBody(), other_->GetShapes().front().get());
    Separate(*track, RunnerBody(), Zone());
    // The runner has not left the second zone, yet the speed is already -17: zones are not
    // counted. Each of the two entries played the sound.
    EXPECT_EQ(player_->GetRunningSpeed(), -17);
    EXPECT_EQ(PlayedCount(kZappi), 2);
}

TEST_F(SlowZonesTest, ARunnerWithoutControlOnlyGetsTheLowJumps) {
    auto track = Build("ZappelsIsland", "Hidden");
    AddRunner(*track);
    player_->TakeAHit(tasks_, nullptr);
    // The hit works through the task table, which is resumed twice before the test relies on
    // control being gone.
    tasks_.ResumeAll();
    tasks_.ResumeAll();
    ASSERT_FALSE(player_->IsControlEnabled());
    const double speed = player_->GetRunningSpeed();
    Begin(*track, Zone(), RunnerBody());
    // Without control the speed stays what the hit left, while the slow-ground flag and the sound
    // come as usual.
    EXPECT_EQ(player_->GetRunningSpeed(), speed);
    EXPECT_TRUE(player_->IsOnSlowGround());
    EXPECT_EQ(PlayedCount(kZappi), 1);
}

TEST_F(SlowZonesTest, ARaceWithoutThePlayersBodyStillPlaysTheZone) {
    // The course runner has no body node: the hooks are told of no player.
    auto track = Build("ZappelsIsland", "Track1");
    // AddRunner was not called, so player_ is null; both hooks have to cope with that, and the
    // entry still plays its sound.
    Begin(*track, Zone(), RunnerBody());
    Separate(*track, Zone(), RunnerBody());
    EXPECT_EQ(PlayedCount(kZappi), 1);
}

TEST_F(SlowZonesTest, TracksWithoutZonesDoNotSlowTheRunner) {
    for (const char* name : {"Hat1", "Hat2", "Hat3", "Hat5", "Hat6"}) {
        SCOPED_TRACE(name);
        auto track = Build("ZappelsIslandHat", name);
        AddRunner(*track);
        // This is the same contact that slows the runner on the tracks above, so the different
        // result comes from the track's script.
        Begin(*track, Zone(), RunnerBody());
        EXPECT_FALSE(player_->IsOnSlowGround());
        EXPECT_EQ(PlayedCount(kZappi), 0);
    }
}

}  // namespace
}  // namespace Vesk::testing
