#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "engine/input/InputEvent.h"
#include "engine/meta/PropertyContainer.h"
#include "engine/meta/PropertyObject.h"
#include "game/ui/Affine.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/render/Renderer.h"

namespace Vesk {

class Node;
using NodePtr = std::shared_ptr<Node>;

// The node construction parameters shared by every scene class. Only `id` (attribute `name`, else
// the element's tag), `ax`, `ay`, `x`, `y`, `localZ` and `scale` fall back to attributes of `xml`;
// the rest come from here only. Positions are in normalized units.
struct NodeParams {
    pugi::xml_node xml;  // must stay alive while the node is built
    NodePtr parent;      // the node joins it before anything else is set
    std::optional<std::string> id;
    std::optional<double> ax, ay;
    std::optional<Vec2> anchor;  // wins over ax and ay
    std::optional<double> x, y;
    std::optional<double> z;
    std::optional<std::vector<double>> position;  // two entries: x and y; three: also z
    std::optional<double> localZ;
    std::optional<double> scale;
    std::optional<bool> visible;  // only an explicit false hides
    std::optional<double> opacity;
    std::optional<std::uint32_t> cameraMask;
    std::vector<NodePtr> children;   // taken over from their parents, in order
    bool createPhysicsBody = false;  // also forces the anchor to the centre
    bool dynamicPhysicsBody = false;
};

// What a parallax child needs of its parent's camera.
class ParallaxCamera {
public:
    virtual ~ParallaxCamera() = default;
    virtual double GetCameraX() const = 0;
    virtual double GetCameraY() const = 0;
    // The scale of things at depth z.
    virtual double GetScale(double z) const = 0;
};

// A scene node: a tree of shared pointers (a parent owns its children, children point back weakly)
// with position, anchor, rotation, scale, opacity, colour, visibility and a camera mask. Geometry
// is kept in design pixels; the named properties speak normalized units (see Units).
class Node : public PropertyObject, public SceneEventTarget, public std::enable_shared_from_this<Node> {
public:
    explicit Node(std::string boundClass = "Vesk.Node");
    ~Node() override;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // A plain node built from the construction parameters.
    static std::shared_ptr<Node> Create(const NodeParams& params = {});
    // Applies the node construction parameters to this node (subclasses call it for their base).
    void ApplyNodeParameters(const NodeParams& params);

    // The tree.
    virtual void AddChild(const NodePtr& child);
    void AddChild(const NodePtr& child, double localZ);
    void RemoveChild(const NodePtr& child);
    void RemoveFromParent();
    void RemoveAllChildren();
    NodePtr GetParent() const { return parent_.lock(); }
    const std::vector<NodePtr>& GetChildren() const { return children_; }
    // The first direct child with that id.
    NodePtr GetChildByName(const std::string& id) const;
    // Whether some node above this one is `target` (a node is not above itself).
    bool HasAncestor(const Node& target) const;
    // Whether some node above this one has the id.
    bool HasAncestor(const std::string& id) const;
    bool IsInWorld() const { return HasAncestor("World"); }

    const std::string& GetId() const { return id_; }
    void SetId(std::string id) { id_ = std::move(id); }

    // Position in design pixels.
    double GetPixelX() const { return px_; }
    double GetPixelY() const { return py_; }
    double GetPixelZ() const { return pz_; }
    void SetPixelPosition(double x, double y) {
        px_ = x;
        py_ = y;
    }
    void SetPixelX(double x) { px_ = x; }
    void SetPixelY(double y) { py_ = y; }
    void SetPixelZ(double z) { pz_ = z; }
    // Position in normalized units.
    double GetX() const;
    double GetY() const;
    void SetX(double x);
    void SetY(double y);
    // The plain sum of x (or y) of this node and every node above it; scales are ignored.
    double GetScreenX() const;
    double GetScreenY() const;
    Vec2 GetScreenPosition() const { return {GetScreenX(), GetScreenY()}; }

