#include "game/physics/Physics.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/meta/Units.h"
#include "game/ui/SceneServices.h"
#include "platform/Log.h"

namespace Vesk {

namespace {

using platform::PhysicsPoint;
using platform::PhysicsShapeDef;
using platform::PhysicsShapeKind;
using platform::PhysicsWorldBody;

std::unordered_map<const platform::PhysicsBody*, std::weak_ptr<Node>>& BodyOwners() {
    static std::unordered_map<const platform::PhysicsBody*, std::weak_ptr<Node>> owners;
    return owners;
}

// The shapes of static node bodies as they were drawn, in the node's own pixels.
std::unordered_map<const platform::PhysicsBody*, std::vector<PhysicsShapeDef>>& ShapeDefs() {
    static std::unordered_map<const platform::PhysicsBody*, std::vector<PhysicsShapeDef>> defs;
    return defs;
}

// A shape drawn in a node's own pixels, in scene pixels around the node's origin.
PhysicsShapeDef Scaled(const PhysicsShapeDef& def, const Affine& t) {
    const double scale = std::sqrt(std::fabs(t.a * t.d - t.b * t.c));
    auto linear = [&](double x, double y) { return Vec2{t.a * x + t.c * y, t.b * x + t.d * y}; };
    PhysicsShapeDef out = def;
    const Vec2 centre = linear(def.centerX, def.centerY);
    out.centerX = centre.x;
    out.centerY = centre.y;
    out.radius = def.radius * scale;
    out.width = def.width * scale;
    out.height = def.height * scale;
    for (PhysicsPoint& p : out.points) {
        const Vec2 q = linear(p.x, p.y);
        p.x = q.x;
        p.y = q.y;
    }
    return out;
}

double TwiceArea(const std::vector<PhysicsPoint>& points) {
    double sum = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const PhysicsPoint& a = points[i];
        const PhysicsPoint& b = points[(i + 1) % points.size()];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum;
}

// The maps' tile size in design pixels.
constexpr double kTilePixels = 128;

// Points that run the same way along x all through: the outline of a surface seen from above.
bool IsSurfaceLine(const std::vector<PhysicsPoint>& points) {
    if (points.size() < 3) return false;
    const bool right = points.back().x > points.front().x;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const double step = points[i].x - points[i - 1].x;
        if (right ? step < 0 : step > 0) return false;
    }
    return points.back().x != points.front().x;
}

// Forgets owners that are gone, so the table does not grow with every race.
void PruneOwners() {
    auto& owners = BodyOwners();
    static std::size_t limit = 256;
    if (owners.size() < limit) return;
    for (auto it = owners.begin(); it != owners.end();) it = it->second.expired() ? owners.erase(it) : ++it;
    limit = std::max<std::size_t>(256, owners.size() * 2);
}

void Apply(PhysicsShapeDef& def, const ShapeKind& kind) {
    def.category = kind.category;
    def.contactMask = kind.contactMask;
    def.collisionMask = kind.collisionMask;
    def.density = kind.density;
    def.restitution = kind.restitution;
    def.friction = kind.friction;
}

PhysicsShapeDef CircleDef(double radius, double cx, double cy) {
    PhysicsShapeDef def;
    def.kind = PhysicsShapeKind::Circle;
    def.radius = radius;
    def.centerX = cx;
    def.centerY = cy;
    return def;
}

// Anchors a pick-up at its centre without moving it on the screen.
void CentreAnchor(Sprite& sprite) {
    sprite.SetAnchor({0.5, 0.5});
    Vec2 size = sprite.GetContentSize();
    sprite.SetPixelPosition(sprite.GetPixelX() + size.x / 2, sprite.GetPixelY() + size.y / 2);
}

}  // namespace

platform::PhysicsWorldDef Physics::RaceWorldDef() {
    platform::PhysicsWorldDef def;
    def.gravityX = 0;
    def.gravityY = Units::ToPixels(-26.0 / Units::GetAspectCoefficient());
    // A third of the screen width per metre keeps a runner about 10 cm across and a jump within
    // Box2D's speed limit per step at every texture set.
    def.pixelsPerMetre = Units::ToPixels(1) / 3;
    return def;
}

void Physics::ConnectWorld(platform::PhysicsWorld* world) {
    if (!world) {
        Services().createBody = nullptr;
        return;
    }
    Services().createBody = [world](bool dynamic) -> std::shared_ptr<platform::PhysicsBody> {
        platform::PhysicsBodyDef def;
        def.dynamic = dynamic;
        return world->CreateBody(def);
    };
}

void Physics::SetPhysicsShapeProperties(PhysicsShapeDef& def, std::string_view type) {
    if (const ShapeKind* kind = FindShapeKind(type)) Apply(def, *kind);
}

