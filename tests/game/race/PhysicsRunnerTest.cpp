#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/core/Frame.h"
#include "engine/meta/Units.h"
#include "engine/state/Manager.h"
#include "game/Globals.h"
#include "game/physics/Physics.h"
#include "game/physics/ShapeKind.h"
#include "game/physics/ShapeObject.h"
#include "game/states/PlayState.h"
#include "game/ui/Node.h"
#include "platform/files/FileUtils.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PhysicsWorldBody.h"
#include "support/TestSupport.h"

namespace Vesk {
namespace {

using states::PlayState;

// A long flat ground whose top is y = 20 (normalized units), in the race's world.
std::shared_ptr<platform::PhysicsWorldBody> FlatGround(platform::PhysicsWorld& world) {
    platform::PhysicsBodyDef groundDef;
    auto ground = world.CreateBody(groundDef);
    platform::PhysicsShapeDef box;
    box.kind = platform::PhysicsShapeKind::Box;
    box.width = Units::ToPixels(200);
    box.height = Units::ToPixels(2);
    box.centerX = Units::ToPixels(40);
    box.centerY = Units::ToPixels(19);
    Physics::SetPhysicsShapeProperties(box, "ground");
    ground->AddShape(box);
    return ground;
}

// A race of the physics player alone on flat ground, from 17 to 30, frames of 25 ms.
struct PhysicsRace {
    testing::LogCapture log;
    std::shared_ptr<platform::PhysicsWorld> world;
    std::shared_ptr<platform::PhysicsWorldBody> ground;
    Manager manager;
    PlayState* state = nullptr;

