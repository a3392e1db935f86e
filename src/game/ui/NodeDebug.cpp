/*
 * Builds plain-text descriptions of scene nodes, either a whole tree or one node in detail. The
 * tree dump walks depth first and appends to a single string, while the detailed dump takes any
 * property object and first has to find out by a cast whether it is a node. Both share the helper
 * that counts physics shapes, and both throw on unusable input instead of returning an empty text.
 * Nothing here changes a node.
 */
#include "game/ui/NodeDebug.h"

#include <cstdio>

#include "engine/core/Error.h"
#include "game/ui/Node.h"
#include "game/ui/Sprite.h"
#include "platform/physics/PhysicsWorldBody.h"

namespace Vesk::Debug {

namespace {

std::string Address(const void* p) {
    char text[32];
    std::snprintf(text, sizeof text, "%p", p);
    return text;
}

// The number of shapes of the node's body; empty without a body.
std::optional<std::size_t> ShapeCount(const Node& node) {
    const auto& body = node.GetPhysicsBody();
    if (!body) return std::nullopt;
    // Three outcomes stay distinct: no body gives an empty optional, a body of another class gives
    // 0, and a world body gives its real count.
    const auto* worldBody = dynamic_cast<const platform::PhysicsWorldBody*>(body.get());
    return worldBody ? worldBody->GetShapes().size() : 0;
}

std::string Pair(double a, double b) {
    return FormatNumber(a) + ", " + FormatNumber(b);
}

// Writes the node before its children, so the lines come out in tree order; the recursion is as
// deep as the tree.
void AppendHierarchy(std::string& out, const Node& node, int depth) {
    out.append(static_cast<std::size_t>(depth), '\t');
    // Nodes without a tag of their own answer -1, as untagged nodes do everywhere in the game.
    const Value tag = node.GetProperty("tag");
    out += Address(&node) + " (" + node.GetBoundClass() + ", localZ: " + FormatNumber(node.GetLocalZ()) +
           ", tag: " + (tag.IsNumber() ? FormatNumber(tag.AsNumber()) : std::string("-1"));
    if (!node.GetId().empty()) out += ", name: " + node.GetId();
    // Tests whether there is a body, not whether the count is positive, so a body without shapes
    // still prints "PhysicsShapes: 0".
    if (auto shapes = ShapeCount(node)) out += ", PhysicsShapes: " + std::to_string(*shapes);
    out += ")\n";
    for (const auto& child : node.GetChildren()) AppendHierarchy(out, *child, depth + 1);
}

}  // namespace

bool IsNode(const PropertyObject* object) {
    return dynamic_cast<const Node*>(object) != nullptr;
}

std::string GetHierarchyString(const Node* node) {
    if (!node) throw Error("Got nil node when printing hierarchy");
    std::string out = "\n";
    AppendHierarchy(out, *node, 0);
    return out;
}

std::string GetNodeInfo(const PropertyObject* object) {
    const auto* node = dynamic_cast<const Node*>(object);
    if (!node) throw Error("Invalid Node given to Debug.GetNodeInfo().");
    const NodePtr parent = node->GetParent();
    // A node at the top of a tree and a node whose parent has an empty id both read "(unnamed)"
    // here.
    const std::string parentId = parent && !parent->GetId().empty() ? parent->GetId() : "(unnamed)";
    const auto shapes = ShapeCount(*node);
    std::string out;
    out += "id: " + node->GetId() + "\n";
    // Normalized units come first and design pixels follow in brackets. The normalized z has no
    // getter, so it is read as a property, with 0 when that is not a number.
    out += "position: " + FormatNumber(node->GetX()) + ", " + FormatNumber(node->GetY()) + ", " +
           FormatNumber(node->GetProperty("z").AsNumber(0)) + " (" + FormatNumber(node->GetPixelX()) + ", " +
           FormatNumber(node->GetPixelY()) + ", " + FormatNumber(node->GetPixelZ()) + ")\n";
    out += "screen position: " + Pair(node->GetScreenX(), node->GetScreenY()) + "\n";
    out += "anchor: " + Pair(node->GetAnchor().x, node->GetAnchor().y) + "\n";
    out += "localZ: " + FormatNumber(node->GetLocalZ()) + "\n";
    out += "globalZ: " + FormatNumber(node->GetGlobalZ()) + "\n";
    // GetScale returns the x scale, so a node scaled differently on y does not show it here.
    out += "scale: " + FormatNumber(node->GetScale()) + "\n";
    out += std::string("visible: ") + (node->IsVisible() ? "true" : "false") + "\n";
    out += "parent: " + parentId + "\n";
    out += "children: " + std::to_string(node->GetChildren().size()) + "\n";
    out += "physics shapes: " + (shapes ? std::to_string(*shapes) : std::string("none")) + "\n";
    if (const auto* sprite = dynamic_cast<const Sprite*>(node)) {
        const auto& texture = sprite->GetTexture();
        out += "texture size: " +
               (texture ? std::to_string(texture->Width()) + " x " + std::to_string(texture->Height())
                        : std::string("no texture")) +
               "\n";
    }
    return out;
}

}  // namespace Vesk::Debug