void Physics::SetPhysicsShapeProperties(platform::PhysicsShape& shape, std::string_view type) {
    const ShapeKind* kind = FindShapeKind(type);
    if (!kind) return;
    shape.SetCategory(kind->category);
    shape.SetContactMask(kind->contactMask);
    shape.SetCollisionMask(kind->collisionMask);
    shape.SetRestitution(kind->restitution);
    shape.SetFriction(kind->friction);
}

PhysicsShapeDef Physics::CreateShape(ShapeObject& o) {
    const double c = Units::GetCoefficient();
    PhysicsShapeDef def;
    auto& points = !o.points.empty() ? o.points : o.polylinePoints;
    if (!points.empty()) {
        for (PhysicsPoint& p : points) {
            p.y = -p.y;
            p.x = p.x * c + o.x;
            p.y = p.y * c + o.y;
        }
        // A lone point still makes a (tiny) edge rather than nothing.
        if (points.size() == 1) points.push_back({points[0].x + 1, points[0].y + 1});
        def.kind = points.size() == 2 ? PhysicsShapeKind::Segment : PhysicsShapeKind::Polygon;
        def.points = points;
        // A straight line of three or more points closes into a polygon without area, which no
        // world can hold: the line itself is kept, as a chain of segments.
        if (def.kind == PhysicsShapeKind::Polygon && std::fabs(TwiceArea(points)) < 1e-9) {
            def.kind = PhysicsShapeKind::Chain;
            def.closed = false;
        } else if (def.kind == PhysicsShapeKind::Polygon && o.points.empty() && o.type == "ground" &&
                   IsSurfaceLine(points)) {
            // A ground line drawn from one side to the other with a hill in it: closed by its
            // chord, the polygon would reach over the flat part and bury the runner standing
            // there. It is closed underneath instead, one tile below its lowest point.
            double low = points.front().y;
            for (const PhysicsPoint& p : points) low = std::min(low, p.y);
            low -= kTilePixels * c;
            def.points.push_back({points.back().x, low});
            def.points.push_back({points.front().x, low});
        }
    } else if (o.rectangle && *o.rectangle != "false") {
        const double w = o.width.value_or(0), h = o.height.value_or(0);
        def.kind = PhysicsShapeKind::Polygon;
        def.points = {{o.x, o.y + h}, {o.x + w, o.y + h}, {o.x + w, o.y}, {o.x, o.y}};
    } else {
        // The mean of width and height, as the maps were drawn for.
        const double r = o.radius ? *o.radius : (o.width.value_or(0) + o.height.value_or(0)) / 2;
        def = CircleDef(r, o.x, o.y);
    }
    SetPhysicsShapeProperties(def, o.type);
    return def;
}

std::shared_ptr<PhysicsWorldBody> Physics::WorldBody(const Node& node) {
    return std::dynamic_pointer_cast<PhysicsWorldBody>(node.GetPhysicsBody());
}

std::shared_ptr<PhysicsWorldBody> Physics::EnsureBody(Node& node, bool dynamic) {
    if (!node.GetPhysicsBody()) {
        if (!Services().createBody) {
            Log("PHYSICS: no physics world to make a body for " + node.GetId());
            return nullptr;
        }
        node.SetPhysicsBody(Services().createBody(dynamic));
        BindNode(node);
    }
    return WorldBody(node);
}

std::shared_ptr<platform::PhysicsShape> Physics::AddShape(Node& node, const PhysicsShapeDef& def) {
    auto body = EnsureBody(node, false);
    if (!body) return nullptr;
    auto shape = body->AddShape(def);
    if (shape && !body->IsDynamic()) ShapeDefs()[body.get()].push_back(def);
    return shape;
}

void Physics::ScaleShapesWithNodes(Node& root) {
    if (auto body = WorldBody(root); body && !body->IsDynamic() && !body->IsDestroyed()) {
        auto& defs = ShapeDefs();
        auto it = defs.find(body.get());
        const Affine t = root.NodeToSceneTransform();
        const double scale = std::sqrt(std::fabs(t.a * t.d - t.b * t.c));
        platform::PhysicsWorld* world = body->GetWorld();
        if (it != defs.end() && world && std::fabs(scale - 1) > 1e-9) {
            std::vector<PhysicsShapeDef> drawn = std::move(it->second);
            defs.erase(it);
            body->Destroy();
            platform::PhysicsBodyDef bodyDef;
            auto scaled = world->CreateBody(bodyDef);
            for (const PhysicsShapeDef& def : drawn) scaled->AddShape(Scaled(def, t));
            root.SetPhysicsBody(scaled);
            BindNode(root);
            PlaceBody(root);
        }
    }
    for (const auto& child : root.GetChildren()) ScaleShapesWithNodes(*child);
}

