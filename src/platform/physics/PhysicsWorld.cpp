/*
 * Runs a Box2D world in metres behind an interface in pixels and turns Box2D's callbacks into
 * begin, post-solve and separate events. Changes to bodies and fixtures go through Run, which
 * executes them at once or queues them while busy_ is set; Step empties that queue after each
 * sub-step. A contact passes the filter, then OnBegin, then for solid pairs OnPreSolve and
 * OnPostSolve, and finally OnEnd. The sets begun_ and refused_ carry what OnBegin decided to the
 * later callbacks.
 */
#include "platform/physics/PhysicsWorld.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "platform/Log.h"

namespace Vesk::platform {

namespace {

// The pointer is written by PhysicsWorldBody::AddShape and owns nothing; it stays valid because
// the body's shape list keeps the shape alive.
PhysicsShape* ShapeOf(b2Fixture* fixture) {
    return reinterpret_cast<PhysicsShape*>(fixture->GetUserData().pointer);
}

// Queued changes may queue more (a separate handler reacting to a destroyed body); this many
// rounds means something keeps re-queuing itself.
constexpr int kMaxFlushRounds = 64;

}  // namespace

// Box2D's filter and listener in one, handing everything to the world.
class PhysicsWorld::Listener : public b2ContactFilter, public b2ContactListener {
public:
    explicit Listener(PhysicsWorld& world) : world_(world) {}
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
        const PhysicsShape* sa = ShapeOf(a);
        const PhysicsShape* sb = ShapeOf(b);
        if (!sa || !sb) return false;
        // One rule is enough to let a contact exist. A pair that only reports must pass here as
        // well, or it would get no begin event; OnPreSolve then takes away its collision response.
        return ReportsContact(*sa, *sb) || Collides(*sa, *sb);
    }
    void BeginContact(b2Contact* contact) override { world_.OnBegin(contact); }
    void EndContact(b2Contact* contact) override { world_.OnEnd(contact); }
    void PreSolve(b2Contact* contact, const b2Manifold*) override { world_.OnPreSolve(contact); }
    void PostSolve(b2Contact* contact, const b2ContactImpulse*) override { world_.OnPostSolve(contact); }

private:
    PhysicsWorld& world_;
};

// A scale that is zero, negative, infinite or not a number falls back to 32, since every
// conversion divides or multiplies by it. Gravity is kept in pixels: 320 at 32 pixels per metre
// reaches Box2D as 10 metres per second squared.
PhysicsWorld::PhysicsWorld(const PhysicsWorldDef& def)
    : ppm_(def.pixelsPerMetre > 0.0 && std::isfinite(def.pixelsPerMetre) ? def.pixelsPerMetre : 32.0),
      gravityX_(def.gravityX),
      gravityY_(def.gravityY),
      subSteps_(def.subSteps < 1 ? 1 : def.subSteps),
      velocityIterations_(def.velocityIterations),
      positionIterations_(def.positionIterations),
      debugDraw_(def.debugDraw) {
    world_ = std::make_unique<b2World>(
        b2Vec2(static_cast<float>(gravityX_ / ppm_), static_cast<float>(gravityY_ / ppm_)));
    world_->SetAllowSleeping(def.allowSleeping);
    listener_ = std::make_unique<Listener>(*this);
    world_->SetContactFilter(listener_.get());
    world_->SetContactListener(listener_.get());
}

PhysicsWorld::~PhysicsWorld() {
    // Handles may outlive the world: they keep their last values and stop reaching Box2D.
    world_->SetContactListener(nullptr);
    // Box2D holds plain pointers to the listener, and listener_ is declared after world_, so it
    // would be freed first; detaching both here and resetting world_ below keeps Box2D from
    // calling into it.
    world_->SetContactFilter(nullptr);
    for (auto& body : bodies_) {
        // Has to come before world_.reset(), which frees every b2Body and fixture these pointers
        // lead to.
        body->ReleaseBox2D();
        body->world_ = nullptr;
    }
    bodies_.clear();
    pending_.clear();
    world_.reset();
}

