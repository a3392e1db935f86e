#pragma once

#include <cstdint>

#include "platform/physics/PhysicsShape.h"

namespace Vesk::platform {

class PhysicsWorldBody;

// What a contact handler is told: both shapes and the normal, valid during the call only.
// The normal is a unit vector pointing from shape A to shape B; it is zero for a sensor
// contact and for a contact without touching points.
struct PhysicsContact {
    PhysicsShape* shapeA = nullptr;
    PhysicsShape* shapeB = nullptr;
    double normalX = 0.0;
    double normalY = 0.0;
    int pointCount = 0;
    PhysicsPoint points[2];  // world pixels
    bool sensor = false;     // either shape is a sensor

    PhysicsWorldBody* BodyA() const { return shapeA ? shapeA->GetBody() : nullptr; }
    PhysicsWorldBody* BodyB() const { return shapeB ? shapeB->GetBody() : nullptr; }
    // The first of the two shapes whose category is exactly `category`, or nullptr.
    PhysicsShape* ShapeOfCategory(std::uint32_t category) const {
        if (shapeA && shapeA->GetCategory() == category) return shapeA;
        if (shapeB && shapeB->GetCategory() == category) return shapeB;
        return nullptr;
    }
    // The other shape of the pair.
    PhysicsShape* Other(const PhysicsShape* shape) const { return shape == shapeA ? shapeB : shapeA; }
};

}  // namespace Vesk::platform