std::shared_ptr<Sprite> Physics::CreateJamIngredient(bool dynamic, std::shared_ptr<Sprite> sprite,
                                                     const std::string& type) {
    if (!sprite) {
        SpriteParams p;
        p.id = "ingredient";
        p.texture = "ingredients.png";
        p.rect = Rect{0, 0, 0.19047619, 1};
        sprite = Sprite::Create(p);
    }
    sprite->SetId("ingredient");
    CentreAnchor(*sprite);
    if (auto body = EnsureBody(*sprite, dynamic)) {
        body->AddShape([&] {
            auto def = CircleDef(Units::ToPixels(0.02), 0, 0);
            SetPhysicsShapeProperties(def, type);
            return def;
        }());
        PlaceBody(*sprite);
    }
    return sprite;
}

std::shared_ptr<Sprite> Physics::CreateBeachBall(std::shared_ptr<Sprite> sprite, const std::string& type) {
    if (!sprite) {
        SpriteParams p;
        p.id = "ball";
        p.texture = "beach-ball.png";
        p.cameraMask = kTrackCameraFlag;
        sprite = Sprite::Create(p);
    }
    CentreAnchor(*sprite);
    if (auto body = EnsureBody(*sprite, true)) {
        auto def = CircleDef(Units::ToPixels(0.035), 0, 0);
        SetPhysicsShapeProperties(def, type);
        body->AddShape(def);
        body->SetAngularVelocityLimit(1);
        PlaceBody(*sprite);
    }
    return sprite;
}

void Physics::SetCharacterBody(Node& node, std::optional<double> bodyScale) {
    const double a = Units::GetAspectCoefficient();
    const double r = Units::ToPixels(0.0234375 / a);
    // By default the circles are as large as the runner is drawn (a runner on a track drawn at a
    // distance is scaled with it); the offset keeps the body's foot at the node's feet.
    const Affine t = node.NodeToSceneTransform();
    const double s = bodyScale ? *bodyScale : std::sqrt(std::fabs(t.a * t.d - t.b * t.c));
    const double scale = s > 0 && std::isfinite(s) ? s : 1;

    auto body = EnsureBody(node, true);
    if (!body) return;
    auto solid = CircleDef(r * scale, 0, 0);
    Apply(solid, CharacterBodyKind());
    body->AddShape(solid);
    body->SetPositionOffset(0, 20 * r);
    body->SetFixedRotation(true);
    body->SetMass(120);
    auto sensor = CircleDef(Units::ToPixels(0.055 / a) * scale, 0, Units::ToPixels(0.02) * scale);
    Apply(sensor, CharacterSensorKind());
    sensor.sensor = true;
    sensor.keepBodyMass = true;
    body->AddShape(sensor);
    PlaceBody(node);
}

void Physics::BindNode(Node& node) {
    if (!node.GetPhysicsBody()) return;
    PruneOwners();
    BodyOwners()[node.GetPhysicsBody().get()] = node.weak_from_this();
}

NodePtr Physics::NodeOfBody(const platform::PhysicsBody* body) {
    auto& owners = BodyOwners();
    auto it = owners.find(body);
    if (it == owners.end()) return nullptr;
    NodePtr node = it->second.lock();
    // A node that let go of the body no longer owns it.
    if (!node || node->GetPhysicsBody().get() != body) {
        owners.erase(it);
        return nullptr;
    }
    return node;
}

void Physics::PlaceBody(const Node& node) {
    const auto& body = node.GetPhysicsBody();
    if (!body) return;
    Vec2 size = node.GetContentSize();
    Vec2 anchor = node.GetAnchor();
    Vec2 at = node.NodeToSceneTransform().Apply({anchor.x * size.x, anchor.y * size.y});
    double rotation = 0;
    for (const Node* n = &node; n; n = n->GetParent().get()) rotation += n->GetRotation();
    body->SetTransform(at.x, at.y, rotation);
}

void Physics::PlaceBodies(const Node& root) {
    PlaceBody(root);
    for (const auto& child : root.GetChildren()) PlaceBodies(*child);
}

void Physics::FollowBodies(Node& root) {
    const auto& body = root.GetPhysicsBody();
    if (body && body->IsDynamic()) {
        Vec2 at{body->GetX(), body->GetY()};
        double above = 0;
        NodePtr parent = root.GetParent();
        if (parent) {
            at = parent->ConvertToNodeSpace(at);
            for (const Node* n = parent.get(); n; n = n->GetParent().get()) above += n->GetRotation();
        }
        root.SetPixelPosition(at.x, at.y);
        // A fixed-rotation body (the runner) keeps its spin as a drive: Box2D still integrates its
        // angle, which the node must not show.
        auto worldBody = std::dynamic_pointer_cast<platform::PhysicsWorldBody>(body);
        if (!worldBody || !worldBody->IsFixedRotation()) root.SetRotation(body->GetRotation() - above);
    }
    for (const auto& child : root.GetChildren()) FollowBodies(*child);
}

void Physics::DestroyBodies(Node& root) {
    if (auto body = WorldBody(root)) {
        ShapeDefs().erase(body.get());
        body->Destroy();
    }
    for (const auto& child : root.GetChildren()) DestroyBodies(*child);
}

}  // namespace Vesk