// Both directions must match. Category 2 with contact mask 4 against category 4 with contact mask
// 2 is reported; set either mask to 0 and the pair is silent.
bool PhysicsWorld::ReportsContact(const PhysicsShape& a, const PhysicsShape& b) {
    return (a.GetCategory() & b.GetContactMask()) != 0 && (b.GetCategory() & a.GetContactMask()) != 0;
}

bool PhysicsWorld::Collides(const PhysicsShape& a, const PhysicsShape& b) {
    return (a.GetCategory() & b.GetCollisionMask()) != 0 && (b.GetCategory() & a.GetCollisionMask()) != 0;
}

std::shared_ptr<PhysicsWorldBody> PhysicsWorld::CreateBody(const PhysicsBodyDef& def) {
    auto body = std::make_shared<PhysicsWorldBody>(this, def);
    // Listed before Create has run, so a body made inside a handler is already counted and can
    // take shapes. The queue keeps its order, so Create runs ahead of the fixtures added
    // afterwards.
    bodies_.push_back(body);
    Run([body] { body->Create(); });
    return body;
}

void PhysicsWorld::DestroyBody(const std::shared_ptr<PhysicsWorldBody>& body) {
    if (!body || body->destroyed_ || body->world_ != this) return;
    // Set at once, even if the removal waits: a second call returns early, Live drops further
    // begin and post-solve events, and a Create still in the queue does nothing.
    body->destroyed_ = true;
    Run([this, body] {
        if (body->body_) world_->DestroyBody(body->body_);  // separate events come from here
        // Follows the Box2D call because the separate handlers fired there still read the shapes.
        // The captured shared_ptr keeps the body alive after Forget removes it from the list.
        body->ReleaseBox2D();
        Forget(body.get());
    });
}

void PhysicsWorld::Forget(PhysicsWorldBody* body) {
    auto it = std::find_if(bodies_.begin(), bodies_.end(), [body](const auto& b) { return b.get() == body; });
    if (it != bodies_.end()) bodies_.erase(it);
}

void PhysicsWorld::Run(std::function<void()> op) {
    if (busy_) {
        pending_.push_back(std::move(op));
        return;
    }
    // Also set for a change that runs at once, because destroying a body fires separate handlers;
    // whatever they request is queued and then applied by Flush, instead of nesting inside this
    // change.
    busy_ = true;
    op();
    Flush();
    busy_ = false;
}

// Expects busy_ to be set by the caller, so that changes made by a running change land in pending_
// for the next round. Rounds 0 to 63 run; if anything is left after that it is dropped and logged.
void PhysicsWorld::Flush() {
    for (int round = 0; !pending_.empty(); ++round) {
        if (round == kMaxFlushRounds) {
            Log("PHYSICS: dropped " + std::to_string(pending_.size()) + " changes that kept queuing more");
            pending_.clear();
            return;
        }
        std::vector<std::function<void()>> ops;
        // Swapping gives the loop a vector of its own; appending to pending_ while iterating over
        // it could reallocate it under the loop.
        ops.swap(pending_);
        for (auto& op : ops) op();
    }
}

void PhysicsWorld::Step(double seconds) {
    if (busy_) {
        Log("PHYSICS: Step inside a step is ignored");
        return;
    }
    // Written as a negated comparison so that a NaN is turned away along with zero and negative
    // times.
    if (!(seconds > 0.0) || !std::isfinite(seconds)) return;
    // The sub-steps share the time: 1/60 s in two sub-steps gives Box2D 1/120 s twice.
    const float dt = static_cast<float>(seconds / subSteps_);
    for (int i = 0; i < subSteps_; ++i) {
        busy_ = true;
        world_->Step(dt, velocityIterations_, positionIterations_);
        for (auto& body : bodies_) {
            b2Body* b = body->body_;
            const double limit = body->angularLimit_;
            // A negative limit means no limit, while 0 stops the spin altogether.
            if (!b || !body->dynamic_ || limit < 0.0) continue;
            const double w = b->GetAngularVelocity();
            // Clamps the size and keeps the direction: with a limit of 5, a spin of -7 becomes -5.
            // It runs after every sub-step, so the next one starts within the limit.
            if (std::fabs(w) > limit) b->SetAngularVelocity(static_cast<float>(w < 0 ? -limit : limit));
        }
        Flush();
        busy_ = false;
    }
}

