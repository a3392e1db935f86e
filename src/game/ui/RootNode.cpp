/*
 * Wraps a node as a scene object and forwards child changes to the wrapped node, ignoring children
 * that are not root nodes.
 */
#include "game/ui/RootNode.h"

namespace Vesk {

std::shared_ptr<RootNode> RootNode::Make(const std::string& id) {
    NodeParams params;
    params.id = id;
    return std::make_shared<RootNode>(Node::Create(params));
}

void RootNode::AddChildObject(const SceneObjectPtr& child) {
    if (NodePtr n = NodeOf(child)) node_->AddChild(n);
}

void RootNode::RemoveChildObject(const SceneObjectPtr& child) {
    if (NodePtr n = NodeOf(child)) node_->RemoveChild(n);
}

// The cast also yields null for a null object, so callers need only one check.
NodePtr NodeOf(const SceneObjectPtr& object) {
    auto root = std::dynamic_pointer_cast<RootNode>(object);
    return root ? root->GetNode() : nullptr;
}

}  // namespace Vesk