    Vec2 GetAnchor() const { return anchor_; }
    void SetAnchor(Vec2 anchor) { anchor_ = anchor; }
    double GetRotation() const { return rotation_; }
    void SetRotation(double degrees) { rotation_ = degrees; }
    double GetScale() const { return scaleX_; }
    void SetScale(double s) { scaleX_ = scaleY_ = s; }
    double GetScaleX() const { return scaleX_; }
    double GetScaleY() const { return scaleY_; }
    void SetScaleX(double s) { scaleX_ = s; }
    void SetScaleY(double s) { scaleY_ = s; }
    // 0 to 255; children are drawn with their parents' opacity multiplied in.
    double GetOpacity() const { return opacity_; }
    void SetOpacity(double opacity);
    platform::Color GetColor() const { return color_; }
    void SetColor(platform::Color c) { color_ = {c.r, c.g, c.b, 255}; }
    bool IsVisible() const { return visible_; }
    void SetVisible(bool v) { visible_ = v; }
    double GetLocalZ() const { return localZ_; }
    void SetLocalZ(double z) { localZ_ = z; }
    double GetGlobalZ() const { return globalZ_; }
    void SetGlobalZ(double z) { globalZ_ = z; }
    std::uint32_t GetCameraMask() const { return cameraMask_; }
    void SetCameraMask(std::uint32_t mask) { cameraMask_ = mask; }
    // Size of the content in design pixels.
    Vec2 GetContentSize() const { return contentSize_; }
    virtual void SetContentSize(Vec2 size) { contentSize_ = size; }

    // Typed custom properties; only assignment through the container creates one.
    PropertyContainer& GetProperties() { return properties_; }
    const PropertyContainer& GetProperties() const { return properties_; }

    // The physics body of this node, if any.
    const std::shared_ptr<platform::PhysicsBody>& GetPhysicsBody() const { return body_; }
    void SetPhysicsBody(std::shared_ptr<platform::PhysicsBody> body) { body_ = std::move(body); }
    // Switches the bodies of this node and of every node below it on or off without removing them.
    void SetBodyEnable(bool enabled);

    // The program this node (only this node, not its children) is drawn with; null: the normal one.
    const platform::ShaderPtr& GetShader() const { return shader_; }
    void SetShader(platform::ShaderPtr shader) { shader_ = std::move(shader); }

    // Transforms: node space to the parent's space, and to scene pixels (up to the top of the tree).
    Affine NodeToParentTransform() const;
    Affine NodeToSceneTransform() const;
    Vec2 ConvertToNodeSpace(Vec2 scenePoint) const;

    // Draws this node and its children (children with a local z below 0 first, then the node, then
    // the others, each band in order of arrival). `toTarget` maps the parent's space to target pixels;
    // only nodes whose camera mask shares a bit with `cameraFlag` draw themselves.
    virtual void Visit(platform::Renderer& renderer, const Affine& toTarget, double parentOpacity = 1,
                       std::uint32_t cameraFlag = 1);

    // A tree whose top is marked as the scene receives touches.
    void SetSceneRoot(bool isScene) { sceneRoot_ = isScene; }
    bool IsShownInScene() const override;
    std::vector<std::pair<double, double>> DrawKey() const override;

    // The camera of this node for parallax children; null when it has none.
    virtual const ParallaxCamera* GetCamera() const { return nullptr; }

protected:
    Value ReadProperty(const std::string& name) const override;
    bool WriteProperty(const std::string& name, const Value& value) override;
    // Draws this node's own content; `toTarget` maps this node's space to target pixels.
    virtual void Draw(platform::Renderer& renderer, const Affine& toTarget, double opacity);
    // Draws the children; a scroll view clips them.
    virtual void VisitChildren(platform::Renderer& renderer, const Affine& toTarget, double opacity,
                               std::uint32_t cameraFlag, bool drawSelf);
    // Adds without any redirection (a scroll view sends its other children to its container).
    void AttachChild(const NodePtr& child);

    // Draws a textured rectangle of this node's content box.
    void DrawTexturedBox(platform::Renderer& renderer, const Affine& toTarget, double opacity,
                         const platform::TexturePtr& texture, double u0, double v0, double u1, double v1);

private:
    std::string id_;
    double px_ = 0, py_ = 0, pz_ = 0;
    Vec2 anchor_{0, 0};
    double rotation_ = 0;
    double scaleX_ = 1, scaleY_ = 1;
    double opacity_ = 255;
    platform::Color color_{255, 255, 255, 255};
    bool visible_ = true;
    double localZ_ = 0;
    double globalZ_ = 0;
    std::uint32_t cameraMask_ = 1;
    Vec2 contentSize_{0, 0};
    std::uint64_t arrival_ = 0;
    bool sceneRoot_ = false;
    std::weak_ptr<Node> parent_;
    std::vector<NodePtr> children_;
    PropertyContainer properties_;
    std::shared_ptr<platform::PhysicsBody> body_;
    platform::ShaderPtr shader_;
};

}  // namespace Vesk
