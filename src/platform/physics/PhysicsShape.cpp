/*
 * Keeps one shape's filter and material and carries later changes to the Box2D fixtures made for
 * it. The fields here are what the world reads when it decides about a pair, so each setter stores
 * its value first and touches the fixtures second. Filter changes end in Refilter, which goes
 * through the world's queue, while material changes reach the fixtures directly.
 */
#include "platform/physics/PhysicsShape.h"

#include <box2d/box2d.h>

#include "platform/physics/PhysicsWorld.h"

namespace Vesk::platform {

PhysicsShape::PhysicsShape(const PhysicsShapeDef& def)
    : kind_(def.kind),
      sensor_(def.sensor),
      category_(def.category),
      contactMask_(def.contactMask),
      collisionMask_(def.collisionMask),
      density_(def.density),
      restitution_(def.restitution),
      friction_(def.friction),
      tag_(def.tag) {}

PhysicsShape::~PhysicsShape() = default;

void PhysicsShape::SetCategory(std::uint32_t category) {
    category_ = category;
    Refilter();
}

void PhysicsShape::SetContactMask(std::uint32_t mask) {
    contactMask_ = mask;
    Refilter();
}

void PhysicsShape::SetCollisionMask(std::uint32_t mask) {
    collisionMask_ = mask;
    Refilter();
}

void PhysicsShape::SetRestitution(double restitution) {
    restitution_ = restitution;
    for (b2Fixture* f : fixtures_) f->SetRestitution(static_cast<float>(restitution));
}

void PhysicsShape::SetFriction(double friction) {
    friction_ = friction;
    for (b2Fixture* f : fixtures_) f->SetFriction(static_cast<float>(friction));
}

void PhysicsShape::Refilter() {
    // The filter callback reads our own fields; Box2D only needs to look at its existing
    // contacts again, which it cannot do in the middle of a step.
    if (!body_ || !body_->GetWorld()) return;
    PhysicsWorldBody* body = body_;
    // The body owns this shape, so as long as the lock succeeds `this` is valid too; a refilter
    // still queued when the body is freed does nothing.
    std::weak_ptr<PhysicsWorldBody> weak = body->weak_from_this();
    body->GetWorld()->Run([weak, this] {
        auto alive = weak.lock();
        if (!alive) return;
        for (b2Fixture* f : fixtures_) f->Refilter();
    });
}

}  // namespace Vesk::platform
