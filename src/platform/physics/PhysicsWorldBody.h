#pragma once

#include <memory>
#include <vector>

#include "platform/physics/PhysicsBody.h"
#include "platform/physics/PhysicsShape.h"

class b2Body;

namespace Vesk::platform {

class PhysicsWorld;

// Everything a body is made from. Units: pixels, pixels per second, degrees clockwise.
struct PhysicsBodyDef {
    bool dynamic = false;
    double x = 0.0;
    double y = 0.0;
    double rotationDegrees = 0.0;
    // The body sits this far from the position it is given and answers (a node's anchor point).
    double offsetX = 0.0;
    double offsetY = 0.0;
    double velocityX = 0.0;
    double velocityY = 0.0;
    bool fixedRotation = false;
    // Largest angular speed in radians per second; negative: no limit.
    double angularVelocityLimit = -1.0;
    // Mass in kilograms; 0 keeps the mass the shapes' densities give.
    double mass = 0.0;
    double linearDamping = 0.0;
    double angularDamping = 0.0;
    double gravityScale = 1.0;
    bool bullet = false;
    bool enabled = true;
    int tag = 0;
    void* userData = nullptr;
};

// A body of the physics world. The world keeps it until it is destroyed; changes that Box2D
// cannot take during a step (made from a contact handler) are applied right after the step.
class PhysicsWorldBody : public PhysicsBody, public std::enable_shared_from_this<PhysicsWorldBody> {
public:
    PhysicsWorldBody(PhysicsWorld* world, const PhysicsBodyDef& def);
    ~PhysicsWorldBody() override;
    PhysicsWorldBody(const PhysicsWorldBody&) = delete;
    PhysicsWorldBody& operator=(const PhysicsWorldBody&) = delete;

    // PhysicsBody
    void SetEnabled(bool enabled) override;
    bool IsEnabled() const override { return enabled_; }
    void SetTransform(double x, double y, double rotationDegrees) override;
    double GetX() const override;
    double GetY() const override;
    double GetRotation() const override;
    bool IsDynamic() const override { return dynamic_; }

    // Adds a shape; bad geometry logs a line and answers nullptr.
    std::shared_ptr<PhysicsShape> AddShape(const PhysicsShapeDef& def);
    const std::vector<std::shared_ptr<PhysicsShape>>& GetShapes() const { return shapes_; }
    // Removes the body from its world (after the step when called from a contact handler).
    void Destroy();
    bool IsDestroyed() const { return destroyed_; }
    PhysicsWorld* GetWorld() const { return world_; }

    void SetVelocity(double vx, double vy);
    double GetVelocityX() const;
    double GetVelocityY() const;
    void SetAngularVelocity(double radiansPerSecond);
    double GetAngularVelocity() const;
    void SetAngularVelocityLimit(double radiansPerSecond) { angularLimit_ = radiansPerSecond; }
    double GetAngularVelocityLimit() const { return angularLimit_; }
    // Torque in kilogram pixels squared per second squared, impulses in kilogram pixels per second.
    void ApplyTorque(double torque);
    void ApplyImpulse(double ix, double iy);
    void ApplyForce(double fx, double fy);
    // Sets the total mass, keeping the centre of mass and scaling the moment of inertia with it.
    void SetMass(double kilograms);
    double GetMass() const;
    void SetFixedRotation(bool fixed);
    bool IsFixedRotation() const { return fixedRotation_; }
    void SetPositionOffset(double x, double y);
    double GetOffsetX() const { return offsetX_; }
    double GetOffsetY() const { return offsetY_; }
    void SetGravityScale(double scale);

    int GetTag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }
    void* GetUserData() const { return userData_; }
    void SetUserData(void* data) { userData_ = data; }

private:
    friend class PhysicsWorld;
    void Create();  // makes the Box2D body and the fixtures of every shape so far
    void ApplyMass();
    void ReleaseBox2D();  // forgets the Box2D body (it was destroyed with it or with the world)

    PhysicsWorld* world_;
    b2Body* body_ = nullptr;
    std::vector<std::shared_ptr<PhysicsShape>> shapes_;
    bool dynamic_;
    bool enabled_;
    bool destroyed_ = false;
    bool fixedRotation_;
    double x_, y_, rotation_;  // kept while there is no Box2D body or a move waits
    bool transformPending_ = false;
    double vx_, vy_;
    double offsetX_, offsetY_;
    double angularLimit_;
    double mass_;
    double linearDamping_, angularDamping_, gravityScale_;
    bool bullet_;
    int tag_;
    void* userData_;
};

}  // namespace Vesk::platform
