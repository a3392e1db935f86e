/*
 * Represents one body of the world: it turns shape descriptions in pixels into Box2D fixtures, and
 * keeps position, speed and mass settings usable while no b2Body exists. Create builds the b2Body
 * from the stored fields, and AddShape checks the geometry first and then attaches fixtures.
 * Changes that Box2D refuses during a step go through the world's Run, while velocities, forces
 * and gravity scale are applied directly. A non-null body_ implies a non-null world_, because the
 * world clears body_ before it lets go of a body.
 */
#include "platform/physics/PhysicsWorldBody.h"

#include <box2d/box2d.h>

#include <cmath>
#include <numbers>
#include <string>
#include <variant>

#include "platform/Log.h"
#include "platform/physics/PhysicsGeometry.h"
#include "platform/physics/PhysicsWorld.h"

namespace Vesk::platform {

namespace {

using Geometry = std::variant<b2CircleShape, b2EdgeShape, b2PolygonShape>;

// Degrees in one radian, about 57.3. Rotation changes sign on its way to Box2D, so a stored 90
// becomes an angle of about -1.571, and GetRotation reverses both steps.
constexpr double kDegrees = 180.0 / std::numbers::pi;

bool Finite(double v) {
    return std::isfinite(v);
}

// Turns a shape description in pixels into Box2D shapes in metres, refusing what Box2D would
// choke on (no area, corners on top of each other, numbers that are not numbers).
bool BuildGeometry(const PhysicsShapeDef& def, double ppm, std::vector<Geometry>& out, std::string& why) {
    // Limits in pixels, taken from Box2D's tolerance. With the usual slop of 0.005 m and 32 pixels
    // per metre, the slop is 0.16 pixels, minEdge 0.32 pixels and minArea about 0.1 square pixels.
    const double minEdge = 2.0 * b2_linearSlop * ppm;
    const double minArea = 4.0 * (b2_linearSlop * ppm) * (b2_linearSlop * ppm);
    auto m = [ppm](double px) { return static_cast<float>(px / ppm); };
    // Checked for every kind, including those that do not use the centre.
    if (!Finite(def.centerX) || !Finite(def.centerY)) {
        why = "centre is not a number";
        return false;
    }
    for (const PhysicsPoint& p : def.points) {
        if (!Finite(p.x) || !Finite(p.y)) {
            why = "a point is not a number";
            return false;
        }
    }
    switch (def.kind) {
        case PhysicsShapeKind::Circle: {
            if (!Finite(def.radius) || def.radius <= 0.0) {
                why = "circle radius " + std::to_string(def.radius) + " is not positive";
                return false;
            }
            b2CircleShape c;
            c.m_radius = m(def.radius);
            c.m_p.Set(m(def.centerX), m(def.centerY));
            out.emplace_back(c);
            return true;
        }
        case PhysicsShapeKind::Box: {
            if (!Finite(def.width) || !Finite(def.height) || def.width < minEdge || def.height < minEdge) {
                why = "box of " + std::to_string(def.width) + " x " + std::to_string(def.height) +
                      " has no area";
                return false;
            }
            b2PolygonShape box;
            // SetAsBox takes half extents: 64 x 32 pixels at 32 pixels per metre is passed as 1
            // and 0.5 metres. The centre moves the corners relative to the body's origin.
            box.SetAsBox(m(def.width / 2), m(def.height / 2), b2Vec2(m(def.centerX), m(def.centerY)), 0.0f);
            out.emplace_back(box);
            return true;
        }
        case PhysicsShapeKind::Segment: {
            if (def.points.size() != 2) {
                why = "a segment needs two points, not " + std::to_string(def.points.size());
                return false;
            }
            const PhysicsPoint& a = def.points[0];
            const PhysicsPoint& b = def.points[1];
            if (std::hypot(b.x - a.x, b.y - a.y) < minEdge) {
                why = "segment is too short";
                return false;
            }
            b2EdgeShape e;
            e.SetTwoSided(b2Vec2(m(a.x), m(a.y)), b2Vec2(m(b.x), m(b.y)));
            out.emplace_back(e);
            return true;
        }
        case PhysicsShapeKind::Chain: {
            // Cleaning first means that each remaining pair of neighbours is far enough apart to
            // make an edge Box2D accepts.
            std::vector<PhysicsPoint> pts = PhysicsGeometry::Clean(def.points, minEdge);
            // Four points give three edges when open and four when closed. Two points give one
            // edge even when closed, since the way back would be the same edge again; fewer than
            // two give none.
            const std::size_t edges =
                pts.size() < 2 ? 0 : (def.closed && pts.size() > 2 ? pts.size() : pts.size() - 1);
            for (std::size_t i = 0; i < edges; ++i) {
                const PhysicsPoint& a = pts[i];
                // The modulo only wraps for the last edge of a closed chain, joining it to the
                // first point.
                const PhysicsPoint& b = pts[(i + 1) % pts.size()];
                b2EdgeShape e;
                e.SetTwoSided(b2Vec2(m(a.x), m(a.y)), b2Vec2(m(b.x), m(b.y)));
                out.emplace_back(e);
            }
            if (out.empty()) {
                why = "chain has no edge of any length";
                return false;
            }
            return true;
        }
        case PhysicsShapeKind::Polygon: {
            if (def.points.size() < 3) {
                why = "a polygon needs three points, not " + std::to_string(def.points.size());
                return false;
            }
            for (const auto& piece :
                 PhysicsGeometry::ConvexPieces(def.points, minEdge, minArea, b2_maxPolygonVertices)) {
                // Large enough because ConvexPieces is given the same constant as its corner
                // limit; raising one without the other would overrun this array.
                b2Vec2 v[b2_maxPolygonVertices];
                for (std::size_t i = 0; i < piece.size(); ++i) v[i].Set(m(piece[i].x), m(piece[i].y));
                b2PolygonShape poly;
                poly.Set(v, static_cast<int32>(piece.size()));
                out.emplace_back(poly);
            }
            if (out.empty()) {
                why = "polygon has no area";
                return false;
            }
            return true;
        }
    }
    why = "unknown shape kind";
    return false;
}

}  // namespace

// Only stores the settings. The world calls Create separately, because this may happen during a
// step, when Box2D cannot make bodies.
PhysicsWorldBody::PhysicsWorldBody(PhysicsWorld* world, const PhysicsBodyDef& def)
    : world_(world),
      dynamic_(def.dynamic),
      enabled_(def.enabled),
      fixedRotation_(def.fixedRotation),
      x_(def.x),
      y_(def.y),
      rotation_(def.rotationDegrees),
      vx_(def.velocityX),
      vy_(def.velocityY),
      offsetX_(def.offsetX),
      offsetY_(def.offsetY),
      angularLimit_(def.angularVelocityLimit),
      mass_(def.mass),
      linearDamping_(def.linearDamping),
      angularDamping_(def.angularDamping),
      gravityScale_(def.gravityScale),
      bullet_(def.bullet),
      tag_(def.tag),
      userData_(def.userData) {}

// Callers may still hold shapes returned by AddShape. Clearing their links makes later setters
// change only the shape's own fields instead of reaching freed memory.
PhysicsWorldBody::~PhysicsWorldBody() {
    for (auto& shape : shapes_) {
        shape->body_ = nullptr;
        shape->fixtures_.clear();
    }
}

void PhysicsWorldBody::Create() {
    // Covers a body destroyed while its creation was still queued, and makes a repeated call
    // harmless.
    if (body_ || destroyed_ || !world_) return;
    const double ppm = world_->GetPixelsPerMetre();
    b2BodyDef bd;
    bd.type = dynamic_ ? b2_dynamicBody : b2_staticBody;
    // The offset is part of the Box2D position: x 100 with an offset of 28 at 32 pixels per metre
    // lands at 4 metres.
    bd.position.Set(static_cast<float>((x_ + offsetX_) / ppm), static_cast<float>((y_ + offsetY_) / ppm));
    bd.angle = static_cast<float>(-rotation_ / kDegrees);
    bd.linearVelocity.Set(static_cast<float>(vx_ / ppm), static_cast<float>(vy_ / ppm));
    bd.fixedRotation = fixedRotation_;
    bd.bullet = bullet_;
    bd.enabled = enabled_;
    bd.linearDamping = static_cast<float>(linearDamping_);
    bd.angularDamping = static_cast<float>(angularDamping_);
    bd.gravityScale = static_cast<float>(gravityScale_);
    bd.userData.pointer = reinterpret_cast<uintptr_t>(this);
    body_ = world_->Box2D().CreateBody(&bd);
    // The body was just placed from the latest stored values, so a move requested before creation
    // is already in effect.
    transformPending_ = false;
    // Gives a dynamic body a mass even before it has any shape; see the one kilogram fallback in
    // ApplyMass.
    ApplyMass();
}

std::shared_ptr<PhysicsShape> PhysicsWorldBody::AddShape(const PhysicsShapeDef& def) {
    if (!world_ || destroyed_) {
        Log("PHYSICS: shape not added: the body is no longer in a world");
        return nullptr;
    }
    std::vector<Geometry> geometry;
    std::string why;
    // Checked before anything is stored, so a refused shape leaves the body unchanged and the
    // caller gets nullptr.
    if (!BuildGeometry(def, world_->GetPixelsPerMetre(), geometry, why)) {
        Log("PHYSICS: shape not added: " + why);
        return nullptr;
    }
    auto shape = std::make_shared<PhysicsShape>(def);
    // Linked at once, so the shape answers GetBody and takes setter calls while its fixtures still
    // wait. The queued change reads material from the shape when it runs and picks up values set
    // in between.
    shape->body_ = this;
    shapes_.push_back(shape);
    auto self = shared_from_this();
    const bool keepMass = def.keepBodyMass;
    world_->Run([self, shape, geometry = std::move(geometry), keepMass] {
        b2Body* body = self->body_;
        if (!body || self->destroyed_) return;
        b2MassData saved;
        // Must be read before the loop, because CreateFixture recomputes the body's mass for every
        // fixture with density.
        body->GetMassData(&saved);
        for (const Geometry& g : geometry) {
            b2FixtureDef fd;
            // Box2D clones the shape inside CreateFixture, so pointing into the captured geometry
            // is enough.
            std::visit([&fd](const auto& s) { fd.shape = &s; }, g);
            fd.density = static_cast<float>(shape->density_);
            fd.friction = static_cast<float>(shape->friction_);
            fd.restitution = static_cast<float>(shape->restitution_);
            fd.isSensor = shape->sensor_;
            fd.userData.pointer = reinterpret_cast<uintptr_t>(shape.get());
            shape->fixtures_.push_back(body->CreateFixture(&fd));
        }
        // Puts back mass, centre and inertia as they were before this shape. Static bodies, and
        // bodies with no mass to keep, go through the normal calculation.
        if (keepMass && self->dynamic_ && saved.mass > 0.0f) {
            body->SetMassData(&saved);
        } else {
            self->ApplyMass();
        }
    });
    return shape;
}

// Must not run during a Box2D step, where SetMassData is not allowed; that is why its callers run
// inside the world's Run. Static bodies are left alone.
void PhysicsWorldBody::ApplyMass() {
    if (!body_ || !dynamic_) return;
    bool hasDensity = false;
    for (const b2Fixture* f = body_->GetFixtureList(); f; f = f->GetNext())
        hasDensity |= f->GetDensity() > 0.0f;
    b2MassData md;
    body_->GetMassData(&md);
    // hasDensity is tested on its own because a body without density may already carry the
    // fallback mass from an earlier call, which has to be worked out again once its fixtures
    // change.
    if (!hasDensity || md.mass <= 0.0f) {
        // Box2D leaves a dynamic body without density massless, and then gravity does not move
        // it. Give it the shape of a unit density body instead, weighing one kilogram unless a
        // mass was set, so that it still falls and rolls.
        md = b2MassData{};
        md.center.SetZero();
        b2Vec2 weighted(0.0f, 0.0f);
        for (const b2Fixture* f = body_->GetFixtureList(); f; f = f->GetNext()) {
            b2MassData piece;
            // Box2D gives each piece's inertia about the body's origin, so the values can simply
            // be added; centres are weighted by mass and divided by the total below.
            f->GetShape()->ComputeMass(&piece, 1.0f);
            md.mass += piece.mass;
            md.I += piece.I;
            weighted += piece.mass * piece.center;
        }
        if (md.mass > 0.0f) {
            md.center = (1.0f / md.mass) * weighted;
            // Scales to one kilogram and keeps the distribution: a centred circle of radius 0.5 m
            // weighs about 0.785 at unit density with inertia 0.098, which becomes 1 and 0.125.
            const float scale = 1.0f / md.mass;
            md.I *= scale;
            md.mass = 1.0f;
        } else {
            // Reached with no fixtures or only edges, which have no area. Zero inertia makes Box2D
            // treat the body as unable to be turned by torque.
            md.mass = 1.0f;
            md.I = 0.0f;
        }
    }
    if (mass_ > 0.0) {
        const double c2 = static_cast<double>(b2Dot(md.center, md.center));
        // Inertia is kept about the origin, so the centre's share is taken out with the old mass
        // and added with the new. Going from 2 kg to 6 kg with inertia 1.5 and the centre 0.5 m
        // away: 1.5 - 0.5 = 1.0, then 1.0 x 3 + 1.5 = 4.5.
        const double centreInertia = md.I - md.mass * c2;
        md.I = static_cast<float>(centreInertia * (mass_ / md.mass) + mass_ * c2);
        md.mass = static_cast<float>(mass_);
    }
    body_->SetMassData(&md);
}

// Only forgets the pointers; freeing the b2Body and its fixtures is up to the world.
void PhysicsWorldBody::ReleaseBox2D() {
    body_ = nullptr;
    for (auto& shape : shapes_) shape->fixtures_.clear();
}

void PhysicsWorldBody::SetEnabled(bool enabled) {
    // Stored before the queued change, so the world drops new begin and post-solve events at once.
    // Disabling in Box2D destroys the body's contacts, which produces the separate events for
    // those already begun.
    enabled_ = enabled;
    if (!world_) return;
    auto self = shared_from_this();
    world_->Run([self, enabled] {
        if (self->body_ && !self->destroyed_) self->body_->SetEnabled(enabled);
    });
}

void PhysicsWorldBody::SetTransform(double x, double y, double rotationDegrees) {
    x_ = x;
    y_ = y;
    rotation_ = rotationDegrees;
    if (!world_) return;
    // Makes the getters answer with the requested position until Box2D has caught up. Outside a
    // step the change below runs immediately and clears the flag again.
    transformPending_ = true;
    auto self = shared_from_this();
    world_->Run([self] {
        if (!self->body_ || self->destroyed_) return;
        const double ppm = self->world_->GetPixelsPerMetre();
        // Reads the fields when it runs, not when it was queued, so after two moves in one step
        // both changes apply the last one.
        self->body_->SetTransform(b2Vec2(static_cast<float>((self->x_ + self->offsetX_) / ppm),
                                         static_cast<float>((self->y_ + self->offsetY_) / ppm)),
                                  static_cast<float>(-self->rotation_ / kDegrees));
        self->transformPending_ = false;
    });
}

double PhysicsWorldBody::GetX() const {
    if (!body_ || transformPending_) return x_;
    // Takes the offset off again, so callers see the position they set and not the Box2D origin.
    return body_->GetPosition().x * world_->GetPixelsPerMetre() - offsetX_;
}

double PhysicsWorldBody::GetY() const {
    if (!body_ || transformPending_) return y_;
    return body_->GetPosition().y * world_->GetPixelsPerMetre() - offsetY_;
}

double PhysicsWorldBody::GetRotation() const {
    if (!body_ || transformPending_) return rotation_;
    return -body_->GetAngle() * kDegrees;
}

void PhysicsWorldBody::Destroy() {
    if (world_) world_->DestroyBody(shared_from_this());
}

void PhysicsWorldBody::SetVelocity(double vx, double vy) {
    vx_ = vx;
    vy_ = vy;
    // Applied even during a step, since Box2D allows velocity changes there. Without a b2Body the
    // stored values wait for Create.
    if (body_) {
        const double ppm = world_->GetPixelsPerMetre();
        body_->SetLinearVelocity(b2Vec2(static_cast<float>(vx / ppm), static_cast<float>(vy / ppm)));
    }
}

double PhysicsWorldBody::GetVelocityX() const {
    return body_ ? body_->GetLinearVelocity().x * world_->GetPixelsPerMetre() : vx_;
}

double PhysicsWorldBody::GetVelocityY() const {
    return body_ ? body_->GetLinearVelocity().y * world_->GetPixelsPerMetre() : vy_;
}

// Passed on in radians per second with Box2D's own sign; the negation used for rotation does not
// apply here.
void PhysicsWorldBody::SetAngularVelocity(double radiansPerSecond) {
    if (body_) body_->SetAngularVelocity(static_cast<float>(radiansPerSecond));
}

double PhysicsWorldBody::GetAngularVelocity() const {
    return body_ ? body_->GetAngularVelocity() : 0.0;
}

void PhysicsWorldBody::ApplyTorque(double torque) {
    if (!body_) return;
    const double ppm = world_->GetPixelsPerMetre();
    // Torque is force times distance, so the pixel scale counts twice: 10240 at 32 pixels per
    // metre becomes 10 newton metres. The last argument wakes a sleeping body.
    body_->ApplyTorque(static_cast<float>(torque / (ppm * ppm)), true);
}

void PhysicsWorldBody::ApplyImpulse(double ix, double iy) {
    if (!body_) return;
    const double ppm = world_->GetPixelsPerMetre();
    // Acts at the centre of mass, so it adds no spin: 64 at 32 pixels per metre is 2 kilogram
    // metres per second, which speeds up a 1 kg body by 64 pixels per second.
    body_->ApplyLinearImpulseToCenter(b2Vec2(static_cast<float>(ix / ppm), static_cast<float>(iy / ppm)),
                                      true);
}

void PhysicsWorldBody::ApplyForce(double fx, double fy) {
    if (!body_) return;
    const double ppm = world_->GetPixelsPerMetre();
    // Box2D clears forces at the end of each of its steps, so with several sub-steps a force given
    // before Step acts only in the first one.
    body_->ApplyForceToCenter(b2Vec2(static_cast<float>(fx / ppm), static_cast<float>(fy / ppm)), true);
}

void PhysicsWorldBody::SetMass(double kilograms) {
    // Stored even without a b2Body, so Create applies it later. Only a value above zero overrides
    // the mass from density or the one kilogram fallback.
    mass_ = kilograms;
    if (!world_) return;
    auto self = shared_from_this();
    world_->Run([self] { self->ApplyMass(); });
}

double PhysicsWorldBody::GetMass() const {
    if (body_) return body_->GetMass();
    return mass_;
}

void PhysicsWorldBody::SetFixedRotation(bool fixed) {
    fixedRotation_ = fixed;
    if (!world_) return;
    auto self = shared_from_this();
    world_->Run([self, fixed] {
        if (!self->body_) return;
        self->body_->SetFixedRotation(fixed);  // Box2D recomputes the mass here
        // Needed because that recomputation starts from density alone and would lose a mass given
        // through SetMass or the fallback.
        self->ApplyMass();
    });
}

void PhysicsWorldBody::SetPositionOffset(double x, double y) {
    // Keep the answered position where it is; the body itself moves by the change.
    const double px = GetX();
    const double py = GetY();
    const double rot = GetRotation();
    // Changed only after the getters were read, since they subtract the old offset. At x 100,
    // going from offset 0 to 10 moves the Box2D body to 110 while GetX still answers 100.
    offsetX_ = x;
    offsetY_ = y;
    SetTransform(px, py, rot);
}

void PhysicsWorldBody::SetGravityScale(double scale) {
    gravityScale_ = scale;
    if (body_) body_->SetGravityScale(static_cast<float>(scale));
}

}  // namespace Vesk::platform
