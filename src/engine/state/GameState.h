#pragma once

#include "engine/core/Value.h"
#include "engine/state/SceneObject.h"

namespace Vesk {

// Base of every game state: a root node and the hooks the manager calls.
class GameState {
public:
    explicit GameState(const TablePtr& params = nullptr);
    virtual ~GameState() = default;

    const SceneObjectPtr& GetRootNode() const { return rootNode_; }
    // Keeps the one reference to the root node, held until the manager deletes the state.
    void SetRootNode(SceneObjectPtr node) { rootNode_ = std::move(node); }
    void ReleaseRootNode(bool = false) { rootNode_.reset(); }

    virtual void Update() {}
    virtual void Pause() {}
    virtual void Resume() {}
    virtual void Start() {}
    virtual void Stop() {}
    virtual void ApplicationEnteredForeground() {}
    virtual void ApplicationEnteredBackground() {}

protected:
    SceneObjectPtr rootNode_;
};
using GameStatePtr = std::shared_ptr<GameState>;

}  // namespace Vesk
