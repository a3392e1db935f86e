#pragma once

#include <cstdint>
#include <vector>

class b2Fixture;

namespace Vesk::platform {

class PhysicsWorldBody;

struct PhysicsPoint {
    double x = 0.0;
    double y = 0.0;
};

enum class PhysicsShapeKind {
    Circle,   // radius around the centre
    Segment,  // one edge between two points, solid from both sides
    Chain,    // edges through consecutive points (closed back to the first when `closed`)
    Polygon,  // through three or more points; concave outlines are cut into convex pieces
    Box,      // width × height around the centre
};

// Categories and masks are bit sets. The defaults: a shape in every category that reports nothing
// and collides with everything (the world's defaults for shapes that are given no kind of their own).
constexpr std::uint32_t kPhysicsDefaultCategory = 0xFFFFFFFFu;
constexpr std::uint32_t kPhysicsDefaultContactMask = 0u;
constexpr std::uint32_t kPhysicsDefaultCollisionMask = 0xFFFFFFFFu;

// Everything one shape is made from; geometry in the world's pixels, relative to the body.
struct PhysicsShapeDef {
    PhysicsShapeKind kind = PhysicsShapeKind::Circle;
    double radius = 0.0;
    double centerX = 0.0;  // circles and boxes
    double centerY = 0.0;
    double width = 0.0;  // boxes
    double height = 0.0;
    std::vector<PhysicsPoint> points;  // segments (two), chains, polygons
    bool closed = false;               // chains
    double density = 0.0;              // kilograms per square metre of the world
    double restitution = 0.0;
    double friction = 0.2;
    std::uint32_t category = kPhysicsDefaultCategory;
    std::uint32_t contactMask = kPhysicsDefaultContactMask;
    std::uint32_t collisionMask = kPhysicsDefaultCollisionMask;
    bool sensor = false;
    // Add the shape without changing the body's mass and moment of inertia.
    bool keepBodyMass = false;
    int tag = 0;
};

// One shape of a body: its filter and material, and the Box2D fixtures that carry it.
class PhysicsShape {
public:
    explicit PhysicsShape(const PhysicsShapeDef& def);
    ~PhysicsShape();
    PhysicsShape(const PhysicsShape&) = delete;
    PhysicsShape& operator=(const PhysicsShape&) = delete;

    PhysicsShapeKind GetKind() const { return kind_; }
    // The owning body, or nullptr once it is gone.
    PhysicsWorldBody* GetBody() const { return body_; }
    bool IsSensor() const { return sensor_; }

    std::uint32_t GetCategory() const { return category_; }
    std::uint32_t GetContactMask() const { return contactMask_; }
    std::uint32_t GetCollisionMask() const { return collisionMask_; }
    // Filter changes count at once for new events; existing contacts are filtered again after the step.
    void SetCategory(std::uint32_t category);
    void SetContactMask(std::uint32_t mask);
    void SetCollisionMask(std::uint32_t mask);

    double GetDensity() const { return density_; }
    double GetRestitution() const { return restitution_; }
    double GetFriction() const { return friction_; }
    void SetRestitution(double restitution);
    void SetFriction(double friction);

    int GetTag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }
    // Number of Box2D fixtures made for this shape (a concave polygon gives several); 0 until
    // the body exists in the world.
    std::size_t FixtureCount() const { return fixtures_.size(); }

private:
    friend class PhysicsWorldBody;
    friend class PhysicsWorld;
    void Refilter();

    PhysicsShapeKind kind_;
    PhysicsWorldBody* body_ = nullptr;
    std::vector<b2Fixture*> fixtures_;
    bool sensor_;
    std::uint32_t category_;
    std::uint32_t contactMask_;
    std::uint32_t collisionMask_;
    double density_;
    double restitution_;
    double friction_;
    int tag_;
};

}  // namespace Vesk::platform