void PhysicsWorld::SetGravity(double x, double y) {
    gravityX_ = x;
    gravityY_ = y;
    world_->SetGravity(b2Vec2(static_cast<float>(x / ppm_), static_cast<float>(y / ppm_)));
}

std::vector<PhysicsDebugOutline> PhysicsWorld::DebugOutlines() const {
    std::vector<PhysicsDebugOutline> out;
    if (!debugDraw_) return out;
    for (const auto& body : bodies_) {
        const b2Body* b = body->body_;
        if (!b) continue;
        const b2Transform& t = b->GetTransform();
        // Uses the body's Box2D transform, so the outline shows where the simulation has the
        // piece, position offset included.
        auto toPixels = [&](const b2Vec2& local) {
            const b2Vec2 w = b2Mul(t, local);
            return PhysicsPoint{w.x * ppm_, w.y * ppm_};
        };
        for (const auto& shape : body->shapes_)
            for (const b2Fixture* fixture : shape->fixtures_) {
                PhysicsDebugOutline o;
                o.dynamic = body->dynamic_;
                o.enabled = body->enabled_;
                o.sensor = shape->sensor_;
                const b2Shape* s = fixture->GetShape();
                switch (s->GetType()) {
                    case b2Shape::e_circle: {
                        const auto* c = static_cast<const b2CircleShape*>(s);
                        o.kind = PhysicsDebugOutline::Kind::Circle;
                        o.points.push_back(toPixels(c->m_p));
                        o.radius = c->m_radius * ppm_;
                        break;
                    }
                    case b2Shape::e_edge: {
                        const auto* e = static_cast<const b2EdgeShape*>(s);
                        // Chain shapes arrive here too, one outline per edge, because the body
                        // builds them from separate edge shapes.
                        o.kind = PhysicsDebugOutline::Kind::Segment;
                        o.points = {toPixels(e->m_vertex1), toPixels(e->m_vertex2)};
                        break;
                    }
                    case b2Shape::e_polygon: {
                        const auto* p = static_cast<const b2PolygonShape*>(s);
                        o.kind = PhysicsDebugOutline::Kind::Polygon;
                        for (int i = 0; i < p->m_count; ++i) o.points.push_back(toPixels(p->m_vertices[i]));
                        break;
                    }
                    case b2Shape::e_chain: {
                        const auto* c = static_cast<const b2ChainShape*>(s);
                        o.kind = PhysicsDebugOutline::Kind::Chain;
                        for (int i = 0; i < c->m_count; ++i) o.points.push_back(toPixels(c->m_vertices[i]));
                        break;
                    }
                    default:
                        // Continues the fixture loop, so an unknown type adds no half-filled
                        // outline.
                        continue;
                }
                out.push_back(std::move(o));
            }
    }
    return out;
}

std::size_t PhysicsWorld::GetFixtureCount() const {
    std::size_t n = 0;
    for (const auto& body : bodies_) {
        for (const auto& shape : body->shapes_) n += shape->fixtures_.size();
    }
    return n;
}

// The flags change as soon as a body is disabled or destroyed, while Box2D may only follow after
// the step; checking them here silences the body for the rest of that step.
bool PhysicsWorld::Live(const PhysicsShape* shape) const {
    const PhysicsWorldBody* body = shape ? shape->body_ : nullptr;
    return body && !body->destroyed_ && body->enabled_;
}

