#pragma once

#include <memory>

namespace Vesk {

// What the state manager needs of a scene node: the scene layer's Node implements it.
class SceneObject {
public:
    virtual ~SceneObject() = default;
    virtual void SetVisible(bool visible) = 0;
    virtual bool IsVisible() const = 0;
    virtual void AddChildObject(const std::shared_ptr<SceneObject>& child) = 0;
    virtual void RemoveChildObject(const std::shared_ptr<SceneObject>& child) = 0;
};
using SceneObjectPtr = std::shared_ptr<SceneObject>;

}  // namespace Vesk
