/*
 * Checks how RaceContacts turns physics contacts into race events. ClassifyBegin and IsStanding
 * decide from two shape categories and the contact normal alone, RepeatHits decides when a run of
 * hits earns a teleport, and RaceContacts acts on contacts by calling a RaceContactTarget.
 * FakeRace is that target here and records the requests in calls, so the order of effects can be
 * compared. Shapes come from a real physics world, but apart from the pick-up test, which steps
 * it, contacts are made by hand and passed to Begin, PostSolve and Separate.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/physics/ShapeKind.h"
#include "game/race/RaceContacts.h"
#include "platform/physics/PhysicsWorld.h"
#include "support/TestSupport.h"

namespace Vesk {
namespace {

using platform::PhysicsContact;
using platform::PhysicsShape;
using platform::PhysicsShapeDef;

// Records what the handlers ask of the race.
struct FakeRace : RaceContactTarget {
    int score = 0;
    int carried = 10;
    bool hurt = false;
    std::vector<std::string> calls;
    // One entry per TakeAHit call, a refused one included, so its size counts the hits; an entry
    // without a value means no teleport was asked for.
    std::vector<std::optional<Point>> teleports;
    Point at{5, 2};
    bool rising = false;

    Point PlayerPosition() const override { return at; }
    bool PlayerRising() const override { return rising; }
    bool CanTakeAHit() const override { return !hurt; }
    HitResult TakeAHit(const std::optional<Point>& teleport) override {
        teleports.push_back(teleport);
        // The loss is at most 5 and no more than is carried: 7 gives 5 and leaves 2, and the next
        // hit takes those 2.
        const int lost = hurt ? 0 : std::min(5, carried);
        carried -= lost;
        calls.push_back("hit " + std::to_string(lost));
        return {lost, carried};
    }
    int AddScore(int points) override {
        carried += points;
        calls.push_back("score +" + std::to_string(points));
        return carried;
    }
    void AnimateBasket(int s) override { calls.push_back("basket " + std::to_string(s)); }
    void ThrowIngredients(int lost, Point from) override {
        calls.push_back("throw " + std::to_string(lost) + " from y " +
                        std::to_string(static_cast<int>(from.y)));
    }
    void PickedUp(PhysicsShape&, bool basket) override {
        calls.push_back(basket ? "picked basket" : "picked");
    }
    void KickBall(PhysicsShape&, PhysicsShape& other) override {
        calls.push_back("kick by " + std::to_string(other.GetCategory()));
    }
    void OnAir() override { calls.push_back("air"); }
    void PlaySound(const std::string& file) override { calls.push_back("sound " + file); }
    void ScriptContactBegin(const PhysicsContact&) override { calls.push_back("script begin"); }
    void ScriptContactSeparate(const PhysicsContact&) override { calls.push_back("script separate"); }
};

TEST(RaceContactsTest, BeginClassification) {
    // Either shape can come first in a contact, so shape is the index, 0 or 1, of the one the
    // event is about, and -1 when there is none. The size of normalY separates side from top: 0.7
    // and -0.7 are hits while 0.70711 and -1.0 are not, so the limit lies near the sine of 45
    // degrees.
    const struct {
        std::uint32_t a, b;
        double normalY;
        BeginKind kind;
        int shape;
    } rows[] = {
        {kCategoryCharacterBody, kCategoryObstacle, 0.0, BeginKind::ObstacleHit, 1},
        {kCategoryObstacle, kCategoryCharacterBody, 0.7, BeginKind::ObstacleHit, 0},
        {kCategoryCharacterBody, kCategoryObstacle, -0.7, BeginKind::ObstacleHit, 1},
        {kCategoryCharacterBody, kCategoryObstacle, 0.70711, BeginKind::None, -1},  // landing on top
        {kCategoryCharacterBody, kCategoryObstacle, -1.0, BeginKind::None, -1},
        {kCategoryCharacterBody, kCategoryGround, 0.0, BeginKind::None, -1},
        {kCategoryCharacterSensor, kCategoryIngredient, 0.0, BeginKind::PickUp, 1},
        {kCategoryBasket, kCategoryCharacterSensor, 0.0, BeginKind::PickUp, 0},
        {kCategoryBall, kCategoryIngredient, 0.0, BeginKind::PickUp, 1},  // the ball collects too
        {kCategoryIngredient, kCategoryBasket, 0.0, BeginKind::PickUp, 0},
        {kCategoryBall, kCategoryCharacterBody, 0.0, BeginKind::Ball, 0},
        {kCategorySlow, kCategoryBall, 0.0, BeginKind::Ball, 1},
        {kCategoryTentPart, kCategoryBall, 0.0, BeginKind::Ball, 1},
        {kCategoryCharacterSensor, kCategorySlow, 0.0, BeginKind::None, -1},
        {0, kCategoryCharacterSensor, 0.0, BeginKind::None, -1},  // a collected pick-up
    };
    for (const auto& r : rows) {
        const BeginDecision d = ClassifyBegin(r.a, r.b, r.normalY);
        EXPECT_EQ(d.kind, r.kind) << r.a << "/" << r.b << " n " << r.normalY;
        EXPECT_EQ(d.shape, r.shape) << r.a << "/" << r.b;
    }
}

TEST(RaceContactsTest, StandingOnGroundOrObstacles) {
    // Here the sign of normalY matters, and it turns round with the order of the shapes: with the
    // runner first, ground below is -1.0, with the ground first it is 1.0. A sideways normal of
    // 0.0 still counts as standing. Contacts of the runner's sensor or of the ball do not.
    const struct {
        std::uint32_t a, b;
        double normalY;
        bool standing;
    } rows[] = {
        {kCategoryCharacterBody, kCategoryGround, -1.0, true},   // ground below the runner
        {kCategoryGround, kCategoryCharacterBody, 1.0, true},    // same, the other order
        {kCategoryCharacterBody, kCategoryObstacle, 0.0, true},  // a wall counts
        {kCategoryCharacterBody, kCategoryGround, 1.0, false},   // a ceiling does not
        {kCategoryGround, kCategoryCharacterBody, -1.0, false},
        {kCategoryCharacterBody, kCategoryGround, 0.70711, false},
        {kCategoryCharacterSensor, kCategoryGround, -1.0, false},
        {kCategoryBall, kCategoryGround, -1.0, false},
    };
    for (const auto& r : rows)
        EXPECT_EQ(IsStanding(r.a, r.b, r.normalY), r.standing) << r.a << "/" << r.b << " " << r.normalY;
}

TEST(RaceContactsTest, RepeatedHitsAskForATeleportOnTheThird) {
    // Only the addresses of these integers serve, as three distinct obstacles; their values play
    // no part.
    int one = 0, two = 0, three = 0;
    // The order of hits matters and not just the number on each obstacle: one, two, one, two and
    // one, two, two, one hit both obstacles twice, but only the first asks for a teleport. A
    // teleport starts the count afresh, so six hits on one obstacle give it on the third and the
    // sixth.
    const struct {
        std::string name;
        std::vector<const void*> hits;
        std::vector<bool> teleports;
    } rows[] = {
        {"same obstacle", {&one, &one, &one}, {false, false, true}},
        {"alternating", {&one, &two, &one, &two}, {false, false, false, true}},
        {"moving on to a second", {&one, &two, &two, &two}, {false, false, false, true}},
        {"back to the first after a repeat", {&one, &two, &two, &one}, {false, false, false, false}},
        {"third obstacle restarts", {&one, &one, &three, &three}, {false, false, false, false}},
        {"after a teleport", {&one, &one, &one, &one, &one, &one}, {false, false, true, false, false, true}},
    };
    for (const auto& r : rows) {
        RepeatHits hits;
        for (std::size_t i = 0; i < r.hits.size(); ++i)
            EXPECT_EQ(hits.Hit(r.hits[i]), r.teleports[i]) << r.name << " hit " << i;
    }
}

// Shapes made in a real world so the handlers see what the race sees.
struct World {
    // Declared before bodies, so on destruction the bodies are released first and the world last.
    platform::PhysicsWorld world;
    std::vector<std::shared_ptr<platform::PhysicsWorldBody>> bodies;
    // Creates one body with a single circle of the given category. The returned pointer does not
    // own the shape, so it is to be used only while this World exists.
    PhysicsShape* Add(std::uint32_t category, bool dynamic, double x, double y, bool sensor = true) {
        platform::PhysicsBodyDef body;
        body.dynamic = dynamic;
        body.x = x;
        body.y = y;
        body.gravityScale = 0;
        bodies.push_back(world.CreateBody(body));
        PhysicsShapeDef def;
        def.kind = platform::PhysicsShapeKind::Circle;
        def.radius = 20;
        def.density = 1;
        def.category = category;
        def.sensor = sensor;
        // The masks of pick-ups and balls are copied from the game's own shape kinds, so that a
        // stepped world pairs them by the same rules; a category matched neither here nor below
        // keeps the default masks of the definition.
        for (std::string_view type : {"ingredient", "basket", "ball"})
            if (const ShapeKind* k = FindShapeKind(type); k && k->category == category) {
                def.contactMask = k->contactMask;
                def.collisionMask = k->collisionMask;
            }
        if (category == kCategoryCharacterSensor) {
            def.contactMask = CharacterSensorKind().contactMask;
            def.collisionMask = CharacterSensorKind().collisionMask;
        }
        return bodies.back()->AddShape(def).get();
    }
};

TEST(RaceContactsTest, PickUpCountedOnceWhenRunnerAndBallTouchItInOneStep) {
    const struct {
        std::string name;
        std::uint32_t pickUp;
        bool dynamic;
        int expected;
    } rows[] = {
        {"map ingredient", kCategoryIngredient, false, 1},
        {"map basket", kCategoryBasket, false, 10},
        {"thrown ingredient", kCategoryIngredient, true, 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        World w;
        FakeRace race;
        // Starting from nothing, the amount carried at the end is the sum of the points: 1 for an
        // ingredient, 10 for a basket. A double count would give 2 or 20.
        race.carried = 0;
        RaceContacts contacts(race);
        w.world.SetContactHandlers({[&](const PhysicsContact& c) { return contacts.Begin(c); },
                                    [&](const PhysicsContact& c) { contacts.PostSolve(c); },
                                    [&](const PhysicsContact& c) { contacts.Separate(c); }});
        // Three circles of radius 20 with centres at most 10 apart overlap from the beginning, so
        // both the runner's sensor and the ball can begin contact with the pick-up in the single
        // step below.
        w.Add(r.pickUp, r.dynamic, 0, 0);
        w.Add(kCategoryCharacterSensor, true, 5, 0);
        w.Add(kCategoryBall, true, -5, 0);
        contacts.NewStep();
        w.world.Step(1.0 / 40);
        EXPECT_EQ(race.carried, r.expected);
        EXPECT_EQ(std::count(race.calls.begin(), race.calls.end(),
                             r.pickUp == kCategoryBasket ? "picked basket" : "picked"),
                  1);
    }
}

// Builds a contact by hand, so a handler can be called with a chosen normal and order of shapes
// without stepping the world.
PhysicsContact Contact(PhysicsShape* a, PhysicsShape* b, double nx, double ny) {
    PhysicsContact c;
    c.shapeA = a;
    c.shapeB = b;
    c.normalX = nx;
    c.normalY = ny;
    return c;
}

// Pressed against an obstacle after the hit (it came while the runner was immune, or the runner
// was put back right onto it): no new contact begins, yet the runner must not stand there for good.
TEST(RaceContactsTest, ARunnerStillPressedAgainstAnObstacleIsHitAgainUntilItIsPutPast) {
    World w;
    PhysicsShape* body = w.Add(kCategoryCharacterBody, true, 0, 0, false);
    PhysicsShape* crab = w.Add(kCategoryObstacle, false, 0, 0, false);
    FakeRace race;
    race.carried = 20;
    RaceContacts contacts(race);
    const PhysicsContact side = Contact(body, crab, 1.0, 0.0);
    race.hurt = true;  // immune when it runs into the crab: that hit takes nothing
    // Counts as the first of three hits although it takes nothing; the repeated ones from NewStep
    // are the second and the third.
    contacts.Begin(side);
    ASSERT_EQ(race.teleports.size(), 1u);
    // While it cannot be hit, the steps leave it alone.
    for (int i = 0; i < 5; ++i) contacts.NewStep();
    EXPECT_EQ(race.teleports.size(), 1u);
    // Once it can, the next step hits it; the third hit on the one crab puts it ahead.
    race.hurt = false;
    contacts.NewStep();
    ASSERT_EQ(race.teleports.size(), 2u);
    EXPECT_FALSE(race.teleports[1].has_value());
    EXPECT_EQ(race.carried, 15);
    contacts.NewStep();
    ASSERT_EQ(race.teleports.size(), 3u);
    ASSERT_TRUE(race.teleports[2].has_value());
    EXPECT_DOUBLE_EQ(race.teleports[2]->x, race.at.x + RaceContacts::kTeleportX);
    // Once it has left the crab, steps hit nothing.
    contacts.Separate(side);
    for (int i = 0; i < 5; ++i) contacts.NewStep();
    EXPECT_EQ(race.teleports.size(), 3u);
    // Nor when it ran into it and then got on top of it without letting go.
    contacts.Begin(side);
    ASSERT_EQ(race.teleports.size(), 4u);
    contacts.PostSolve(Contact(body, crab, 0.0, 1.0));
    for (int i = 0; i < 5; ++i) contacts.NewStep();
    EXPECT_EQ(race.teleports.size(), 4u);
}

TEST(RaceContactsTest, HitsThrowWhatWasLostAndHurtRunnersLoseNothing) {
    World w;
    PhysicsShape* body = w.Add(kCategoryCharacterBody, true, 0, 0, false);
    PhysicsShape* wall = w.Add(kCategoryObstacle, false, 0, 0, false);
    PhysicsShape* other = w.Add(kCategoryObstacle, false, 0, 0, false);
    FakeRace race;
    race.carried = 7;
    RaceContacts contacts(race);
    PhysicsContact side = Contact(body, wall, 1.0, 0.0);
    EXPECT_TRUE(contacts.Begin(side));
    EXPECT_EQ(race.carried, 2);
    // The new amount is shown before the lost ingredients are thrown, and the script hears of the
    // contact last. The throw starts at y 5, which is 3 above the runner's position at y 2.
    EXPECT_EQ(race.calls,
              (std::vector<std::string>{"hit 5", "basket 2", "throw 5 from y 5", "script begin"}));
    race.calls.clear();
    race.hurt = true;
    contacts.Begin(side);
    EXPECT_EQ(race.calls, (std::vector<std::string>{"hit 0", "script begin"}));
    // The hurt hit still counted: the third brings the teleport 6 ahead and 4 up.
    race.hurt = false;
    // The shapes are swapped and the normal turned round; it has to count as the same obstacle for
    // this to be the third hit.
    contacts.Begin(Contact(wall, body, -1.0, 0.0));
    ASSERT_EQ(race.teleports.size(), 3u);
    EXPECT_FALSE(race.teleports[1].has_value());
    ASSERT_TRUE(race.teleports[2].has_value());
    EXPECT_DOUBLE_EQ(race.teleports[2]->x, 11);
    EXPECT_DOUBLE_EQ(race.teleports[2]->y, 6);
    EXPECT_EQ(race.carried, 0) << "2 left, 2 lost";
    // Landing on top is no hit.
    race.calls.clear();
    contacts.Begin(Contact(body, other, 0.0, -1.0));
    EXPECT_EQ(race.calls, (std::vector<std::string>{"script begin"}));
}

TEST(RaceContactsTest, GroundFlagFollowsPostSolveAndSeparate) {
    World w;
    PhysicsShape* body = w.Add(kCategoryCharacterBody, true, 0, 0, false);
    PhysicsShape* ground = w.Add(kCategoryGround, false, 0, 0, false);
    PhysicsShape* ball = w.Add(kCategoryBall, true, 0, 0, false);
    FakeRace race;
    RaceContacts contacts(race);
    // The normal points from the first shape to the second, so upward from the runner means a
    // ceiling; the same normal with the ground first means the runner is on top.
    contacts.PostSolve(Contact(body, ground, 0.0, 1.0));
    EXPECT_FALSE(contacts.OnGround()) << "ground above the runner";
    contacts.PostSolve(Contact(ground, body, 0.0, 1.0));
    EXPECT_TRUE(contacts.OnGround());
    EXPECT_FALSE(contacts.Separate(Contact(ball, ground, 0.0, 1.0)));
    EXPECT_TRUE(contacts.OnGround()) << "the ball leaving the ground is not the runner";
    EXPECT_FALSE(contacts.Separate(Contact(ground, body, 0.0, 1.0)));
    EXPECT_FALSE(contacts.OnGround());
    // PostSolve adds nothing to calls. The ball's separation reaches only the script, while the
    // runner's reports air before the script is told.
    EXPECT_EQ(race.calls, (std::vector<std::string>{"script separate", "air", "script separate"}));

    // The step in which a jump lifts the runner off still solves the ground contact: no standing.
    race.rising = true;
    contacts.PostSolve(Contact(ground, body, 0.0, 1.0));
    EXPECT_FALSE(contacts.OnGround()) << "rising";
    race.rising = false;
    contacts.PostSolve(Contact(ground, body, 0.0, 1.0));
    EXPECT_TRUE(contacts.OnGround());
}

TEST(RaceContactsTest, BallKicksLogAndPlay) {
    testing::LogCapture log;
    World w;
    PhysicsShape* ball = w.Add(kCategoryBall, true, 0, 0, false);
    PhysicsShape* slow = w.Add(kCategorySlow, false, 0, 0, true);
    FakeRace race;
    RaceContacts contacts(race);
    // The ball is the second shape here; the kick is passed the other one, whose category is the
    // 12 in the expected text.
    contacts.Begin(Contact(slow, ball, 0.0, 0.0));
    EXPECT_TRUE(log.Contains("ball"));
    EXPECT_EQ(race.calls,
              (std::vector<std::string>{"sound data/game/sounds/ball.mp3", "kick by 12", "script begin"}));
}

}  // namespace
}  // namespace Vesk
