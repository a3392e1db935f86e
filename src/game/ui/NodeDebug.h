#pragma once

#include <memory>
#include <string>

#include "engine/meta/PropertyObject.h"

namespace Vesk {
class Node;
}  // namespace Vesk

// Text dumps of scene nodes for the development console and for debugging sessions.
namespace Vesk::Debug {

// True when the object is a scene node (of any node class); false for null and for other objects.
bool IsNode(const PropertyObject* object);
inline bool IsNode(const std::shared_ptr<PropertyObject>& object) {
    return IsNode(object.get());
}

// A line end, then one line per node of the tree under `node` (itself first), indented by one tab
// per level: "<address> (<class>, localZ: <z>, tag: <tag>[, name: <id>][, PhysicsShapes: <n>])".
// A null node raises "Got nil node when printing hierarchy".
std::string GetHierarchyString(const Node* node);

// One labelled line each for the id, the position, the screen position, the anchor, localZ,
// globalZ, scale, visibility, the parent's id, the number of children and of physics shapes, and
// a sprite's texture size. Anything but a node raises "Invalid Node given to Debug.GetNodeInfo().".
std::string GetNodeInfo(const PropertyObject* object);

}  // namespace Vesk::Debug