    explicit PhysicsRace(bool physicsPlayer = true) {
        platform::AddDefaultSearchRoots();
        Units::Set(1920, 0.5625, 1);
        G().global = Table::Make();
        world = std::make_shared<platform::PhysicsWorld>(Physics::RaceWorldDef());
        Physics::ConnectWorld(world.get());
        ground = FlatGround(*world);
        PlayState::Def def;
        def.players = {{"Player", "fox", false}};
        def.world = world;
        def.physicsPlayer = physicsPlayer;
        def.startX = 17;
        def.finishX = 30;
        def.manager = &manager;
        auto race = std::make_shared<PlayState>(def);
        state = race.get();
        manager.LoadGameState("PlayState", race);
        manager.PushGameState("PlayState");
        SetDelta(25);
    }
    ~PhysicsRace() {
        if (state) state->ButtonAction(2);
        manager.CollectDeleted();
        Physics::ConnectWorld(nullptr);
        G().global.reset();
    }
    void Frame() {
        manager.Update();
        manager.CollectDeleted();
    }
    template <class F>
    bool Until(F done, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
};

TEST(PhysicsRunnerTest, ThePlayerIsCarriedToTheFinishByItsBody) {
    PhysicsRace race;
    const Vesk::RaceRunnerPtr& player = race.state->GetPlayer();
    ASSERT_TRUE(race.Until([&] { return race.state->GetPhase() == "race"; }, 40 * 60));
    // The start line was reached by walking and the body stands there, pinned at the start height.
    EXPECT_NEAR(player->GetX(), 17, 0.05);
    EXPECT_NEAR(player->GetY(), 19.8, 0.05);

    // The body's friction against the ground turns its spin into running: at -17 radians per
    // second a radius of 0.0234375 units runs about 0.4 units a second.
    const double speed = 17 * 0.0234375 / Units::GetAspectCoefficient();
    ASSERT_TRUE(race.Until([&] { return race.state->GetPhase() == "postRace"; }, 40 * 120));
    EXPECT_TRUE(player->HasFinished());
    const double expected = 13 / speed * 1000;
    EXPECT_GT(player->GetFinishTime(), expected * 0.95);
    EXPECT_LT(player->GetFinishTime(), expected * 1.15);
}

TEST(PhysicsRunnerTest, TouchesJumpTheBodyAndLandingRearmsTheJump) {
    PhysicsRace race;
    const Vesk::RaceRunnerPtr& player = race.state->GetPlayer();
    ASSERT_TRUE(race.Until([&] { return race.state->GetPhase() == "race"; }, 40 * 60));
    for (int i = 0; i < 40; ++i) race.Frame();  // run up and settle
    const double runY = player->GetY();
    ASSERT_TRUE(race.state->Contacts().OnGround());

    // A jump at 11.46 units a second against a gravity of 26 rises about 2.5 units.
    for (int jump = 0; jump < 2; ++jump) {
        race.state->Touch();
        double top = runY;
        for (int i = 0; i < 60; ++i) {
            race.Frame();
            top = std::max(top, player->GetY());
        }
        EXPECT_GT(top - runY, 2.0) << "jump " << jump;
        EXPECT_LT(top - runY, 3.0) << "jump " << jump;
        EXPECT_NEAR(player->GetY(), runY, 0.05) << "landed " << jump;
        EXPECT_TRUE(race.state->Contacts().OnGround()) << "landed " << jump;
    }

    // Two touches make a double jump; a third in the air does nothing (the lift-off step must
    // not count as standing on the ground).
    auto top = [&](int touches) {
        double highest = player->GetY();
        for (int i = 0; i < 60; ++i) {
            if (i < touches) race.state->Touch();
            race.Frame();
            highest = std::max(highest, player->GetY());
        }
        return highest - runY;
    };
    const double twice = top(2);
    const double thrice = top(3);
    EXPECT_GT(twice, 2.6) << "the double jump rises higher than one jump";
    EXPECT_NEAR(thrice, twice, 0.05);
}

TEST(PhysicsRunnerTest, WithoutTheOptionTheRaceKeepsItsOwnRunner) {
    PhysicsRace race(false);
    EXPECT_NE(dynamic_cast<Vesk::TrackRunner*>(race.state->GetPlayer().get()), nullptr);
    EXPECT_EQ(race.world->GetBodyCount(), 1u) << "no body for the player";
}

// Map shapes are drawn in their node's pixels before the map is scaled onto the track.
TEST(PhysicsRunnerTest, ShapesOfScaledNodesAreScaledToTheScene) {
    Units::Set(1920, 0.5625, 1);
    platform::PhysicsWorldDef def = Physics::RaceWorldDef();
    platform::PhysicsWorld world(def);
    Physics::ConnectWorld(&world);
    auto map = Node::Create();
    platform::PhysicsShapeDef line;
    line.kind = platform::PhysicsShapeKind::Segment;
    line.points = {{0, 0}, {100, 0}};
    Physics::SetPhysicsShapeProperties(line, "ground");
    ASSERT_NE(Physics::AddShape(*map, line), nullptr);
    map->SetScale(15);
    Physics::ScaleShapesWithNodes(*map);
    auto scaled = Physics::WorldBody(*map);
    ASSERT_NE(scaled, nullptr);
    EXPECT_EQ(world.GetBodyCount(), 1u) << "the unscaled body is gone";

    // A ball dropped at x = 1000 pixels lands on the scaled line (1500 pixels long) only.
    platform::PhysicsBodyDef ballDef;
    ballDef.dynamic = true;
    ballDef.x = 1000;
    ballDef.y = 100;
    auto ball = world.CreateBody(ballDef);
    platform::PhysicsShapeDef circle;
    circle.radius = 20;
    circle.density = 1;
    ball->AddShape(circle);
    for (int i = 0; i < 120; ++i) world.Step(1.0 / 60);
    EXPECT_NEAR(ball->GetY(), 20, 5);

    // A node drawn at its own size keeps its body.
    auto plain = Node::Create();
    Physics::AddShape(*plain, line);
    auto before = Physics::WorldBody(*plain);
    Physics::ScaleShapesWithNodes(*plain);
    EXPECT_EQ(Physics::WorldBody(*plain), before);

    // A straight polyline of many points has no area as a polygon: it is kept as a line.
    ShapeObject straight;
    straight.x = 3000;
    straight.polylinePoints = {{0, 0}, {100, 0}, {200, 0}, {300, 0}};
    straight.type = "ground";
    const platform::PhysicsShapeDef chain = Physics::CreateShape(straight);
    EXPECT_EQ(chain.kind, platform::PhysicsShapeKind::Chain);
    EXPECT_FALSE(chain.closed);
    auto line2 = Node::Create();
    ASSERT_NE(Physics::AddShape(*line2, chain), nullptr);
    ballDef.x = 3150;
    auto ball2 = world.CreateBody(ballDef);
    ball2->AddShape(circle);
    for (int i = 0; i < 120; ++i) world.Step(1.0 / 60);
    EXPECT_NEAR(ball2->GetY(), 20, 5);
    // A bent polyline still closes into a polygon.
    ShapeObject bent;
    bent.polylinePoints = {{0, 0}, {100, 0}, {200, -50}};
    EXPECT_EQ(Physics::CreateShape(bent).kind, platform::PhysicsShapeKind::Polygon);
    Physics::DestroyBodies(*line2);
    Physics::DestroyBodies(*map);
    Physics::DestroyBodies(*plain);
    Physics::ConnectWorld(nullptr);
}

}  // namespace
}  // namespace Vesk
