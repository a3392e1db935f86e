#pragma once

#include "engine/state/SceneObject.h"
#include "game/ui/Node.h"

namespace Vesk {

// A scene node as the state manager sees it: the manager shows, hides, adds and removes root nodes
// without knowing the scene layer.
class RootNode : public SceneObject {
public:
    explicit RootNode(NodePtr node) : node_(std::move(node)) {}
    static std::shared_ptr<RootNode> Make(const std::string& id);

    const NodePtr& GetNode() const { return node_; }
    void SetVisible(bool visible) override { node_->SetVisible(visible); }
    bool IsVisible() const override { return node_->IsVisible(); }
    void AddChildObject(const SceneObjectPtr& child) override;
    void RemoveChildObject(const SceneObjectPtr& child) override;

private:
    NodePtr node_;
};

// The node behind a state's root, or null.
NodePtr NodeOf(const SceneObjectPtr& object);

}  // namespace Vesk
