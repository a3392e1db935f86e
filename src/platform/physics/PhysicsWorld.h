#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

#include "platform/physics/PhysicsContact.h"
#include "platform/physics/PhysicsShape.h"
#include "platform/physics/PhysicsWorldBody.h"

class b2World;
class b2Contact;

namespace Vesk::platform {

struct PhysicsWorldDef {
    double gravityX = 0.0;  // pixels per second squared
    double gravityY = 0.0;
    double pixelsPerMetre = 32.0;
    int subSteps = 1;  // Box2D steps per Step call
    int velocityIterations = 8;
    int positionIterations = 3;
    // Off by default: resting bodies keep being solved, so resting contacts keep reporting
    // post-solve events and wake-up rules never hide a change.
    bool allowSleeping = false;
    // Development builds show every shape's outline.
    bool debugDraw = false;
};

// The outline of one Box2D piece of a shape, in world pixels, as the debug drawing shows it.
struct PhysicsDebugOutline {
    enum class Kind { Polygon, Circle, Segment, Chain };
    Kind kind = Kind::Polygon;
    std::vector<PhysicsPoint> points;  // corners (polygons), ends (segments), the chain; circles: the centre
    double radius = 0.0;               // circles
    bool dynamic = false;
    bool enabled = true;
    bool sensor = false;
};

// The three contact handlers. `begin` answers whether the pair keeps its collision response
// for this contact (the masks still decide first); post-solve comes for colliding pairs only.
struct PhysicsContactHandlers {
    std::function<bool(const PhysicsContact&)> begin;
    std::function<void(const PhysicsContact&)> postSolve;
    std::function<void(const PhysicsContact&)> separate;
};

// A 2D physics world over Box2D, measured in pixels. Two shapes are reported to the handlers when
// the category of each shares a bit with the contact mask of the other, and collide when the
// category of each shares a bit with the collision mask of the other; a pair doing neither
// never meets. Static bodies never meet static bodies. The restitution and friction of a
// colliding pair are the products of the two shapes' values.
class PhysicsWorld {
public:
    explicit PhysicsWorld(const PhysicsWorldDef& def = {});
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Made at once, or right after the step when called from a contact handler.
    std::shared_ptr<PhysicsWorldBody> CreateBody(const PhysicsBodyDef& def);
    void DestroyBody(const std::shared_ptr<PhysicsWorldBody>& body);
    void SetContactHandlers(PhysicsContactHandlers handlers) { handlers_ = std::move(handlers); }

    // Advances the world by `seconds` in the configured number of sub-steps; changes queued by
    // contact handlers are applied after each sub-step.
    void Step(double seconds);
    void SetSubSteps(int subSteps) { subSteps_ = subSteps < 1 ? 1 : subSteps; }
    int GetSubSteps() const { return subSteps_; }
    void SetGravity(double x, double y);
    void SetDebugDraw(bool on) { debugDraw_ = on; }
    bool IsDebugDrawOn() const { return debugDraw_; }
    // What the debug drawing shows now: every piece of every shape of the bodies in the world;
    // empty while the debug drawing is off.
    std::vector<PhysicsDebugOutline> DebugOutlines() const;
    double GetGravityX() const { return gravityX_; }
    double GetGravityY() const { return gravityY_; }
    double GetPixelsPerMetre() const { return ppm_; }
    // True while Box2D steps or queued changes are applied: changes now wait.
    bool IsBusy() const { return busy_; }
    std::size_t GetBodyCount() const { return bodies_.size(); }
    // The bodies in the world, oldest first.
    const std::vector<std::shared_ptr<PhysicsWorldBody>>& GetBodies() const { return bodies_; }
    std::size_t GetFixtureCount() const;
    // Counts how many begin events were dropped because a body was off or going away.
    std::uint64_t GetSuppressedEvents() const { return suppressed_; }

    // The pair rule, as the world applies it.
    static bool ReportsContact(const PhysicsShape& a, const PhysicsShape& b);
    static bool Collides(const PhysicsShape& a, const PhysicsShape& b);

private:
    friend class PhysicsWorldBody;
    friend class PhysicsShape;
    class Listener;

    // Runs a change now, or queues it while the world is busy.
    void Run(std::function<void()> op);
    void Flush();
    void Forget(PhysicsWorldBody* body);
    b2World& Box2D() { return *world_; }

    void OnBegin(b2Contact* contact);
    void OnEnd(b2Contact* contact);
    void OnPreSolve(b2Contact* contact);
    void OnPostSolve(b2Contact* contact);
    bool Live(const PhysicsShape* shape) const;
    void Describe(b2Contact* contact, PhysicsContact& out) const;

    std::unique_ptr<b2World> world_;
    std::unique_ptr<Listener> listener_;
    PhysicsContactHandlers handlers_;
    std::vector<std::shared_ptr<PhysicsWorldBody>> bodies_;
    std::vector<std::function<void()>> pending_;
    std::unordered_set<b2Contact*> begun_;    // contacts the begin handler was told of
    std::unordered_set<b2Contact*> refused_;  // contacts whose begin handler answered false
    double ppm_;
    double gravityX_, gravityY_;
    int subSteps_;
    int velocityIterations_, positionIterations_;
    bool busy_ = false;
    bool debugDraw_ = false;
    std::uint64_t suppressed_ = 0;
};

}  // namespace Vesk::platform