void PhysicsWorld::Describe(b2Contact* contact, PhysicsContact& out) const {
    out.shapeA = ShapeOf(contact->GetFixtureA());
    out.shapeB = ShapeOf(contact->GetFixtureB());
    out.sensor = contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor();
    out.normalX = out.normalY = 0.0;
    out.pointCount = 0;
    const b2Manifold* manifold = contact->GetManifold();
    // Sensors have no manifold and an ended contact may have no points: both keep a zero normal.
    if (out.sensor || manifold->pointCount <= 0) return;
    b2WorldManifold wm;
    wm.normal.SetZero();
    contact->GetWorldManifold(&wm);
    if (!std::isfinite(wm.normal.x) || !std::isfinite(wm.normal.y)) return;
    out.normalX = wm.normal.x;
    out.normalY = wm.normal.y;
    // Box2D manifolds hold at most two points. Points are converted to pixels, whereas the normal
    // is a unit vector from shape A to shape B and needs no scaling.
    out.pointCount = std::min<int>(manifold->pointCount, 2);
    for (int i = 0; i < out.pointCount; ++i) {
        out.points[i].x = wm.points[i].x * ppm_;
        out.points[i].y = wm.points[i].y * ppm_;
    }
}

void PhysicsWorld::OnBegin(b2Contact* contact) {
    PhysicsShape* a = ShapeOf(contact->GetFixtureA());
    PhysicsShape* b = ShapeOf(contact->GetFixtureB());
    if (!a || !b || !ReportsContact(*a, *b)) return;
    if (!Live(a) || !Live(b)) {
        ++suppressed_;
        return;
    }
    // Recorded even without a begin handler and before calling one, so OnEnd can pair it. A
    // suppressed begin is not recorded and therefore gets no separate event.
    begun_.insert(contact);
    if (!handlers_.begin) return;
    PhysicsContact info;
    Describe(contact, info);
    if (!handlers_.begin(info)) refused_.insert(contact);
}

void PhysicsWorld::OnPreSolve(b2Contact* contact) {
    PhysicsShape* a = ShapeOf(contact->GetFixtureA());
    PhysicsShape* b = ShapeOf(contact->GetFixtureB());
    // Box2D enables a contact again on each update, so the refusal has to be repeated every step;
    // refused_ remembers the handler's answer until the contact ends.
    if (!a || !b || !Collides(*a, *b) || !Live(a) || !Live(b) || refused_.count(contact)) {
        contact->SetEnabled(false);
        return;
    }
    // Materials of a pair multiply: a ball of restitution 0.45 on ground of 1 keeps 0.45 of its
    // speed, and a runner of restitution 0 does not bounce at all (Box2D would take the larger).
    contact->SetRestitution(static_cast<float>(a->GetRestitution() * b->GetRestitution()));
    // Two shapes with the default friction of 0.2 get 0.04 here, where Box2D's own mix, the
    // geometric mean, would give 0.2.
    contact->SetFriction(static_cast<float>(a->GetFriction() * b->GetFriction()));
}

void PhysicsWorld::OnPostSolve(b2Contact* contact) {
    // A refused or non-colliding contact was disabled in OnPreSolve, so Box2D does not solve it
    // and this callback does not come.
    if (!handlers_.postSolve || !begun_.count(contact)) return;
    PhysicsShape* a = ShapeOf(contact->GetFixtureA());
    PhysicsShape* b = ShapeOf(contact->GetFixtureB());
    if (!a || !b || !ReportsContact(*a, *b) || !Live(a) || !Live(b)) return;
    PhysicsContact info;
    Describe(contact, info);
    handlers_.postSolve(info);
}

// Both sets must forget the pointer, handler or not: Box2D reuses contact memory, and a stale
// entry would pass its answer to an unrelated contact. Live is not asked, so a body being
// destroyed still gets its separate event.
void PhysicsWorld::OnEnd(b2Contact* contact) {
    refused_.erase(contact);
    // Every begin is answered by one separate, even if the shapes changed category meanwhile.
    if (begun_.erase(contact) == 0 || !handlers_.separate) return;
    PhysicsContact info;
    Describe(contact, info);
    handlers_.separate(info);
}

}  // namespace Vesk::platform
