#include <gtest/gtest.h>

#include "ScriptTestSupport.h"
#include "game/tracks/scripts/Bouncers.h"
#include "game/ui/SkeletonAnimation.h"

namespace Vesk::testing {
namespace {

constexpr const char* kBalloon = "data/game/sounds/balloon.mp3";

class BouncersTest : public ScriptTest {
protected:
    // The map's mushroom and its bouncing shape.
    std::shared_ptr<SkeletonAnimation> Mushroom(const Track& track) {
        NodePtr group = track.GetLayer("Gameplay")->GetChildByName("mushrooms");
        return group ? std::dynamic_pointer_cast<SkeletonAnimation>(group->GetChildren().front()) : nullptr;
    }
    platform::PhysicsShape* ShapeOf(const Node& node) {
        auto body = Physics::WorldBody(node);
        return body ? body->GetShapes().front().get() : nullptr;
    }
};

TEST_F(BouncersTest, MushroomThrowsTheRunnerOnOrBackByTheContactNormal) {
    for (double top : {0.5625, 0.75}) {
        Units::Set(1920, top, 1);
        const double a = Units::GetAspectCoefficient();
        struct Case {
            double normalY;
            int dir;
        };
        const Case cases[] = {{1, 1},         {-1, 1},         {0.70711, 1}, {-0.70711, 1},
                              {0.707109, -1}, {-0.707109, -1}, {0, -1},      {0.3, -1}};
        for (const char* name : {"Hat2", "Hat3", "Hat5", "Hat6"}) {
            auto track = Build("ZappelsIslandHat", name);
            auto mushroom = Mushroom(*track);
            ASSERT_TRUE(mushroom) << name;
            ASSERT_TRUE(ShapeOf(*mushroom));
            EXPECT_EQ(ShapeOf(*mushroom)->GetCategory(), kCategorySlow);
            for (const Case& c : cases) {
                for (bool bouncerFirst : {true, false}) {
                    for (int shape : {0, 1}) {  // the runner's body circle or its sensor
                        SCOPED_TRACE(std::string(name) + " a " + std::to_string(a) + " normal " +
                                     std::to_string(c.normalY) +
                                     (bouncerFirst ? " bouncer A" : " bouncer B") +
                                     (shape ? " sensor" : " body"));
                        auto runner = MakeBody(kCategoryCharacterBody);
                        runner->SetVelocity(300, -50);
                        platform::PhysicsShape* mine = runner->GetShapes()[shape].get();
                        const int sounds = PlayedCount(kBalloon);
                        auto contact = bouncerFirst ? Contact(ShapeOf(*mushroom), mine, c.normalY)
                                                    : Contact(mine, ShapeOf(*mushroom), c.normalY);
                        track->GetScript()->PhysicsContactBegin(contact, nullptr, nullptr, tasks_);
                        EXPECT_NEAR(runner->GetVelocityX(), (300 + Units::ToPixels(0.2 / a)) * c.dir, 1e-3);
                        EXPECT_NEAR(runner->GetVelocityY(), Units::ToPixels(18 / a), 1e-3);
                        EXPECT_EQ(PlayedCount(kBalloon), sounds + 1);
                        auto entries = mushroom->GetTrack(0);
                        ASSERT_EQ(entries.size(), 2u);
                        EXPECT_EQ(entries[0].animation, "bounce");
                        EXPECT_FALSE(entries[0].loop);
                        EXPECT_EQ(entries[1].animation, "idle");
                        EXPECT_TRUE(entries[1].loop);
                        EXPECT_EQ(entries[1].delay, 0);
                    }
                }
            }
        }
    }
}

TEST_F(BouncersTest, TheBallIsNeverSentBack) {
    Units::Set(1920, 0.75, 1);
    const double a = 0.75;
    auto track = Build("ZappelsIslandHat", "Hat5");
    auto mushroom = Mushroom(*track);
    for (double normalY : {1.0, 0.0}) {
        auto ball = MakeBody(kCategoryBall);
        ball->SetVelocity(-200, 40);
        track->GetScript()->PhysicsContactBegin(
            Contact(ball->GetShapes().front().get(), ShapeOf(*mushroom), normalY), nullptr, nullptr, tasks_);
        EXPECT_NEAR(ball->GetVelocityX(), -200 + Units::ToPixels(7 / a), 1e-3);
        EXPECT_NEAR(ball->GetVelocityY(), Units::ToPixels(26 / a), 1e-3);
    }
}

TEST_F(BouncersTest, ContactsWithoutABouncerDoNothing) {
    auto track = Build("ZappelsIslandHat", "Hat2");
    auto ground = MakeBody(kCategoryGround, false);
    auto runner = MakeBody(kCategoryCharacterBody);
    runner->SetVelocity(300, -50);
    track->GetScript()->PhysicsContactBegin(
        Contact(ground->GetShapes().front().get(), runner->GetShapes().front().get()), nullptr, nullptr,
        tasks_);
    EXPECT_NEAR(runner->GetVelocityX(), 300, 1e-3);
    EXPECT_NEAR(runner->GetVelocityY(), -50, 1e-3);
    EXPECT_EQ(PlayedCount(kBalloon), 0);
    EXPECT_EQ(Mushroom(*track)->GetCurrentAnimation(0), "idle");
}

TEST_F(BouncersTest, TheFlyingMachineLaunchesAtAFixedSpeed) {
    for (double top : {0.5625, 0.75}) {
        Units::Set(1920, top, 1);
        const double a = Units::GetAspectCoefficient();
        SCOPED_TRACE(a);
        auto track = Build("ZappelsIslandHat", "Hat1");
        FlyingMachine* machine = Script(*track).GetFlyingMachine();
        ASSERT_TRUE(machine);
        auto ship = track->GetLayer("Gameplay")->GetChildByName("ship");
        for (const auto& [node, x, animation] : {std::tuple{machine->GetMachine(), 1.6, "animationLoop"},
                                                 std::tuple{machine->GetBalloon(), 2.5, "idle"}}) {
            ASSERT_TRUE(node);
            EXPECT_EQ(node->GetParent(), ship);
            EXPECT_NEAR(node->GetX(), x / a, 1e-9);
            EXPECT_NEAR(node->GetY(), 1.1 / a, 1e-9);
            EXPECT_EQ(node->GetLocalZ(), 100);
            EXPECT_EQ(node->GetAnchor().x, 0);
            EXPECT_EQ(node->GetAtlasFile(), "fmachine.atlas");
            EXPECT_EQ(node->GetCurrentAnimation(0), animation);
            EXPECT_TRUE(node->IsLooping(0));
        }
        // The launch shape is any slow-category shape of the track, such as the map's zone.
        auto launcher = MakeBody(kCategorySlow, false);
        struct Case {
            std::uint32_t category;
            double vx, vy;  // before
            double wantX, wantY;
        };
        for (const Case& c :
             {Case{kCategoryCharacterBody, 500, -10, 13, 22}, Case{kCategoryCharacterBody, -80, 5, 13, 22},
              Case{kCategoryBall, 40, 0, 15, 30}}) {
            auto other = MakeBody(c.category);
            other->SetVelocity(c.vx, c.vy);
            const int sounds = PlayedCount(kBalloon);
            track->GetScript()->PhysicsContactBegin(
                Contact(launcher->GetShapes().front().get(), other->GetShapes().front().get(), 0), nullptr,
                nullptr, tasks_);
            EXPECT_NEAR(other->GetVelocityX(), Units::ToPixels(c.wantX / a), 1e-3);
            EXPECT_NEAR(other->GetVelocityY(), Units::ToPixels(c.wantY / a), 1e-3);
            EXPECT_EQ(PlayedCount(kBalloon), sounds + 1);
            auto entries = machine->GetBalloon()->GetTrack(0);
            ASSERT_EQ(entries.size(), 1u) << "nothing queued behind the bounce";
            EXPECT_EQ(entries[0].animation, "bounce");
            EXPECT_FALSE(entries[0].loop);
        }
    }
}

}  // namespace
}  // namespace Vesk::testing
