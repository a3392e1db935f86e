#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "game/physics/ShapeKind.h"
#include "game/physics/ShapeObject.h"
#include "game/ui/Node.h"
#include "game/ui/Sprite.h"
#include "platform/physics/PhysicsWorld.h"

namespace Vesk {

// The race's physics vocabulary on top of the platform world: shape kinds applied to shapes,
// shapes from map objects, and the bodies of pick-ups, the ball and the runners. Bodies come from
// `Services().createBody`; ConnectWorld points it at a world.
class Physics {
public:
    // The race world: gravity (0, -26/a) normalized units per second squared, in pixels.
    static platform::PhysicsWorldDef RaceWorldDef();
    // New node bodies are made in `world` from now on (null: no bodies at all).
    static void ConnectWorld(platform::PhysicsWorld* world);

    // Applies the row of the kind table; a type outside it keeps the world's defaults.
    static void SetPhysicsShapeProperties(platform::PhysicsShapeDef& def, std::string_view type);
    // The same for a shape already made (density only counts for shapes not yet made).
    static void SetPhysicsShapeProperties(platform::PhysicsShape& shape, std::string_view type);
    // One shape from an object record; `object.x` and `object.y` stay its origin and its points
    // are rewritten in place to body pixels (y up, times the resolution coefficient).
    static platform::PhysicsShapeDef CreateShape(ShapeObject& object);

    // The node's body as a world body, or null (no body, or one not made by a world).
    static std::shared_ptr<platform::PhysicsWorldBody> WorldBody(const Node& node);
    // The node's body, made (dynamic or static) when it has none; null without a world.
    static std::shared_ptr<platform::PhysicsWorldBody> EnsureBody(Node& node, bool dynamic);
    // Adds the shape to the node's body (made static when missing); null when it cannot be made.
    static std::shared_ptr<platform::PhysicsShape> AddShape(Node& node, const platform::PhysicsShapeDef& def);

    // Remakes the static bodies below `root` (itself included) whose nodes are drawn scaled, with
    // their shapes scaled to the scene: shapes are drawn in node pixels before the node is sized.
    static void ScaleShapesWithNodes(Node& root);

    // Gives the sprite (by default a new "ingredient" sprite) an ingredient body: anchored at its
    // centre, shifted by half its size so it stays where its corner was.
    static std::shared_ptr<Sprite> CreateJamIngredient(bool dynamic = false,
                                                       std::shared_ptr<Sprite> sprite = nullptr,
                                                       const std::string& type = "ingredient");
    // Gives the sprite (by default a new "ball" sprite drawn by the track camera) the ball's body.
    static std::shared_ptr<Sprite> CreateBeachBall(std::shared_ptr<Sprite> sprite = nullptr,
                                                   const std::string& type = "ball");
    // The runner's body: a solid circle with a mass of 120 and a sensor circle around it. Its
    // circles are `scale` times the design size; without one, as large as the node is drawn.
    static void SetCharacterBody(Node& node, std::optional<double> scale = std::nullopt);

    // Remembers which node owns the node's current body (contact handlers go back from a shape).
    static void BindNode(Node& node);
    // The node a body belongs to, or null once the node is gone.
    static NodePtr NodeOfBody(const platform::PhysicsBody* body);
    // Moves the node's body to the node's position in scene pixels (its anchor point).
    static void PlaceBody(const Node& node);
    // The same for the node and every node below it.
    static void PlaceBodies(const Node& root);
    // Moves every node below `root` (itself included) that has a dynamic body to where its body is.
    static void FollowBodies(Node& root);
    // Takes the bodies of the node and of every node below it out of their world. Bodies outlive
    // their nodes otherwise: the world keeps them until they are destroyed.
    static void DestroyBodies(Node& root);

    // The camera flag of the track camera.
    static constexpr std::uint32_t kTrackCameraFlag = 2;
};

}  // namespace Vesk
