#pragma once

namespace Vesk::platform {

// The part of a physics body that scene nodes need; the physics world makes the bodies.
class PhysicsBody {
public:
    virtual ~PhysicsBody() = default;
    // Switches the body on or off; inside a contact handler the change takes effect after the step.
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool IsEnabled() const = 0;
    // Position in the world's pixels and rotation in degrees (clockwise, as nodes use it).
    virtual void SetTransform(double x, double y, double rotationDegrees) = 0;
    virtual double GetX() const = 0;
    virtual double GetY() const = 0;
    virtual double GetRotation() const = 0;
    virtual bool IsDynamic() const = 0;
};

}  // namespace Vesk::platform
