/*
 * Hands made-up contacts straight to the scripts of ZappelsIslandHat tracks and checks what a
 * bouncer does to the body that touches it: its new velocity, one balloon sound and the animations
 * on the bouncer's skeleton. The usual path is to set the screen shape, build a track, make a body
 * with a starting velocity, call PhysicsContactBegin and read the body back, without stepping the
 * physics world in between. The screen shape has to be set before the track is built and the
 * expected speeds are worked out, because both depend on the aspect coefficient. Mushrooms
 * remember how often they sent a runner back, so a test that checks direction needs unused
 * mushrooms or has to count the hits.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ScriptTestSupport.h"
#include "game/tracks/scripts/Bouncers.h"
#include "game/ui/SkeletonAnimation.h"

namespace Vesk::testing {
namespace {

constexpr const char* kBalloon = "data/game/sounds/balloon.mp3";

class BouncersTest : public ScriptTest {
protected:
    // The map's mushrooms and their bouncing shapes.
    std::vector<std::shared_ptr<SkeletonAnimation>> Mushrooms(const Track& track) {
        std::vector<std::shared_ptr<SkeletonAnimation>> all;
        NodePtr group = track.GetLayer("Gameplay")->GetChildByName("mushrooms");
        // A map without the group gives an empty list; the Gameplay layer itself must exist.
        if (group)
            for (const NodePtr& child : group->GetChildren())
                if (auto m = std::dynamic_pointer_cast<SkeletonAnimation>(child)) all.push_back(m);
        return all;
    }
    // The first mushroom in child order, or null if the map has none, so callers that dereference
    // the result must build a map with mushrooms.
    std::shared_ptr<SkeletonAnimation> Mushroom(const Track& track) {
        auto all = Mushrooms(track);
        return all.empty() ? nullptr : all.front();
    }
    // Only the first shape of the body is looked at, and the body must have one. The pointer is
    // borrowed: it is valid only as long as the body keeps the shape. A node without a body gives
    // null.
    platform::PhysicsShape* ShapeOf(const Node& node) {
        auto body = Physics::WorldBody(node);
        return body ? body->GetShapes().front().get() : nullptr;
    }
    // A contact with a unit normal of the given y, pointing right; (0, 0) when `none`.
    static platform::PhysicsContact Touch(platform::PhysicsShape* a, platform::PhysicsShape* b,
                                          double normalY, bool none = false) {
        platform::PhysicsContact c = Contact(a, b, normalY);
        // Solves x² + y² = 1 for the positive x: a normalY of 0.3 gives sqrt(0.91), about 0.954.
        // The max keeps rounding from handing sqrt a negative number. `none` clears only x, so the
        // caller passes a normalY of 0 with it.
        c.normalX = none ? 0 : std::sqrt(std::max(0.0, 1 - normalY * normalY));
        return c;
    }
    // A runner running right into the mushroom's side; the direction it leaves in.
    int SideHit(Track& track, SkeletonAnimation& mushroom) {
        // A new runner on every call, so any change from one call to the next must come from what
        // the mushroom remembers.
        auto runner = MakeBody(kCategoryCharacterBody);
        runner->SetVelocity(300, -50);
        track.GetScript()->PhysicsContactBegin(Touch(ShapeOf(mushroom), runner->GetShapes()[0].get(), 0),
                                               nullptr, nullptr, tasks_);
        // The boost is added before a possible reversal, so the speed is the same both ways and
        // only the sign tells on from back.
        EXPECT_NEAR(std::abs(runner->GetVelocityX()),
                    300 + Units::ToPixels(0.2 / Units::GetAspectCoefficient()), 1e-3);
        return runner->GetVelocityX() < 0 ? -1 : 1;
    }
};

// Runs 2 screen shapes, 4 tracks and 9 normals, each on a newly built track that takes four hits:
// both shape orders, each with both runner shapes.
TEST_F(BouncersTest, MushroomThrowsTheRunnerOnOrBackByTheContactNormal) {
    for (double top : {0.5625, 0.75}) {
        Units::Set(1920, top, 1);
        const double a = Units::GetAspectCoefficient();
        // dir is the expected sign of the horizontal velocity: 1 throws the runner on, -1 sends it
        // back.
        struct Case {
            double normalY;
            bool none;  // the contact carries no normal, as a sensor's overlap
            int dir;
        };
        // The cutoff lies just under 0.70711 and ignores the sign: 0.70711 still counts as a
        // landing, 0.707109 is already a side hit. A missing normal throws the runner on, although
        // its y of 0 alone would read as a side hit.
        const Case cases[] = {{1, false, 1},        {-1, false, 1},        {0.70711, false, 1},
                              {-0.70711, false, 1}, {0.707109, false, -1}, {-0.707109, false, -1},
                              {0, false, -1},       {0.3, false, -1},      {0, true, 1}};
        for (const char* name : {"Hat2", "Hat3", "Hat5", "Hat6"}) {
            for (const Case& c : cases) {
                // A fresh race per case, and each variant on its own mushroom, so that no mushroom
                // has sent the runner back before.
                auto track = Build("ZappelsIslandHat", name, kAllLayers, "bouncers.tmx");
                auto mushrooms = Mushrooms(*track);
                // Two shape orders times two runner shapes use up exactly four mushrooms, so fewer
                // would let the index below run past the end.
                ASSERT_EQ(mushrooms.size(), 4u) << name;
                int variant = 0;
                for (bool bouncerFirst : {true, false}) {
                    for (int shape : {0, 1}) {  // the runner's body circle or its sensor
                        SCOPED_TRACE(std::string(name) + " a " + std::to_string(a) + " normal " +
                                     std::to_string(c.normalY) + (c.none ? " none" : "") +
                                     (bouncerFirst ? " bouncer A" : " bouncer B") +
                                     (shape ? " sensor" : " body"));
                        auto mushroom = mushrooms[variant++];
                        ASSERT_TRUE(ShapeOf(*mushroom));
                        EXPECT_EQ(ShapeOf(*mushroom)->GetCategory(), kCategorySlow);
                        auto runner = MakeBody(kCategoryCharacterBody);
                        runner->SetVelocity(300, -50);
                        platform::PhysicsShape* mine = runner->GetShapes()[shape].get();
                        // Plays add up over the whole loop, so only the difference across one
                        // contact can be checked.
                        const int sounds = PlayedCount(kBalloon);
                        auto contact = bouncerFirst ? Touch(ShapeOf(*mushroom), mine, c.normalY, c.none)
                                                    : Touch(mine, ShapeOf(*mushroom), c.normalY, c.none);
                        track->GetScript()->PhysicsContactBegin(contact, nullptr, nullptr, tasks_);
                        // Horizontal speed is kept, boosted and then given its direction, while
                        // the vertical speed is replaced: nothing of the -50 is left in the
                        // result.
                        EXPECT_NEAR(runner->GetVelocityX(), (300 + Units::ToPixels(0.2 / a)) * c.dir, 1e-3);
                        EXPECT_NEAR(runner->GetVelocityY(), Units::ToPixels(18 / a), 1e-3);
                        EXPECT_EQ(PlayedCount(kBalloon), sounds + 1);
                        auto entries = mushroom->GetTrack(0);
                        // The bounce plays once with idle queued behind it, so the mushroom comes
                        // to rest by itself. The count is asserted first because both entries are
                        // indexed.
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

TEST_F(BouncersTest, NoMushroomSendsTheRunnerBackForEver) {
    Units::Set(1920, 0.5625, 1);
    auto track = Build("ZappelsIslandHat", "Hat6", kAllLayers, "bouncers.tmx");
    auto mushrooms = Mushrooms(*track);
    ASSERT_EQ(mushrooms.size(), 4u);
    // The first side hits send it back; from then on this mushroom throws it on, however often
    // it comes back.
    std::vector<int> dirs;
    for (int i = 0; i < 6; ++i) dirs.push_back(SideHit(*track, *mushrooms[0]));
    // Two send-backs are all a mushroom has; they do not come back later.
    EXPECT_EQ(dirs, (std::vector<int>{-1, -1, 1, 1, 1, 1}));
    // Landing on it from above in between changes nothing of that.
    auto runner = MakeBody(kCategoryCharacterBody);
    // Coming in leftwards makes a reversal visible: -1000 plus the small boost stays below zero,
    // while a flip would make it positive.
    runner->SetVelocity(-1000, -50);
    track->GetScript()->PhysicsContactBegin(Touch(ShapeOf(*mushrooms[0]), runner->GetShapes()[0].get(), 1),
                                            nullptr, nullptr, tasks_);
    EXPECT_LT(runner->GetVelocityX(), 0);
    EXPECT_EQ(SideHit(*track, *mushrooms[0]), 1);
    // Each mushroom counts its own.
    EXPECT_EQ(SideHit(*track, *mushrooms[1]), -1);
    EXPECT_EQ(SideHit(*track, *mushrooms[1]), -1);
    EXPECT_EQ(SideHit(*track, *mushrooms[1]), 1);
    // The ball is never counted: it does not use up a mushroom's send-backs.
    for (int i = 0; i < 3; ++i) {
        // Three balls are one more than the two send-backs, so if balls were counted the runner
        // below would be thrown on and SideHit would return 1.
        auto ball = MakeBody(kCategoryBall);
        track->GetScript()->PhysicsContactBegin(Touch(ShapeOf(*mushrooms[2]), ball->GetShapes()[0].get(), 0),
                                                nullptr, nullptr, tasks_);
    }
    EXPECT_EQ(SideHit(*track, *mushrooms[2]), -1);
    // The next race's mushrooms start afresh.
    auto next = Build("ZappelsIslandHat", "Hat6", kAllLayers, "bouncers.tmx");
    // The first track is still alive here, so the count has to belong to the mushroom itself, not
    // to its name or its place in the map.
    EXPECT_EQ(SideHit(*next, *Mushrooms(*next)[0]), -1);
}

TEST_F(BouncersTest, APlainSlowShapeNeverSendsTheRunnerBack) {
    // Without a mushroom node nothing can count the send-backs, so it only ever throws on.
    Units::Set(1920, 0.75, 1);
    auto track = Build("ZappelsIslandHat", "Hat2");
    auto slow = MakeBody(kCategorySlow, false);
    // Three side hits, because a mushroom would have turned the first two runners.
    for (int i = 0; i < 3; ++i) {
        auto runner = MakeBody(kCategoryCharacterBody);
        runner->SetVelocity(300, 0);
        track->GetScript()->PhysicsContactBegin(
            Touch(slow->GetShapes()[0].get(), runner->GetShapes()[0].get(), 0), nullptr, nullptr, tasks_);
        EXPECT_NEAR(runner->GetVelocityX(), 300 + Units::ToPixels(0.2 / 0.75), 1e-3);
        EXPECT_NEAR(runner->GetVelocityY(), Units::ToPixels(18 / 0.75), 1e-3);
    }
}

// For the ball the horizontal boost is added to the speed it has and the vertical speed is
// replaced. At a = 0.75 that is -200 + ToPixels(9.33) across and ToPixels(34.67) up.
TEST_F(BouncersTest, TheBallIsNeverSentBack) {
    Units::Set(1920, 0.75, 1);
    const double a = 0.75;
    auto track = Build("ZappelsIslandHat", "Hat5");
    auto mushroom = Mushroom(*track);
    // A landing from above and a side hit must give the same result; the second would turn a
    // runner.
    for (double normalY : {1.0, 0.0}) {
        auto ball = MakeBody(kCategoryBall);
        ball->SetVelocity(-200, 40);
        track->GetScript()->PhysicsContactBegin(
            Contact(ball->GetShapes().front().get(), ShapeOf(*mushroom), normalY), nullptr, nullptr, tasks_);
        EXPECT_NEAR(ball->GetVelocityX(), -200 + Units::ToPixels(7 / a), 1e-3);
        EXPECT_NEAR(ball->GetVelocityY(), Units::ToPixels(26 / a), 1e-3);
    }
}

// A runner alone sets nothing off: the other shape has to be of the slow category.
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

// Unlike a mushroom, the flying machine overwrites both velocity components, and a side normal
// does not turn the runner.
TEST_F(BouncersTest, TheFlyingMachineLaunchesAtAFixedSpeed) {
    for (double top : {0.5625, 0.75}) {
        Units::Set(1920, top, 1);
        const double a = Units::GetAspectCoefficient();
        SCOPED_TRACE(a);
        auto track = Build("ZappelsIslandHat", "Hat1");
        FlyingMachine* machine = Script(*track).GetFlyingMachine();
        ASSERT_TRUE(machine);
        auto ship = track->GetLayer("Gameplay")->GetChildByName("ship");
        // Both tuples must have the same type to share one list; the string literals decay to
        // const char*, which makes them match.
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
        // 500 and -80 must both end at 13, which shows that the old speed is dropped, not added
        // to.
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
            // This also holds for the second and third contact, so a new bounce replaces the old
            // one instead of lining up behind it.
            ASSERT_EQ(entries.size(), 1u) << "nothing queued behind the bounce";
            EXPECT_EQ(entries[0].animation, "bounce");
            EXPECT_FALSE(entries[0].loop);
        }
    }
}

}  // namespace
}  // namespace Vesk::testing
