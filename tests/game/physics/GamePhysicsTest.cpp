/*
 * Runs the game's physics layer against a real PhysicsWorld: shapes are built from map records,
 * bodies are attached to nodes, and the world is stepped at 60 frames a second to see what
 * collides and what is reported. Physics works on whichever world was last connected, so a world
 * has to be connected before bodies are made and disconnected before it goes away; WorldFixture
 * does this for most tests. Other tests check the built definitions alone, without a simulation.
 * Expected positions are in pixels, with y pointing up.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/meta/Units.h"
#include "game/physics/Physics.h"
#include "game/ui/SceneTestSupport.h"
#include "platform/physics/PhysicsWorld.h"

namespace Vesk {
namespace {

using platform::PhysicsContact;
using platform::PhysicsShapeDef;
using platform::PhysicsShapeKind;
using platform::PhysicsWorld;
using platform::PhysicsWorldBody;
using CategoryPair = std::pair<std::uint32_t, std::uint32_t>;

// A world with moderate gravity and the game's units (1000 pixels to the unit, a = 1).
struct WorldFixture {
    // Declared before the world, so the environment is set up first and torn down last.
    testing::SceneEnvironment env;
    PhysicsWorld world;
    WorldFixture()
        : world([] {
              platform::PhysicsWorldDef def;
              def.gravityY = -400;
              return def;
          }()) {
        Physics::ConnectWorld(&world);
    }
    // The destructor's body runs before the members are destroyed, so Physics has let go of the
    // world by the time it goes.
    ~WorldFixture() { Physics::ConnectWorld(nullptr); }
};

// A static slab of a map kind, its top at y = 0, made the way the maps make shapes.
NodePtr Slab(const std::string& type) {
    // The slab spans x from -300 to 300 and y from -200 to 0. A body that passes through therefore
    // ends below -200, which is the limit the falling tests use.
    auto node = Node::Create();
    ShapeObject o;
    o.x = -300;
    o.y = -200;
    o.width = 600;
    o.height = 200;
    o.rectangle = "true";
    o.type = type;
    EXPECT_TRUE(Physics::AddShape(*node, Physics::CreateShape(o)));
    Physics::PlaceBody(*node);
    return node;
}

// The body's y minus `lowest` gives the height of its lowest shape point, so different bodies can
// be started and measured alike. For the runner the value is negative, because its shapes sit far
// above the body's position: with a = 1 the offset is 468.75, so lowest is -(468.75 + 20 - 55) =
// -433.75.
struct Faller {
    NodePtr node;
    std::shared_ptr<PhysicsWorldBody> body;
    double lowest;  // how far the lowest shape point sits below the body's given position
};

// The runner, the ball and a flying ingredient as the game builds them.
Faller MakeFaller(const std::string& what) {
    Faller f;
    if (what == "runner") {
        f.node = Node::Create();
        Physics::SetCharacterBody(*f.node);
        f.body = Physics::WorldBody(*f.node);
        // The sensor hangs lowest: its centre is 0.02 units above the offset body.
        f.lowest = -(f.body->GetOffsetY() + Units::ToPixels(0.02) - Units::ToPixels(0.055));
    } else if (what == "ball") {
        f.node = Physics::CreateBeachBall();
        f.body = Physics::WorldBody(*f.node);
        f.lowest = Units::ToPixels(0.035);
    } else {
        f.node = Physics::CreateJamIngredient(true);
        f.body = Physics::WorldBody(*f.node);
        f.lowest = Units::ToPixels(0.02);
    }
    return f;
}

// Keeps the category pairs of every contact that begins, smaller category first.
void Recorder(PhysicsWorld& world, std::set<CategoryPair>& seen) {
    // The handler keeps a reference to the caller's set, which has to stay alive for as long as
    // the world is stepped. A set also folds repeats together, so a body that bounces several
    // times still counts as one pair.
    platform::PhysicsContactHandlers h;
    h.begin = [&seen](const PhysicsContact& c) {
        auto a = c.shapeA->GetCategory(), b = c.shapeB->GetCategory();
        seen.insert({std::min(a, b), std::max(a, b)});
        return true;
    };
    world.SetContactHandlers(h);
}

// The reported pairs fit a test that needs both sides: each shape's category must share a bit with
// the other's contact mask. The ball (category 17, contact mask 15) on ground (category 1, contact
// mask 4) has 15 & 1 = 1 but 17 & 4 = 0, so nothing is reported, though the two do collide. The
// runner can give two pairs on one slab, since its solid circle has category 4 and its sensor 16.
// The unknown kind stands for the world's defaults, which collide without reporting.
TEST(GamePhysics, PairsOfGameBodiesAndMapShapesReportAndCollideAsTheRaceNeeds) {
    const struct {
        const char* faller;
        const char* slab;
        std::set<CategoryPair> reported;
        bool collides;
    } rows[] = {
        {"runner", "ground", {{1, 4}}, true},
        {"runner", "obstacle", {{2, 4}}, true},
        {"runner", "slow", {{4, 12}, {12, 16}}, false},
        {"runner", "ingredient", {{8, 16}}, false},
        {"runner", "basket", {{16, 24}}, false},
        {"runner", "tentPart", {{3, 16}}, false},
        {"ball", "ground", {}, true},
        {"ball", "obstacle", {}, true},
        {"ball", "ingredient", {{8, 17}}, false},
        {"ball", "basket", {{17, 24}}, false},
        {"ball", "slow", {{12, 17}}, false},
        {"ball", "tentPart", {{3, 17}}, false},
        {"ingredient", "ground", {}, true},
        {"ingredient", "obstacle", {}, true},
        {"ingredient", "slow", {}, false},
        {"ingredient", "basket", {}, false},
        {"ball", "unknownKind", {}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.faller) + " onto " + row.slab);
        // Each row gets a world of its own, so no body or contact is left over from the row
        // before.
        WorldFixture fx;
        std::set<CategoryPair> seen;
        Recorder(fx.world, seen);
        NodePtr slab = Slab(row.slab);
        Faller f = MakeFaller(row.faller);
        ASSERT_TRUE(f.body);
        // Puts the lowest shape point 30 pixels above the slab's top. The 90 steps make 1.5
        // seconds, in which a free fall at 400 covers about 450 pixels, enough to leave the slab
        // well behind if nothing holds the body.
        f.body->SetTransform(0, f.lowest + 30, 0);
        for (int i = 0; i < 90; ++i) fx.world.Step(1.0 / 60);
        const double bottom = f.body->GetY() - f.lowest;
        if (row.collides)
            EXPECT_GT(bottom, -50) << "fell through";  // the runner's sensor hangs below its feet
        else
            EXPECT_LT(bottom, -200) << "was held up";
        // The sets are compared whole, so an extra pair fails the row just as a missing one does.
        EXPECT_EQ(seen, row.reported);
    }
}

// One body hangs still while the other drops on it, centre over centre. What counts is the nearest
// distance between the two centres during the fall, since after it a body that passed through and
// one that was knocked aside could both be far away.
TEST(GamePhysics, RunnerBallAndIngredientMeetEachOtherInTheAir) {
    const struct {
        const char* faller;
        const char* target;
        std::set<CategoryPair> reported;
        bool collides;
    } rows[] = {
        {"ball", "runner", {{4, 17}}, true},
        {"ingredient", "ball", {{8, 17}}, false},
        {"ingredient", "runner", {{8, 16}}, false},
        {"runner", "ingredient", {{8, 16}}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.faller) + " onto " + row.target);
        WorldFixture fx;
        std::set<CategoryPair> seen;
        Recorder(fx.world, seen);
        Faller target = MakeFaller(row.target);
        // Without gravity the target stays where it is put until something pushes it.
        target.body->SetGravityScale(0);
        target.body->SetTransform(0, 0, 0);
        Faller f = MakeFaller(row.faller);
        // Start just above the target's top, centre over centre.
        const double targetCentre = target.body->GetOffsetY();
        // A body's position is not its centre, so the faller's own offset is taken off again. With
        // the runner as target (offset 468.75) the ball's body starts at 588.75 and falls 120
        // pixels to the meeting point.
        f.body->SetTransform(0, targetCentre + 120 - f.body->GetOffsetY(), 0);
        double closest = 1e9;
        for (int i = 0; i < 90; ++i) {
            fx.world.Step(1.0 / 60);
            double dx =
                (f.body->GetX() + f.body->GetOffsetX()) - (target.body->GetX() + target.body->GetOffsetX());
            double dy =
                (f.body->GetY() + f.body->GetOffsetY()) - (target.body->GetY() + target.body->GetOffsetY());
            // Sampled after each step. After a fall of 120 pixels the speed is about 310 pixels a
            // second, or 5 a step, so a body that passes through is caught well within the limit
            // of 10. Ball and runner touch at 35 + 23.4 = 58.4 pixels between centres, clearly
            // above the limit of 35.
            closest = std::min(closest, std::hypot(dx, dy));
        }
        if (row.collides)
            EXPECT_GT(closest, Units::ToPixels(0.035)) << "passed through";
        else
            EXPECT_LT(closest, 10) << "was pushed away";
        EXPECT_EQ(seen, row.reported);
    }
}

TEST(GamePhysics, CreateShapeFromObjectRecords) {
    testing::SceneEnvironment env(1000, 0.5625, 0.5);  // the 540-line set: c = 0.5
    using P = std::vector<platform::PhysicsPoint>;
    // Points are scaled by c and their y is flipped, then added to the object's unscaled position:
    // (4, 6) on an object at (10, 20) gives 10 + 2 = 12 and 20 - 3 = 17. A lone point gets a
    // partner one pixel further on in x and y. Rectangles and circles keep their sizes unscaled,
    // and a circle without a radius takes half the sum of width and height, so 10 by 6 gives 8.
    const struct {
        const char* name;
        ShapeObject in;
        PhysicsShapeKind kind;
        P points;  // for segments and polygons
        double radius, cx, cy;
    } rows[] = {
        {"one point gets a second one",
         {10, 20, {{4, 6}}, {}, {}, {}, {}, {}, "ground"},
         PhysicsShapeKind::Segment,
         {{12, 17}, {13, 18}},
         0,
         0,
         0},
        {"two points: an edge, y flipped and scaled",
         {10, 20, {{0, 0}, {8, -4}}, {}, {}, {}, {}, {}, "ground"},
         PhysicsShapeKind::Segment,
         {{10, 20}, {14, 22}},
         0,
         0,
         0},
        {"a polyline of three points closes into a polygon",
         {0, 0, {}, {{0, 0}, {10, 0}, {10, 10}}, {}, {}, {}, {}, "obstacle"},
         PhysicsShapeKind::Polygon,
         {{0, 0}, {5, 0}, {5, -5}},
         0,
         0,
         0},
        {"a ground line with a hill closes underneath, a tile below its lowest point",
         {0, 0, {}, {{0, 0}, {10, 0}, {20, -10}}, {}, {}, {}, {}, "ground"},
         PhysicsShapeKind::Polygon,
         {{0, 0}, {5, 0}, {10, 5}, {10, -64}, {0, -64}},
         0,
         0,
         0},
        {"points win over a rectangle",
         {0, 0, {{0, 0}, {2, 0}}, {}, "true", 5.0, 5.0, {}, "ground"},
         PhysicsShapeKind::Segment,
         {{0, 0}, {1, 0}},
         0,
         0,
         0},
        {"rectangle: corners unscaled",
         {3, 4, {}, {}, "true", 10.0, 6.0, {}, "ground"},
         PhysicsShapeKind::Polygon,
         {{3, 10}, {13, 10}, {13, 4}, {3, 4}},
         0,
         0,
         0},
        {"rectangle \"false\" is a circle",
         {3, 4, {}, {}, "false", 10.0, 6.0, {}, "ground"},
         PhysicsShapeKind::Circle,
         {},
         8,
         3,
         4},
        {"width 2 and height 4 give radius 3",
         {1, 2, {}, {}, {}, 2.0, 4.0, {}, "ground"},
         PhysicsShapeKind::Circle,
         {},
         3,
         1,
         2},
        {"a radius wins over the size",
         {0, 0, {}, {}, {}, 2.0, 4.0, 7.0, "slow"},
         PhysicsShapeKind::Circle,
         {},
         7,
         0,
         0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ShapeObject object = row.in;
        PhysicsShapeDef def = Physics::CreateShape(object);
        EXPECT_EQ(def.kind, row.kind);
        if (row.kind == PhysicsShapeKind::Circle) {
            EXPECT_DOUBLE_EQ(def.radius, row.radius);
            EXPECT_DOUBLE_EQ(def.centerX, row.cx);
            EXPECT_DOUBLE_EQ(def.centerY, row.cy);
        } else {
            // Stops here on a different count, since the loop below indexes both lists. The order
            // of the corners is part of the check.
            ASSERT_EQ(def.points.size(), row.points.size());
            for (std::size_t i = 0; i < row.points.size(); ++i) {
                EXPECT_DOUBLE_EQ(def.points[i].x, row.points[i].x) << i;
                EXPECT_DOUBLE_EQ(def.points[i].y, row.points[i].y) << i;
            }
        }
        const ShapeKind* kind = FindShapeKind(row.in.type);
        ASSERT_TRUE(kind);
        EXPECT_EQ(def.category, kind->category);
    }
}

TEST(GamePhysics, KindsGiveMaterialsAndUnknownTypesKeepTheWorldDefaults) {
    // The masks are bit sets. Ground's collision mask 13 is 1 + 4 + 8, which shares a bit with the
    // ball (17 = 16 + 1), the runner's solid circle (4) and the ingredient (8). A collision mask
    // of 0, as for slow and tentPart, lets bodies pass.
    const struct {
        const char* type;
        std::uint32_t category, contact, collision;
        double density, restitution, friction;
    } rows[] = {
        {"ground", 1, 4, 13, 10, 1, 1.2},   {"obstacle", 2, 4, 13, 10, 1, 1.2},
        {"tentPart", 3, 17, 0, 10, 1, 1.2}, {"ingredient", 8, 16, 3, 1, 0.2, 0.5},
        {"slow", 12, 21, 0, 10, 1, 1.2},    {"ball", 17, 15, 7, 0, 0.45, 1.2},
        {"basket", 24, 16, 3, 1, 0.2, 0.5},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        PhysicsShapeDef def;
        Physics::SetPhysicsShapeProperties(def, row.type);
        EXPECT_EQ(def.category, row.category);
        EXPECT_EQ(def.contactMask, row.contact);
        EXPECT_EQ(def.collisionMask, row.collision);
        EXPECT_DOUBLE_EQ(def.density, row.density);
        EXPECT_DOUBLE_EQ(def.restitution, row.restitution);
        EXPECT_DOUBLE_EQ(def.friction, row.friction);
    }
    // The lookup is exact: a capital letter or one letter more makes the type unknown. Only the
    // three masks are compared for these.
    for (const char* other : {"", "Ground", "zappels", "grounds"}) {
        PhysicsShapeDef def;
        Physics::SetPhysicsShapeProperties(def, other);
        EXPECT_EQ(def.category, platform::kPhysicsDefaultCategory) << other;
        EXPECT_EQ(def.contactMask, platform::kPhysicsDefaultContactMask) << other;
        EXPECT_EQ(def.collisionMask, platform::kPhysicsDefaultCollisionMask) << other;
    }
}

TEST(GamePhysics, RunnerBodyOnDisplaysOfEitherShape) {
    // a = 1 on 16:9, a = 0.75 on 4:3: the body grows as a shrinks; the sensor's offset does not.
    for (double top : {0.5625, 0.75}) {
        SCOPED_TRACE(top);
        // Environment and world are made anew for each display, because the body's size is worked
        // out from the aspect coefficient when it is created.
        testing::SceneEnvironment env(1000, top, 1);
        PhysicsWorld world;
        Physics::ConnectWorld(&world);
        const double a = Units::GetAspectCoefficient();
        auto node = Node::Create();
        node->SetPixelPosition(100, 50);
        Physics::SetCharacterBody(*node);
        auto body = Physics::WorldBody(*node);
        ASSERT_TRUE(body);
        EXPECT_TRUE(body->IsDynamic());
        EXPECT_TRUE(body->IsFixedRotation());
        EXPECT_NEAR(body->GetMass(), 120, 1e-3);
        // On 16:9 this gives 23.4375 and an offset of 468.75; on 4:3 it gives 31.25 and 625. The
        // mass stays at 120 for both, so it does not follow the circle's area.
        const double r = 1000 * 0.0234375 / a;
        EXPECT_DOUBLE_EQ(body->GetOffsetY(), 20 * r);
        // The body's position is the node's own, 100 and 50; the offset is kept apart from it and
        // does not show here.
        EXPECT_NEAR(body->GetX(), 100, 1e-3);
        EXPECT_NEAR(body->GetY(), 50, 1e-3);
        ASSERT_EQ(body->GetShapes().size(), 2u);
        // The shapes are told apart by their order: the solid one first, the sensor second.
        const auto& solid = *body->GetShapes()[0];
        const auto& sensor = *body->GetShapes()[1];
        EXPECT_EQ(solid.GetCategory(), kCategoryCharacterBody);
        EXPECT_EQ(solid.GetContactMask(), 15u);
        EXPECT_EQ(solid.GetCollisionMask(), 3u);
        EXPECT_FALSE(solid.IsSensor());
        EXPECT_EQ(sensor.GetCategory(), kCategoryCharacterSensor);
        EXPECT_EQ(sensor.GetContactMask(), 26u);
        EXPECT_EQ(sensor.GetCollisionMask(), 0u);
        EXPECT_TRUE(sensor.IsSensor());
        EXPECT_EQ(Physics::NodeOfBody(body.get()), node);
        // The world is local to this pass of the loop, so Physics has to drop its pointer before
        // the pass ends.
        Physics::ConnectWorld(nullptr);
    }
}

// A ground line that climbs a hill further on: the runner on its flat start stands on the line
// itself, as on a straight one (closed by its chord, the polygon would reach over it).
TEST(GamePhysics, ARunnerStandsOnTheFlatStartOfAGroundLineWithAHill) {
    WorldFixture fx;
    auto line = [](double x, std::vector<platform::PhysicsPoint> points) {
        auto node = Node::Create();
        ShapeObject o;
        o.x = x;
        o.polylinePoints = std::move(points);
        o.type = "ground";
        EXPECT_TRUE(Physics::AddShape(*node, Physics::CreateShape(o)));
        Physics::PlaceBody(*node);
        return node;
    };
    // Record y points down, so -200 is a hill 200 pixels high. The line runs from x -1000 to 1600,
    // is flat up to 1000 and reaches the top at 1200. A straight chord between its ends would lie
    // about 77 pixels up at x 0 (1000 / 2600 * 200), and the runner there would stand on that
    // instead of the ground.
    auto hill = line(-1000, {{0, 0}, {1000, 0}, {2000, 0}, {2200, -200}, {2600, -200}});
    auto flat = line(5000, {{0, 0}, {1000, 0}, {2000, 0}});
    // Only the body is returned. Its node is released when the lambda ends, and the body goes on
    // being simulated without it.
    auto runner = [](double x, double y = 60) {
        auto node = Node::Create();
        node->SetPixelPosition(x, y);
        Physics::SetCharacterBody(*node);
        return Physics::WorldBody(*node);
    };
    auto onHill = runner(0), onFlat = runner(6000);
    ASSERT_TRUE(onHill && onFlat);
    for (int i = 0; i < 240; ++i) fx.world.Step(1.0 / 60);
    // The solid circle (offset above the node's feet) rests on the line at y 0.
    const double r = Units::ToPixels(0.0234375 / Units::GetAspectCoefficient());
    EXPECT_NEAR(onFlat->GetY() + onFlat->GetOffsetY(), r, 2) << "the straight line holds the runner";
    EXPECT_NEAR(onHill->GetY(), onFlat->GetY(), 1);
    // A slope under the runner would have pushed it sideways, so its x is checked as well as its
    // height.
    EXPECT_NEAR(onHill->GetX(), 0, 5);
    // Further on it climbs the hill's top, 200 pixels up.
    auto onTop = runner(1400, 260);
    for (int i = 0; i < 240; ++i) fx.world.Step(1.0 / 60);
    // The runner was set down 60 pixels above the hilltop, the same height as the other two above
    // their ground, and has to come to rest exactly one hill higher.
    EXPECT_NEAR(onTop->GetY(), onFlat->GetY() + 200, 1);
    Physics::DestroyBodies(*hill);
    Physics::DestroyBodies(*flat);
}

TEST(GamePhysics, TheRunnersBodyTakesTheGivenScale) {
    // Resting on a slab, a body of twice the size stands its solid circle's radius higher.
    WorldFixture fx;
    auto slab = Slab("ground");
    std::vector<double> rest;
    // Both runs use the same slab and start, and the first body is destroyed before the second is
    // made, so each scale is measured alone.
    for (double scale : {1.0, 2.0}) {
        auto node = Node::Create();
        node->SetPixelPosition(0, 100);
        Physics::SetCharacterBody(*node, scale);
        auto body = Physics::WorldBody(*node);
        ASSERT_TRUE(body);
        EXPECT_NEAR(body->GetMass(), 120, 1e-3);
        for (int i = 0; i < 240; ++i) fx.world.Step(1.0 / 60);
        rest.push_back(body->GetY());
        body->Destroy();
    }
    const double r = Units::ToPixels(0.0234375 / Units::GetAspectCoefficient());
    // At rest the circle's centre is one radius above the slab, and the body lies below that by
    // its offset. Going from r to 2r raises the body by r, about 23.4 pixels, only if the offset
    // is the same for both scales; an offset that doubled too would move it down instead.
    EXPECT_NEAR(rest[1] - rest[0], r, 1);
    Physics::DestroyBodies(*slab);
}

TEST(GamePhysics, BallAndIngredientSpritesStayWhereTheirCornerWas) {
    WorldFixture fx;
    // The picture sizes have to be known before the sprites are made, since their positions are
    // derived from them: a ball of 70 by 70 is placed at 35, 35, which leaves its lower left
    // corner at the origin.
    fx.env.sizes["beach-ball.png"] = {70, 70};
    fx.env.sizes["ingredients.png"] = {210, 40};

    auto ball = Physics::CreateBeachBall();
    EXPECT_EQ(ball->GetId(), "ball");
    EXPECT_EQ(ball->GetCameraMask(), Physics::kTrackCameraFlag);
    EXPECT_DOUBLE_EQ(ball->GetPixelX(), 35);
    EXPECT_DOUBLE_EQ(ball->GetPixelY(), 35);
    auto ballBody = Physics::WorldBody(*ball);
    ASSERT_TRUE(ballBody);
    EXPECT_TRUE(ballBody->IsDynamic());
    EXPECT_DOUBLE_EQ(ballBody->GetAngularVelocityLimit(), 1);
    ASSERT_EQ(ballBody->GetShapes().size(), 1u);
    EXPECT_EQ(ballBody->GetShapes()[0]->GetCategory(), kCategoryBall);

    const struct {
        bool dynamic;
        const char* type;
        std::uint32_t category;
    } rows[] = {{false, "ingredient", kCategoryIngredient},
                {true, "ingredient", kCategoryIngredient},
                {false, "basket", kCategoryBasket}};
    // The first argument decides whether the body moves and the type decides its category; neither
    // affects the other. Baskets use the same sprite and the same id as ingredients.
    for (const auto& row : rows) {
        auto sprite = Physics::CreateJamIngredient(row.dynamic, nullptr, row.type);
        EXPECT_EQ(sprite->GetId(), "ingredient");
        EXPECT_EQ(sprite->GetTextureName(), "ingredients.png");
        // A seventh of the strip: 40 pixels wide, so the centre sits 20 right and up.
        EXPECT_NEAR(sprite->GetPixelX(), 0.19047619 * 210 / 2, 1e-6);
        EXPECT_NEAR(sprite->GetPixelY(), 20, 1e-9);
        auto body = Physics::WorldBody(*sprite);
        ASSERT_TRUE(body);
        EXPECT_EQ(body->IsDynamic(), row.dynamic);
        EXPECT_EQ(body->GetShapes()[0]->GetCategory(), row.category);
        EXPECT_NEAR(body->GetX(), sprite->GetPixelX(), 1e-3);
    }
}

TEST(GamePhysics, SwitchingANodeOffReachesTheBodiesBelowIt) {
    WorldFixture fx;
    // The chunk has no shape of its own, so the switch has to travel down to its children. One
    // child carries a solid slab, the other a slow circle, which lets the ball through and so does
    // not disturb the drops below.
    auto chunk = Node::Create();
    auto platformNode = Slab("ground");
    chunk->AddChild(platformNode);
    auto mushroom = Node::Create();
    chunk->AddChild(mushroom);
    PhysicsShapeDef slow;
    slow.kind = PhysicsShapeKind::Circle;
    slow.radius = 30;
    Physics::SetPhysicsShapeProperties(slow, "slow");
    ASSERT_TRUE(Physics::AddShape(*mushroom, slow));

    chunk->SetBodyEnable(false);
    EXPECT_FALSE(platformNode->GetPhysicsBody()->IsEnabled());
    EXPECT_FALSE(mushroom->GetPhysicsBody()->IsEnabled());

    // A ball dropped on a switched-off platform falls through, then lands once it is back on.
    auto drop = [&] {
        // Each drop uses a new ball and destroys it after reading its height, so the second drop
        // meets only the slab. The result is the ball's lowest point after 1.5 seconds.
        Faller ball = MakeFaller("ball");
        ball.body->SetTransform(400 - 400, ball.lowest + 30, 0);
        for (int i = 0; i < 90; ++i) fx.world.Step(1.0 / 60);
        double bottom = ball.body->GetY() - ball.lowest;
        ball.body->Destroy();
        return bottom;
    };
    EXPECT_LT(drop(), -200);
    chunk->SetBodyEnable(true);
    EXPECT_TRUE(mushroom->GetPhysicsBody()->IsEnabled());
    // Only a lower limit, as the ball may still be bouncing at that moment.
    EXPECT_GT(drop(), -10);
}

TEST(GamePhysics, NodeOfBodyForgetsNodesThatAreGone) {
    WorldFixture fx;
    auto node = Node::Create();
    auto body = Physics::EnsureBody(*node, false);
    ASSERT_TRUE(body);
    EXPECT_EQ(Physics::NodeOfBody(body.get()), node);
    // Releases the only reference the test holds to the node, while `body` keeps the body object
    // alive. The lookup then has to answer null and not hand out a node that no longer exists.
    node.reset();
    EXPECT_EQ(Physics::NodeOfBody(body.get()), nullptr);
}

// Positions add up along the tree: the track at (500, 100) and the layer at (-200, 0) put the
// layer's origin at (300, 100) in the world. PlaceBodies carries node positions over to the
// bodies, and FollowBodies brings the moved bodies back into their parents' coordinates.
TEST(GamePhysics, NodesFollowTheirDynamicBodiesAndBodiesGoWithTheirTrack) {
    WorldFixture fx;
    auto track = Node::Create();
    track->SetPixelPosition(500, 100);
    auto layer = Node::Create();
    layer->SetPixelPosition(-200, 0);
    track->AddChild(layer);
    auto slab = Slab("ground");
    layer->AddChild(slab);
    auto ball = Physics::CreateBeachBall();
    layer->AddChild(ball);
    // Moving the node replaces the position the ball was created with; the body is brought to the
    // new place by PlaceBodies below, at 300 + 0 and 100 + 300.
    ball->SetPixelPosition(0, 300);
    Physics::PlaceBodies(*track);
    auto body = Physics::WorldBody(*ball);
    EXPECT_NEAR(body->GetX(), 300, 1e-3);
    EXPECT_NEAR(body->GetY(), 400, 1e-3);
    // Long enough for the bounces (restitution 0.45) to die down.
    for (int i = 0; i < 600; ++i) fx.world.Step(1.0 / 60);
    Physics::FollowBodies(*track);
    // The ball came to rest on the slab, whose top is at the layer's y 0.
    EXPECT_NEAR(ball->GetPixelX(), body->GetX() - 300, 1e-6);
    EXPECT_NEAR(ball->GetPixelY(), body->GetY() - 100, 1e-6);
    // The ball rests with its centre one radius, 35 pixels, above the slab.
    EXPECT_NEAR(ball->GetPixelY(), Units::ToPixels(0.035), 3);
    EXPECT_NEAR(slab->GetPixelY(), 0, 1e-9);  // static bodies leave their nodes alone

    const std::size_t before = fx.world.GetBodyCount();
    Physics::DestroyBodies(*track);
    // Track and layer have no bodies, so just the slab's and the ball's go. The pointer held here
    // stays valid and reports that its body was destroyed.
    EXPECT_EQ(fx.world.GetBodyCount(), before - 2);
    EXPECT_TRUE(body->IsDestroyed());
}

// Gravity is divided by the coefficient, so it grows on a squarer display: -26000 at a = 1, and
// about -34667 at a = 0.75. Only the definition is read, so no world needs to be connected.
TEST(GamePhysics, RaceGravityFollowsTheAspectCoefficient) {
    for (double top : {0.5625, 0.75}) {
        testing::SceneEnvironment env(1000, top, 1);
        auto def = Physics::RaceWorldDef();
        EXPECT_DOUBLE_EQ(def.gravityX, 0);
        EXPECT_NEAR(def.gravityY, -26000 / (0.5625 / top), 1e-6) << top;
    }
}

}  // namespace
}  // namespace Vesk
