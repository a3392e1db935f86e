#pragma once

#include <memory>

#include "engine/input/EventDispatcher.h"
#include "game/ui/Node.h"

namespace Vesk {

struct ScrollViewParams : NodeParams {
    // Each is on only for the texts "true" or "1" (a boolean true is off); else the attribute.
    Value bounceEnabled;
    Value clippingEnabled;
    // A direction name ("none", "vertical", "horizontal", "both") or number; else the attribute;
    // else both.
    Value scrollViewDir;
};

// A scrolling panel: a visible frame (its content size) over an inner container that holds what
// is added to it. Clipping is a scissor rectangle.
class ScrollView : public Node {
public:
    enum class Direction { None = 0, Vertical = 1, Horizontal = 2, Both = 3 };

    explicit ScrollView(std::string boundClass = "Vesk.ScrollView");
    static std::shared_ptr<ScrollView> Create(const ScrollViewParams& params = {});
    void ApplyScrollViewParameters(const ScrollViewParams& params);

    // Children go into the inner container.
    void AddChild(const NodePtr& child) override;
    using Node::AddChild;
    const NodePtr& GetInnerContainer() const { return inner_; }
    // Design pixels; never smaller than the frame.
    void SetInnerContainerSize(Vec2 size);
    Vec2 GetInnerContainerSize() const { return inner_->GetContentSize(); }
    void SetContentSize(Vec2 size) override;

    bool IsBounceEnabled() const { return bounce_; }
    bool IsClippingEnabled() const { return clipping_; }
    void SetClippingEnabled(bool on) { clipping_ = on; }
    Direction GetDirection() const { return direction_; }
    void SetDirection(Direction d) { direction_ = d; }

    // 0 shows the top (or the left end) of the content, 100 the bottom (or the right end).
    void JumpToPercentVertical(double percent);
    void JumpToPercentHorizontal(double percent);
    // Scrolling jumps at once; the time is accepted for the callers' sake.
    void ScrollToPercentVertical(double percent, double seconds = 0, bool attenuated = true);
    void ScrollToPercentHorizontal(double percent, double seconds = 0, bool attenuated = true);
    double GetPercentVertical() const;
    double GetPercentHorizontal() const;

    // Dragging: handed the touches by its listener on the dispatcher.
    bool OnTouchBegan(const TouchEvent& touch);
    void OnTouchMoved(const TouchEvent& touch);

protected:
    void VisitChildren(platform::Renderer& renderer, const Affine& toTarget, double opacity,
                       std::uint32_t cameraFlag, bool drawSelf) override;

private:
    void ClampInner();

    NodePtr inner_;
    bool bounce_ = false;
    bool clipping_ = false;
    Direction direction_ = Direction::Both;
    Vec2 lastTouch_{0, 0};
    EventDispatcher::ListenerId listener_ = 0;
};

}  // namespace Vesk
