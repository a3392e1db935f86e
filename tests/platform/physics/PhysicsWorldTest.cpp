/*
 * Tests a 2D physics world measured in pixels: which shape pairs are reported or collide, when
 * contact handlers are called, how changes made inside them take effect, and how bodies,
 * materials, geometry and debug outlines behave. Small builders produce the shape, body and world
 * definitions; a test then steps the world and judges the result by positions, counters and log
 * lines. Destroying, moving or switching off a body inside a handler is answered at once but
 * carried out after the step, which explains the order of many checks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "platform/physics/PhysicsGeometry.h"
#include "platform/physics/PhysicsWorld.h"
#include "support/TestSupport.h"

namespace Vesk::platform {
namespace {

// The race's shape kinds, as fixture data: category, contact mask, collision mask and material.
struct Kind {
    // A pair is reported when each shape's category shares a bit with the other's contact mask,
    // and collides when the same holds for the collision masks. One direction is not enough: ball
    // against ground gives 1 & 15 = 1 but 17 & 4 = 0, so it is not reported, while 17 & 13 = 1 and
    // 1 & 7 = 1 make it collide.
    std::uint32_t category, contact, collision;
    double density, restitution, friction;
};
// Categories may hold several bits, such as 12 = 8 + 4 or 17 = 16 + 1, so a shape can answer to
// more than one bit of a mask.
const std::map<std::string, Kind> kKinds = {
    {"ground", {1, 4, 13, 10, 1, 1.2}},        {"obstacle", {2, 4, 13, 10, 1, 1.2}},
    {"tentPart", {3, 17, 0, 10, 1, 1.2}},      {"ingredient", {8, 16, 3, 1, 0.2, 0.5}},
    {"slow", {12, 21, 0, 10, 1, 1.2}},         {"ball", {17, 15, 7, 0, 0.45, 1.2}},
    {"basket", {24, 16, 3, 1, 0.2, 0.5}},      {"characterBody", {4, 15, 3, 10, 0, 1}},
    {"characterSensor", {16, 26, 0, 0, 0, 0}},
};

// Only masks and material are overwritten; geometry, tag and flags in def pass through. The
// definition is taken by value, so the caller's copy stays as it was. An unknown kind makes at()
// throw.
PhysicsShapeDef Shape(const std::string& kind, PhysicsShapeDef def) {
    const Kind& k = kKinds.at(kind);
    def.category = k.category;
    def.contactMask = k.contact;
    def.collisionMask = k.collision;
    def.density = k.density;
    def.restitution = k.restitution;
    def.friction = k.friction;
    return def;
}

PhysicsShapeDef Circle(double r, double cx = 0, double cy = 0) {
    PhysicsShapeDef d;
    d.kind = PhysicsShapeKind::Circle;
    d.radius = r;
    d.centerX = cx;
    d.centerY = cy;
    return d;
}

// The box is centred on the body, so a height of 20 puts its top 10 above the body's y.
PhysicsShapeDef Box(double w, double h) {
    PhysicsShapeDef d;
    d.kind = PhysicsShapeKind::Box;
    d.width = w;
    d.height = h;
    return d;
}

PhysicsShapeDef Segment(double x1, double y1, double x2, double y2) {
    PhysicsShapeDef d;
    d.kind = PhysicsShapeKind::Segment;
    d.points = {{x1, y1}, {x2, y2}};
    return d;
}

std::shared_ptr<PhysicsWorldBody> Body(PhysicsWorld& world, bool dynamic, double x, double y, int tag = 0) {
    PhysicsBodyDef def;
    def.dynamic = dynamic;
    def.x = x;
    def.y = y;
    def.tag = tag;
    return world.CreateBody(def);
}

// Negative y points down. With 32 pixels to the metre, -400 pixels per second squared is -12.5 in
// metres.
PhysicsWorldDef Gravity(double gy = -400.0) {
    PhysicsWorldDef def;
    def.gravityY = gy;
    def.pixelsPerMetre = 32.0;
    return def;
}

// Rounding in the running sum can yield one step more than seconds / dt, so callers should not
// count on an exact number of steps.
void StepFor(PhysicsWorld& world, double seconds, double dt = 1.0 / 60.0) {
    for (double t = 0; t < seconds; t += dt) world.Step(dt);
}

// Filled by the handlers during one pair's run. The normal is kept for the first begin only, while
// begins goes on counting.
struct Seen {
    int begins = 0, postSolves = 0, separates = 0;
    double nx = 0, ny = 0;  // normal of the first begin, turned to point from the falling shape down
    bool normalUnit = false;
};

TEST(PhysicsPairs, MasksDecideWhichPairsReportAndWhichCollide) {
    // The pairs the race depends on: reported to the handlers, pushed apart.
    const struct {
        const char* a;
        const char* b;
        bool reported;
        bool collides;
    } pairs[] = {
        {"characterBody", "ground", true, true},
        {"characterBody", "obstacle", true, true},
        {"characterBody", "slow", true, false},
        {"characterBody", "ball", true, true},
        {"characterSensor", "ingredient", true, false},
        {"characterSensor", "basket", true, false},
        {"characterSensor", "slow", true, false},
        {"characterSensor", "tentPart", true, false},
        {"ball", "ground", false, true},
        {"ball", "obstacle", false, true},
        {"ball", "ingredient", true, false},
        {"ball", "basket", true, false},
        {"ball", "slow", true, false},
        {"ball", "tentPart", true, false},
        {"ingredient", "ground", false, true},
        {"ingredient", "obstacle", false, true},
        {"ingredient", "characterSensor", true, false},
        {"ingredient", "ball", true, false},
        {"characterSensor", "ground", false, false},
        {"tentPart", "ground", false, false},
    };
    for (const auto& p : pairs) {
        SCOPED_TRACE(std::string(p.a) + " - " + p.b);
        // The rule itself, both ways round.
        PhysicsShape a(Shape(p.a, Circle(1)));
        // These shapes belong to no body, so the two rules have to work from the shapes' own
        // masks.
        PhysicsShape b(Shape(p.b, Circle(1)));
        EXPECT_EQ(PhysicsWorld::ReportsContact(a, b), p.reported);
        EXPECT_EQ(PhysicsWorld::ReportsContact(b, a), p.reported);
        EXPECT_EQ(PhysicsWorld::Collides(a, b), p.collides);
        EXPECT_EQ(PhysicsWorld::Collides(b, a), p.collides);

        // And in a world: a falling circle of kind a meets a static box of kind b.
        PhysicsWorld world(Gravity());
        // Each pair gets a fresh world. The circle starts 20 above its resting height of 20, since
        // the box's top is at 10 and the radius is 10.
        auto ground = Body(world, false, 0, 0, 2);
        ASSERT_TRUE(ground->AddShape(Shape(p.b, Box(400, 20))));
        auto faller = Body(world, true, 0, 40, 1);
        ASSERT_TRUE(faller->AddShape(Shape(p.a, Circle(10))));
        Seen seen;
        PhysicsContactHandlers h;
        h.begin = [&](const PhysicsContact& c) {
            if (seen.begins++ == 0) {
                // Normal from A to B; turn it to point from the faller to the box.
                const double sign = c.BodyA() == faller.get() ? 1.0 : -1.0;
                seen.nx = c.normalX * sign;
                seen.ny = c.normalY * sign;
                seen.normalUnit = std::fabs(std::hypot(c.normalX, c.normalY) - 1.0) < 1e-3;
            }
            // The world is busy for as long as a step is running, handlers included.
            EXPECT_TRUE(world.IsBusy());
            return true;
        };
        h.postSolve = [&](const PhysicsContact&) { ++seen.postSolves; };
        h.separate = [&](const PhysicsContact&) { ++seen.separates; };
        world.SetContactHandlers(h);
        StepFor(world, 1.5);
        // At rest the centre is near 20; without a collision 1.5 s of free fall ends near -410, so
        // 15 tells the two cases apart clearly.
        const bool restsOnTop = faller->GetY() > 15.0;
        EXPECT_EQ(restsOnTop, p.collides) << "y " << faller->GetY();
        EXPECT_EQ(seen.begins > 0, p.reported);
        // One begin covers the whole time a pair touches, however many steps that takes.
        EXPECT_LE(seen.begins, 1);
        // A postSolve call needs both rules: a response to solve and masks that let it be
        // reported.
        EXPECT_EQ(seen.postSolves > 0, p.reported && p.collides);
        // A pair that falls through separates again; one at rest stays in contact.
        EXPECT_EQ(seen.separates, p.reported && !p.collides ? 1 : 0);
        if (p.reported) {
            EXPECT_TRUE(seen.normalUnit);
            EXPECT_NEAR(seen.nx, 0.0, 1e-3);
            EXPECT_NEAR(seen.ny, -1.0, 1e-3);
        }
    }
}

TEST(PhysicsPairs, StaticShapesNeverMeet) {
    PhysicsWorld world(Gravity());
    auto a = Body(world, false, 0, 0);
    auto b = Body(world, false, 5, 0);
    // By the masks this pair would both report and collide, and the boxes overlap from the start;
    // that both bodies are static is what keeps it silent.
    a->AddShape(Shape("characterBody", Box(50, 50)));
    b->AddShape(Shape("ground", Box(50, 50)));
    int begins = 0;
    // The three handlers are given in the order begin, postSolve, separate, and an empty one is
    // allowed. The comma expression counts the contact and then returns true.
    world.SetContactHandlers({[&](const PhysicsContact&) { return ++begins, true; }, nullptr, nullptr});
    StepFor(world, 0.2);
    EXPECT_EQ(begins, 0);
}

TEST(PhysicsEvents, SensorContactHasAZeroNormal) {
    PhysicsWorld world(Gravity());
    auto item = Body(world, false, 0, 0);
    item->AddShape(Shape("ingredient", Segment(-5, -5, 5, 5)));
    auto runner = Body(world, true, 0, 40);
    PhysicsShapeDef sensor = Shape("characterSensor", Circle(12));
    // The sensor flag is separate from the masks. It makes the contact carry no points and a zero
    // normal; the characterSensor circles of the pair test lack it and get a real normal.
    sensor.sensor = true;
    auto sensorShape = runner->AddShape(sensor);
    ASSERT_TRUE(sensorShape);
    std::vector<PhysicsContact> begins;
    int separates = 0;
    world.SetContactHandlers({[&](const PhysicsContact& c) { return begins.push_back(c), true; }, nullptr,
                              [&](const PhysicsContact& c) {
                                  ++separates;
                                  EXPECT_EQ(c.normalX, 0.0);
                                  EXPECT_EQ(c.normalY, 0.0);
                              }});
    StepFor(world, 1.0);
    // From 40 the circle falls about 200 px in one second, through the segment and out below it,
    // which gives one begin and one separate.
    ASSERT_EQ(begins.size(), 1u);
    EXPECT_TRUE(begins[0].sensor);
    EXPECT_EQ(begins[0].normalX, 0.0);
    EXPECT_EQ(begins[0].normalY, 0.0);
    EXPECT_EQ(begins[0].pointCount, 0);
    EXPECT_EQ(begins[0].ShapeOfCategory(16), sensorShape.get());
    EXPECT_EQ(begins[0].ShapeOfCategory(8)->GetBody(), item.get());
    EXPECT_EQ(begins[0].Other(sensorShape.get())->GetCategory(), 8u);
    EXPECT_EQ(separates, 1);
}

TEST(PhysicsEvents, EventsCarryShapesBodiesAndTags) {
    PhysicsWorld world(Gravity());
    auto ground = Body(world, false, 0, 0, 77);
    int marker = 5;
    ground->SetUserData(&marker);
    PhysicsShapeDef g = Shape("ground", Box(400, 20));
    g.tag = 9;
    ground->AddShape(g);
    auto runner = Body(world, true, 0, 30, 3);
    runner->AddShape(Shape("characterBody", Circle(10)));
    bool checked = false;
    world.SetContactHandlers({[&](const PhysicsContact& c) {
                                  PhysicsShape* gs = c.ShapeOfCategory(1);
                                  EXPECT_TRUE(gs);
                                  // EXPECT_TRUE carries on after a failure, so this return keeps a
                                  // null gs from being used; ASSERT_TRUE cannot stand in a lambda
                                  // that returns bool.
                                  if (!gs) return true;
                                  EXPECT_EQ(gs->GetTag(), 9);
                                  EXPECT_EQ(gs->GetBody()->GetTag(), 77);
                                  EXPECT_EQ(gs->GetBody()->GetUserData(), &marker);
                                  EXPECT_EQ(c.Other(gs)->GetBody()->GetTag(), 3);
                                  EXPECT_GE(c.pointCount, 1);
                                  EXPECT_NEAR(c.points[0].y, 10.0, 1.0);  // on the ground's top
                                  checked = true;
                                  return true;
                              },
                              nullptr, nullptr});
    StepFor(world, 0.5);
    // Without this check the test would pass even if the handler were never called.
    EXPECT_TRUE(checked);
}

TEST(PhysicsEvents, BeginAnsweringFalseSwitchesTheResponseOff) {
    PhysicsWorld world(Gravity());
    auto ground = Body(world, false, 0, 0);
    ground->AddShape(Shape("ground", Box(400, 20)));
    auto runner = Body(world, true, 0, 40);
    runner->AddShape(Shape("characterBody", Circle(10)));
    int separates = 0;
    world.SetContactHandlers(
        {[](const PhysicsContact&) { return false; }, nullptr, [&](const PhysicsContact&) { ++separates; }});
    StepFor(world, 1.5);
    // With the response off the runner falls through, although the masks make the pair collide.
    // The contact itself lasts until the shapes part, so separate still comes.
    EXPECT_LT(runner->GetY(), -30.0);
    EXPECT_EQ(separates, 1);
}

TEST(PhysicsEvents, PostSolveComesOncePerSubStep) {
    PhysicsWorldDef def = Gravity();
    def.subSteps = 9;
    PhysicsWorld world(def);
    EXPECT_EQ(world.GetSubSteps(), 9);
    auto ground = Body(world, false, 0, 0);
    ground->AddShape(Shape("ground", Box(400, 20)));
    auto runner = Body(world, true, 0, 20);
    // The runner starts exactly at its resting height, 10 + 10 = 20, and one second lets it
    // settle. The counter is then cleared so that it holds the calls of a single Step: one contact
    // times nine sub-steps.
    runner->AddShape(Shape("characterBody", Circle(10)));
    int postSolves = 0;
    world.SetContactHandlers({nullptr, [&](const PhysicsContact&) { ++postSolves; }, nullptr});
    StepFor(world, 1.0, 1.0 / 40.0);  // settle
    postSolves = 0;
    world.Step(1.0 / 40.0);
    EXPECT_EQ(postSolves, 9);
}

// Drops a ball on the ground and returns how far it rises again. The first positive vertical
// velocity marks the bounce; from there the maximum is kept, and later bounces do not raise it
// since they are lower. A body that never rises leaves top at -1e9 and so returns a huge negative
// number.
double HighestAfterFirstBounce(double ballRestitution, double groundRestitution) {
    PhysicsWorld world(Gravity());
    auto ground = Body(world, false, 0, 0);
    PhysicsShapeDef g = Shape("ground", Box(400, 20));
    g.restitution = groundRestitution;
    ground->AddShape(g);
    auto ball = Body(world, true, 0, 210);  // 200 px above the ground's top, less its radius
    PhysicsShapeDef b = Shape("ball", Circle(10));
    b.restitution = ballRestitution;
    ball->AddShape(b);
    bool falling = true;
    double top = -1e9;
    // 240 steps of 1/120 s make 2 s. Even at restitution 0.9 the top comes in time: about 0.97 s
    // to fall 190 px and about 0.88 s to climb.
    for (int i = 0; i < 240; ++i) {
        world.Step(1.0 / 120.0);
        if (falling && ball->GetVelocityY() > 0) falling = false;
        if (!falling) top = std::max(top, ball->GetY());
    }
    return top - 20.0;  // height of the ball's centre over its resting place
}

TEST(PhysicsMaterial, BallBouncesByTheProductOfRestitutions) {
    // Dropped from 200 px, a rebound keeps restitution² of the height.
    const double bounce = HighestAfterFirstBounce(0.45, 1.0);
    // The product 0.45 x 1.0 keeps 0.2025 of the height, 40.5 px out of 200. The limits of 28.35
    // and 52.65 leave room for the stepping in time and for the centre's own drop of 190 px.
    EXPECT_GT(bounce, 200.0 * 0.45 * 0.45 * 0.7);
    EXPECT_LT(bounce, 200.0 * 0.45 * 0.45 * 1.3);
    EXPECT_GT(HighestAfterFirstBounce(0.9, 1.0), 120.0);
    // A runner of restitution 0 does not bounce off ground of restitution 1.
    EXPECT_LT(HighestAfterFirstBounce(0.0, 1.0), 2.0);
}

TEST(PhysicsQueue, BodySwitchedOffInAHandlerStopsCollidingFromTheNextStep) {
    PhysicsWorld world(Gravity());
    auto ground = Body(world, false, 0, 0);
    ground->AddShape(Shape("ground", Box(400, 20)));
    // At y 12 the circle reaches down to 2, below the ground's top at 10, so the contact begins in
    // the first step.
    auto first = Body(world, true, 0, 12);
    first->AddShape(Shape("characterBody", Circle(10)));
    int begins = 0, separates = 0;
    bool wasBusy = false;
    world.SetContactHandlers({[&](const PhysicsContact&) {
                                  ++begins;
                                  wasBusy = world.IsBusy();
                                  // The switch itself waits for the end of the step, but a handler
                                  // can already rely on the state it has just asked for.
                                  ground->SetEnabled(false);
                                  EXPECT_FALSE(ground->IsEnabled());  // answered at once
                                  return true;
                              },
                              nullptr, [&](const PhysicsContact&) { ++separates; }});
    world.Step(1.0 / 60.0);
    EXPECT_EQ(begins, 1);
    EXPECT_TRUE(wasBusy);
    EXPECT_FALSE(world.IsBusy());
    EXPECT_EQ(separates, 1);  // the contact ends when the ground is switched off after the step
    StepFor(world, 1.0);
    EXPECT_LT(first->GetY(), -100.0);
    EXPECT_EQ(begins, 1);

    // Switched on again, it carries a new runner.
    ground->SetEnabled(true);
    auto second = Body(world, true, 0, 40);
    second->AddShape(Shape("characterBody", Circle(10)));
    // The old begin handler would switch the ground off again, so it is cleared before the second
    // runner lands. The first runner is far below by now.
    world.SetContactHandlers({});
    StepFor(world, 1.5);
    EXPECT_GT(second->GetY(), 15.0);
}

// Four runners touch the ground in the same step, and the handler treats them by tag: 0 destroys
// itself, 1 spawns a body, 2 is destroyed through the world, 3 is left alone. The step is still
// working through its contacts at that moment, so these changes take effect once it is over.
TEST(PhysicsQueue, DestroyAndCreateInsideAHandlerAreSafe) {
    PhysicsWorld world(Gravity());
    auto ground = Body(world, false, 0, 0);
    ground->AddShape(Shape("ground", Box(400, 20)));
    std::vector<std::shared_ptr<PhysicsWorldBody>> runners;
    for (int i = 0; i < 4; ++i) {
        // The runners stand at x -150, -50, 50 and 150, far enough apart not to touch one another.
        runners.push_back(Body(world, true, -150 + 100 * i, 12, i));
        runners.back()->AddShape(Shape("characterBody", Circle(10)));
    }
    EXPECT_EQ(world.GetBodyCount(), 5u);
    std::shared_ptr<PhysicsWorldBody> spawned;
    int begins = 0, separates = 0;
    world.SetContactHandlers({[&](const PhysicsContact& c) {
                                  ++begins;
                                  PhysicsWorldBody* runner = c.ShapeOfCategory(4)->GetBody();
                                  if (runner->GetTag() == 0) {
                                      // Destroyed twice, switched after destruction, ground too.
                                      runner->Destroy();
                                      runner->Destroy();
                                      runner->SetEnabled(false);
                                      EXPECT_TRUE(runner->IsDestroyed());
                                  }
                                  if (runner->GetTag() == 1 && !spawned) {
                                      spawned = Body(world, true, 150, 100, 9);
                                      EXPECT_TRUE(spawned->AddShape(Shape("characterBody", Circle(10))));
                                      // The shape object exists and the body answers with its
                                      // requested position, but the fixture is made only after the
                                      // step.
                                      EXPECT_EQ(spawned->GetShapes().at(0)->FixtureCount(), 0u);  // not yet
                                      EXPECT_EQ(spawned->GetY(), 100.0);
                                  }
                                  if (runner->GetTag() == 2)
                                      world.DestroyBody(ground == nullptr ? nullptr : runners[2]);
                                  return true;
                              },
                              nullptr, [&](const PhysicsContact&) { ++separates; }});
    world.Step(1.0 / 60.0);
    // Destroying runners in the handler does not cost the others their begin.
    EXPECT_EQ(begins, 4);
    EXPECT_EQ(separates, 2);  // the two destroyed runners left the ground
    ASSERT_TRUE(spawned);
    EXPECT_EQ(spawned->GetShapes().at(0)->FixtureCount(), 1u);
    // Five at the start, plus one spawned, minus two destroyed.
    EXPECT_EQ(world.GetBodyCount(), 4u);  // ground, runners 1 and 3, the spawned one
    EXPECT_TRUE(runners[0]->IsDestroyed());
    EXPECT_EQ(runners[0]->GetShapes().at(0)->FixtureCount(), 0u);
    StepFor(world, 1.0);
    // It comes down on the spot of runner 3 but passes it: two characterBody shapes do not
    // collide, as 4 & 3 = 0. The ground stops it near 20.
    EXPECT_LT(spawned->GetY(), 100.0);  // it falls: it is in the world
    EXPECT_GT(spawned->GetY(), 15.0);   // and lands on the ground
    // Calls on a destroyed body do nothing harmful.
    runners[0]->SetVelocity(1, 1);
    runners[0]->SetTransform(1, 2, 3);
    runners[0]->ApplyTorque(5);
    EXPECT_FALSE(runners[0]->AddShape(Circle(3)));
    world.Step(1.0 / 60.0);
}

TEST(PhysicsQueue, MovesWaitForTheStepWhileKicksCountAtOnce) {
    PhysicsWorld world(Gravity());
    auto ground = Body(world, false, 0, 0);
    ground->AddShape(Shape("ground", Box(400, 20)));
    auto runner = Body(world, true, -100, 12);
    runner->AddShape(Shape("characterBody", Circle(10)));
    auto ball = Body(world, true, 100, 12);
    ball->AddShape(Shape("ball", Circle(10)));
    testing::LogCapture log;
    bool handled = false;
    world.SetContactHandlers({[&](const PhysicsContact& c) {
                                  // The flag limits the moves to the runner's first contact; a
                                  // later one would teleport and kick again.
                                  if (handled || !c.ShapeOfCategory(4)) return true;
                                  handled = true;
                                  runner->SetTransform(50, 300, 0);  // teleport: after the step
                                  EXPECT_EQ(runner->GetY(), 300.0);  // answered as asked
                                  ball->SetVelocity(0, 500);         // kick: at once
                                  EXPECT_NEAR(ball->GetVelocityY(), 500.0, 1e-3);
                                  // The refusal leaves a log line and returns, so a running step
                                  // is never entered a second time.
                                  world.Step(1.0);  // refused inside a step
                                  return true;
                              },
                              nullptr, nullptr});
    world.Step(1.0 / 60.0);
    ASSERT_TRUE(handled);
    EXPECT_TRUE(log.Contains("PHYSICS: Step inside a step is ignored"));
    // The teleport is carried out after the step's own movement, so gravity has not yet pulled the
    // runner off 300.
    EXPECT_NEAR(runner->GetX(), 50.0, 1e-3);
    EXPECT_NEAR(runner->GetY(), 300.0, 1e-3);
    // At 500 px/s a step of 1/60 s covers about 8.3 px, enough to lift the ball from 12 past 14
    // within the step in which it was kicked.
    EXPECT_GT(ball->GetY(), 14.0);  // already rising
}

TEST(PhysicsQueue, CategorySetToZeroInAHandlerIsNeverReportedAgain) {
    PhysicsWorld world(Gravity(0));
    auto item = Body(world, false, 0, 0);
    item->AddShape(Shape("ingredient", Segment(-5, -5, 5, 5)));
    int begins = 0;
    world.SetContactHandlers({[&](const PhysicsContact& c) {
                                  ++begins;
                                  // A category of 0 shares no bit with a mask, so later pairs fail
                                  // the report rule and the next two runners cross the item
                                  // without a begin.
                                  c.ShapeOfCategory(8)->SetCategory(0);
                                  return true;
                              },
                              nullptr, nullptr});
    for (int i = 0; i < 3; ++i) {
        // From -60 at 240 px/s half a second covers 120 px and ends near +60, on the far side.
        // Without gravity the path stays level, and the item does not stop the runner, as 16 & 3 =
        // 0.
        auto runner = Body(world, true, -60, 0);
        runner->AddShape(Shape("characterSensor", Circle(12)));
        runner->SetVelocity(240, 0);
        StepFor(world, 0.5);
        runner->Destroy();
    }
    EXPECT_EQ(begins, 1);
}

TEST(PhysicsQueue, HandlesOutliveTheirWorld) {
    std::shared_ptr<PhysicsWorldBody> body;
    std::shared_ptr<PhysicsShape> shape;
    {
        PhysicsWorld world(Gravity());
        body = Body(world, true, 5, 6);
        shape = body->AddShape(Circle(4));
        world.Step(0.1);
    }
    // The world's end cuts the tie to it: the body still answers its position, while the changes
    // asked for below have no world to act on.
    EXPECT_EQ(body->GetWorld(), nullptr);
    EXPECT_NEAR(body->GetX(), 5.0, 1e-9);
    body->SetEnabled(false);
    body->SetTransform(1, 1, 0);
    body->Destroy();
    EXPECT_FALSE(body->AddShape(Circle(1)));
    EXPECT_EQ(shape->GetBody(), body.get());
    // A shape does not keep its body alive: once the last handle is gone, GetBody gives null.
    body.reset();
    EXPECT_EQ(shape->GetBody(), nullptr);
    shape->SetCategory(3);  // no world to refilter in
}

TEST(PhysicsBodyTest, PixelsVelocityGravityAndTransform) {
    PhysicsWorldDef def;
    def.pixelsPerMetre = 50;
    PhysicsWorld world(def);
    auto body = Body(world, true, 10, 20);
    body->AddShape(Circle(5));
    body->SetVelocity(100, -50);
    // One second in ten steps: 10 + 100 = 110 and 20 - 50 = -30. The default world has no gravity,
    // or y would end lower.
    for (int i = 0; i < 10; ++i) world.Step(0.1);
    EXPECT_NEAR(body->GetX(), 110.0, 0.5);
    EXPECT_NEAR(body->GetY(), -30.0, 0.5);
    EXPECT_NEAR(body->GetVelocityX(), 100.0, 1e-3);

    world.SetGravity(0, -200);
    body->SetVelocity(0, 0);
    // One second at -200 brings the velocity to -200 px/s, so gravity too is given in pixels.
    for (int i = 0; i < 100; ++i) world.Step(0.01);
    EXPECT_NEAR(body->GetVelocityY(), -200.0, 1.0);

    body->SetTransform(300, 400, 90);
    EXPECT_NEAR(body->GetX(), 300.0, 1e-3);
    EXPECT_NEAR(body->GetY(), 400.0, 1e-3);
    EXPECT_NEAR(body->GetRotation(), 90.0, 1e-3);
    EXPECT_TRUE(body->IsDynamic());
}

TEST(PhysicsBodyTest, PositionOffsetMovesTheShapesNotTheAnswer) {
    PhysicsWorld world(Gravity());
    auto ground = Body(world, false, 0, 0);
    ground->AddShape(Shape("ground", Box(400, 20)));
    PhysicsBodyDef def;
    def.dynamic = true;
    def.y = 50;
    def.offsetY = 20;  // the circle sits 20 px above the answered position
    auto runner = world.CreateBody(def);
    runner->AddShape(Shape("characterBody", Circle(10)));
    EXPECT_NEAR(runner->GetY(), 50.0, 1e-3);
    // The circle's centre starts at 70 and falls 50 px to its resting height, and the answered
    // position goes from 50 to 0 with it.
    StepFor(world, 2.0);
    EXPECT_NEAR(runner->GetY(), 0.0, 1.0);  // circle centre rests at 20, the answer 20 below
}

TEST(PhysicsBodyTest, MassFixedRotationTorqueAndAngularLimit) {
    PhysicsWorld world;
    auto body = Body(world, true, 0, 0);
    body->AddShape(Shape("characterBody", Circle(16)));
    const double densityMass = body->GetMass();
    // The default world uses 32 pixels to the metre, so a radius of 16 px gives a mass of 10 x
    // 3.14159 x 0.25, about 7.85 kg.
    EXPECT_NEAR(densityMass, 10 * 3.14159265 * 0.25, 1e-3);  // 10 kg/m², radius half a metre
    // From here the mass is set by hand and no longer follows density. The checks below make sure
    // that neither later shapes nor the rotation lock bring the computed mass back.
    body->SetMass(120);
    EXPECT_NEAR(body->GetMass(), 120.0, 1e-3);
    // A sensor added without changing the mass.
    PhysicsShapeDef sensor = Shape("characterSensor", Circle(40, 0, 10));
    sensor.density = 5;
    sensor.sensor = true;
    sensor.keepBodyMass = true;
    ASSERT_TRUE(body->AddShape(sensor));
    EXPECT_NEAR(body->GetMass(), 120.0, 1e-3);
    // A shape that does add mass keeps the total set.
    ASSERT_TRUE(body->AddShape(Circle(8, 20, 0)));
    EXPECT_NEAR(body->GetMass(), 120.0, 1e-3);

    body->ApplyTorque(1e6);
    world.Step(0.1);
    EXPECT_GT(body->GetAngularVelocity(), 0.0);
    body->SetFixedRotation(true);
    EXPECT_TRUE(body->IsFixedRotation());
    EXPECT_NEAR(body->GetMass(), 120.0, 1e-3);
    // The angle is read after the lock, since the earlier torque has already turned the body.
    const double before = body->GetRotation();
    body->ApplyTorque(1e6);
    world.Step(0.1);
    EXPECT_EQ(body->GetAngularVelocity(), 0.0);
    EXPECT_NEAR(body->GetRotation(), before, 1e-6);

    auto ball = Body(world, true, 100, 0);
    ball->AddShape(Shape("ball", Circle(20)));
    EXPECT_NEAR(ball->GetMass(), 1.0, 1e-6);  // no density: one kilogram
    ball->SetAngularVelocityLimit(1.0);
    ball->ApplyTorque(1e7);
    world.Step(0.1);
    EXPECT_LE(std::fabs(ball->GetAngularVelocity()), 1.0 + 1e-6);
    // Being at the limit and not merely below it shows that the torque did act.
    EXPECT_NEAR(ball->GetAngularVelocity(), 1.0, 1e-6);
}

TEST(PhysicsShapes, BadGeometryIsRefusedWithALogLine) {
    PhysicsWorld world;
    auto body = Body(world, false, 0, 0);
    // NaN compares false with every number, so a plain test for radius <= 0 would let it through;
    // the refusal must cover it as well.
    PhysicsShapeDef nanCircle = Circle(NAN);
    PhysicsShapeDef shortSegment = Segment(0, 0, 0.1, 0);
    PhysicsShapeDef flat;
    flat.kind = PhysicsShapeKind::Polygon;
    flat.points = {{0, 0}, {10, 0}, {20, 0}};
    // Cut to two points, this polygon has no area either; the expected line shows that the count
    // is checked first.
    PhysicsShapeDef twoPoints = flat;
    twoPoints.points.resize(2);
    PhysicsShapeDef chain;
    chain.kind = PhysicsShapeKind::Chain;
    // Equal neighbours count as one point, which leaves the chain without an edge.
    chain.points = {{1, 1}, {1, 1}};
    const struct {
        const char* what;
        PhysicsShapeDef def;
        const char* line;
    } cases[] = {
        {"zero radius", Circle(0), "PHYSICS: shape not added: circle radius 0.000000 is not positive"},
        {"nan radius", nanCircle, "PHYSICS: shape not added: circle radius nan is not positive"},
        {"flat box", Box(10, 0), "PHYSICS: shape not added: box of 10.000000 x 0.000000 has no area"},
        {"short segment", shortSegment, "PHYSICS: shape not added: segment is too short"},
        {"collinear polygon", flat, "PHYSICS: shape not added: polygon has no area"},
        {"two-point polygon", twoPoints, "PHYSICS: shape not added: a polygon needs three points, not 2"},
        {"chain of one point", chain, "PHYSICS: shape not added: chain has no edge of any length"},
    };
    for (const auto& c : cases) {
        // A capture per case keeps a line logged for an earlier shape from satisfying this one.
        testing::LogCapture log;
        EXPECT_FALSE(body->AddShape(c.def)) << c.what;
        EXPECT_TRUE(log.Contains(c.line)) << c.what << ": " << (log.Lines().empty() ? "" : log.Lines()[0]);
    }
    // A refused shape leaves nothing behind in the body's list.
    EXPECT_TRUE(body->GetShapes().empty());
}

TEST(PhysicsShapes, ConcavePolygonAndChainHoldARunner) {
    // A U-shaped outline: a runner dropped into it rests on the floor of the notch.
    PhysicsWorld world(Gravity());
    auto ground = Body(world, false, 0, 0);
    PhysicsShapeDef u = Shape("ground", PhysicsShapeDef{});
    u.kind = PhysicsShapeKind::Polygon;
    u.points = {{-100, 0}, {100, 0}, {100, 100}, {40, 100}, {40, 30}, {-40, 30}, {-40, 100}, {-100, 100}};
    auto shape = ground->AddShape(u);
    ASSERT_TRUE(shape);
    // A concave outline cannot be a single convex piece, so the shape is made of several fixtures.
    EXPECT_GT(shape->FixtureCount(), 1u);
    auto runner = Body(world, true, 0, 80);
    runner->AddShape(Shape("characterBody", Circle(10)));
    StepFor(world, 2.0);
    // The notch is 80 wide with its floor at 30, and 30 plus the radius of 10 gives 40. If the
    // cutting filled the notch in, the runner could not rest there.
    EXPECT_NEAR(runner->GetY(), 40.0, 1.0);
    EXPECT_NEAR(runner->GetX(), 0.0, 1.0);

    PhysicsShapeDef chain = Shape("ground", PhysicsShapeDef{});
    chain.kind = PhysicsShapeKind::Chain;
    chain.points = {{200, 0}, {300, 0}, {300, 0}, {400, 0}, {500, 0}};
    auto track = ground->AddShape(chain);
    ASSERT_TRUE(track);
    // Five points with one repeated leave four, and so three edges.
    EXPECT_EQ(track->FixtureCount(), 3u);  // the repeated point is dropped
    auto roller = Body(world, true, 220, 10);
    roller->AddShape(Shape("characterBody", Circle(10)));
    roller->SetVelocity(150, 0);
    StepFor(world, 1.5);
    EXPECT_NEAR(roller->GetY(), 10.0, 1.0);
    // Without friction the roller would go from 220 to 445. Passing 350 means that it crossed the
    // joint at 300 without catching on it.
    EXPECT_GT(roller->GetX(), 350.0);
}

TEST(PhysicsGeometryTest, ConvexPiecesCoverTheOutline) {
    const std::vector<PhysicsPoint> outlines[] = {
        {{0, 0}, {10, 0}, {10, 10}, {0, 10}},                                          // square
        {{0, 0}, {0, 10}, {10, 10}, {10, 0}},                                          // clockwise square
        {{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}},  // U
        {{0, 0}, {4, 0}, {8, 0}, {12, 0}, {16, 0}, {20, 0}, {24, 0}, {28, 0}, {28, 5}, {0, 5}},  // ten
                                                                                                 // corners
    };
    // The cutting must accept either winding and neither lose nor double any area: the U covers
    // 900 - 200 = 700, and its pieces have to add up to that.
    for (const auto& outline : outlines) {
        auto pieces = PhysicsGeometry::ConvexPieces(outline, 0.01, 0.01);
        ASSERT_FALSE(pieces.empty());
        double area = 0;
        for (const auto& p : pieces) {
            // A piece may have eight corners at most; the outline of ten points puts this to the
            // test.
            EXPECT_LE(p.size(), 8u);
            EXPECT_TRUE(PhysicsGeometry::IsConvex(p));
            // A positive area means counter-clockwise, which must hold for the pieces of the
            // clockwise square too.
            EXPECT_GT(PhysicsGeometry::SignedArea(p), 0.0);
            area += PhysicsGeometry::SignedArea(p);
        }
        // The clockwise square has a signed area of -100, hence the absolute value.
        EXPECT_NEAR(area, std::fabs(PhysicsGeometry::SignedArea(outline)), 1e-9);
    }
}

TEST(PhysicsDebugDraw, OutlinesEveryPieceInWorldPixelsOnlyWhileOn) {
    PhysicsWorldDef def;
    def.pixelsPerMetre = 50;
    def.gravityY = -500;
    PhysicsWorld world(def);
    EXPECT_FALSE(world.IsDebugDrawOn());

    PhysicsBodyDef ground;
    ground.x = 100;
    ground.y = 50;
    auto box = world.CreateBody(ground);
    PhysicsShapeDef b;
    b.kind = PhysicsShapeKind::Box;
    b.width = 40;
    b.height = 20;
    box->AddShape(b);
    PhysicsShapeDef edge;
    edge.kind = PhysicsShapeKind::Segment;
    edge.points = {{-10, 0}, {10, 0}};
    box->AddShape(edge);

    PhysicsBodyDef ballDef;
    ballDef.dynamic = true;
    ballDef.x = -20;
    ballDef.y = 300;
    auto ball = world.CreateBody(ballDef);
    PhysicsShapeDef c;
    // The kind is left at its default, which the third outline below shows to be a circle.
    c.radius = 15;
    c.centerX = 5;
    c.density = 1;
    c.sensor = true;
    ball->AddShape(c);
    EXPECT_TRUE(world.DebugOutlines().empty());

    world.SetDebugDraw(true);
    // The indexes below rely on the order in which bodies were created and shapes added: box,
    // segment, circle.
    const auto outlines = world.DebugOutlines();
    ASSERT_EQ(outlines.size(), 3u);
    const auto& polygon = outlines[0];
    EXPECT_EQ(polygon.kind, PhysicsDebugOutline::Kind::Polygon);
    ASSERT_EQ(polygon.points.size(), 4u);
    // Comparing the extremes makes the order of the corners irrelevant. A box of 40 x 20 about
    // (100, 50) spans 80 to 120 and 40 to 60.
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (const auto& p : polygon.points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    EXPECT_NEAR(minX, 80, 1e-3);
    EXPECT_NEAR(maxX, 120, 1e-3);
    EXPECT_NEAR(minY, 40, 1e-3);
    EXPECT_NEAR(maxY, 60, 1e-3);
    EXPECT_FALSE(polygon.dynamic);

    const auto& segment = outlines[1];
    EXPECT_EQ(segment.kind, PhysicsDebugOutline::Kind::Segment);
    ASSERT_EQ(segment.points.size(), 2u);
    EXPECT_NEAR(segment.points[0].x, 90, 1e-3);
    EXPECT_NEAR(segment.points[1].x, 110, 1e-3);
    EXPECT_NEAR(segment.points[1].y, 50, 1e-3);

    const auto& circle = outlines[2];
    EXPECT_EQ(circle.kind, PhysicsDebugOutline::Kind::Circle);
    ASSERT_EQ(circle.points.size(), 1u);
    // The body's x of -20 plus the circle's own offset of 5 gives -15.
    EXPECT_NEAR(circle.points[0].x, -15, 1e-3);
    EXPECT_NEAR(circle.points[0].y, 300, 1e-3);
    EXPECT_NEAR(circle.radius, 15, 1e-4);
    EXPECT_TRUE(circle.dynamic);
    EXPECT_TRUE(circle.sensor);

    // The outlines follow the bodies, and a destroyed body has none.
    world.Step(0.5);
    // The list taken earlier is a copy that keeps the old place, so the moved ball shows only in a
    // new call.
    EXPECT_LT(world.DebugOutlines()[2].points[0].y, 300);
    ball->Destroy();
    EXPECT_EQ(world.DebugOutlines().size(), 2u);
}

}  // namespace
}  // namespace Vesk::platform
