/*
 * Shows a movable inner container through a fixed frame. Added children are redirected into the
 * container, and scrolling means changing the container's pixel position, whether by dragging or
 * by a jump to a percentage. Each such change ends in ClampInner, which keeps the container
 * covering the frame. When clipping is on, drawing is limited to the frame's bounding box on the
 * target, and a stack shared by all scroll views lets nested ones intersect and then restore their
 * rectangles.
 */
#include "game/ui/ScrollView.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/ui/Rect.h"
#include "game/ui/SceneServices.h"

namespace Vesk {

namespace {
struct ScissorBox {
    int x, y, w, h;
};
// Nested clipping restores the outer rectangle when the inner view is done.
std::vector<ScissorBox>& ScissorStack() {
    static std::vector<ScissorBox> stack;
    return stack;
}

// A given value hides the attribute even when it does not switch the flag on; the XML is consulted
// only for nil.
bool FlagOn(const Value& given, const pugi::xml_node& xml, const char* attr) {
    if (!given.IsNil()) return given.IsText() && xmlattr::IsTrueOrOne(given.AsText());
    std::string text;
    return xmlattr::Text(xml, attr, text) && xmlattr::IsTrueOrOne(text);
}

ScrollView::Direction DirectionOf(const Value& v, ScrollView::Direction fallback) {
    if (v.IsNumber()) {
        double d = v.AsNumber();
        // The cast drops the fraction, so 2.7 becomes Horizontal and -0.5 becomes None. NaN fails
        // both comparisons and takes the fallback, which keeps the cast defined.
        if (d > -1 && d < 4) return static_cast<ScrollView::Direction>(static_cast<int>(d));
        return fallback;
    }
    if (!v.IsText()) return fallback;
    const auto& t = v.AsText();
    if (t == "none") return ScrollView::Direction::None;
    if (t == "vertical") return ScrollView::Direction::Vertical;
    if (t == "horizontal") return ScrollView::Direction::Horizontal;
    if (t == "both") return ScrollView::Direction::Both;
    double n = 0;
    // Numeric text such as "1" goes round once more as a number and so obeys the same range.
    if (ParseNumber(t, n)) return DirectionOf(Value(n), fallback);
    return fallback;
}
}  // namespace

ScrollView::ScrollView(std::string boundClass) : Node(std::move(boundClass)) {}

std::shared_ptr<ScrollView> ScrollView::Create(const ScrollViewParams& params) {
    auto view = std::make_shared<ScrollView>();
    // The container must exist and be attached before any parameters are applied: AddChild
    // redirects only once `inner_` is set, and children added earlier would end up beside the
    // container and not scroll.
    view->inner_ = std::make_shared<Node>();
    view->AttachChild(view->inner_);
    view->ApplyNodeParameters(params);
    view->ApplyScrollViewParameters(params);
    return view;
}

void ScrollView::ApplyScrollViewParameters(const ScrollViewParams& p) {
    bounce_ = FlagOn(p.bounceEnabled, p.xml, "bounceEnabled");
    clipping_ = FlagOn(p.clippingEnabled, p.xml, "clippingEnabled");
    Value dir = p.scrollViewDir;
    if (dir.IsNil() && p.xml && p.xml.attribute("scrollViewDir"))
        dir = Value(p.xml.attribute("scrollViewDir").value());
    direction_ = DirectionOf(dir, Direction::Both);
    if (auto* dispatcher = Services().dispatcher) {
        // The callbacks hold only a weak pointer, so the listener does not keep the view alive.
        // shared_from_this needs the view to be owned by a shared pointer already, so this cannot
        // run from a constructor.
        std::weak_ptr<ScrollView> weak = std::static_pointer_cast<ScrollView>(shared_from_this());
        TouchListener l;
        l.onBegan = [weak](const TouchEvent& t) {
            auto self = weak.lock();
            return self && self->OnTouchBegan(t);
        };
        l.onMoved = [weak](const TouchEvent& t) {
            if (auto self = weak.lock()) self->OnTouchMoved(t);
        };
        listener_ = dispatcher->AddTouchListener(std::move(l), std::weak_ptr<const SceneEventTarget>(weak));
    }
}

void ScrollView::AddChild(const NodePtr& child) {
    // The container itself must go to the frame directly, or it would be added to itself.
    if (!inner_ || child == inner_) {
        AttachChild(child);
        return;
    }
    inner_->AddChild(child);
}

void ScrollView::SetContentSize(Vec2 size) {
    // The frame is stored first because the next call reads it. Passing the container its own size
    // makes it grow with the frame: a container 200 high becomes 300 under a frame of 300, but
    // stays 200 under one of 100.
    Node::SetContentSize(size);
    if (inner_) SetInnerContainerSize(inner_->GetContentSize());
}

void ScrollView::SetInnerContainerSize(Vec2 size) {
    Vec2 frame = GetContentSize();
    inner_->SetContentSize({std::max(size.x, frame.x), std::max(size.y, frame.y)});
    ClampInner();
}

void ScrollView::ClampInner() {
    Vec2 frame = GetContentSize();
    Vec2 inner = inner_->GetContentSize();
    // The container's origin may move between (frame - inner) and 0 on each axis.
    double minX = frame.x - inner.x, minY = frame.y - inner.y;
    // The lower bound is capped at 0 because std::clamp is undefined when its bounds are reversed,
    // as they would be with a container smaller than the frame. With a frame of 400 and a
    // container of 1000, y stays between -600 and 0.
    inner_->SetPixelPosition(std::clamp(inner_->GetPixelX(), std::min(minX, 0.0), 0.0),
                             std::clamp(inner_->GetPixelY(), std::min(minY, 0.0), 0.0));
}

// With a range of 600, 0 percent puts the container at y -600, 25 percent at -450 and 100 percent
// at 0.
void ScrollView::JumpToPercentVertical(double percent) {
    double range = inner_->GetContentSize().y - GetContentSize().y;
    // 0 percent shows the top of the content: the container sits at its lowest.
    inner_->SetPixelY(-range + range * std::clamp(percent, 0.0, 100.0) / 100.0);
    ClampInner();
}

void ScrollView::JumpToPercentHorizontal(double percent) {
    double range = inner_->GetContentSize().x - GetContentSize().x;
    // Runs opposite to the vertical case: 0 percent is x 0, the left end, and 100 percent is
    // -range.
    inner_->SetPixelX(-range * std::clamp(percent, 0.0, 100.0) / 100.0);
    ClampInner();
}

void ScrollView::ScrollToPercentVertical(double percent, double, bool) {
    JumpToPercentVertical(percent);
}
void ScrollView::ScrollToPercentHorizontal(double percent, double, bool) {
    JumpToPercentHorizontal(percent);
}

double ScrollView::GetPercentVertical() const {
    double range = inner_->GetContentSize().y - GetContentSize().y;
    // Inverse of the jump: y -450 with a range of 600 gives 25. Without room to scroll the answer
    // is 0, which also avoids dividing by zero.
    return range <= 0 ? 0 : (inner_->GetPixelY() + range) / range * 100.0;
}

double ScrollView::GetPercentHorizontal() const {
    double range = inner_->GetContentSize().x - GetContentSize().x;
    return range <= 0 ? 0 : -inner_->GetPixelX() / range * 100.0;
}

bool ScrollView::OnTouchBegan(const TouchEvent& touch) {
    if (direction_ == Direction::None) return false;
    Vec2 local = ConvertToNodeSpace({touch.x, touch.y});
    Vec2 size = GetContentSize();
    if (local.x < 0 || local.y < 0 || local.x > size.x || local.y > size.y) return false;
    // The first move is measured from this point.
    lastTouch_ = local;
    return true;
}

void ScrollView::OnTouchMoved(const TouchEvent& touch) {
    // Measured in the frame's space, not the container's, so moving the container does not shift
    // the coordinates the next delta is based on.
    Vec2 local = ConvertToNodeSpace({touch.x, touch.y});
    double dx = local.x - lastTouch_.x, dy = local.y - lastTouch_.y;
    // Updated even if the clamp below swallows the movement, so content held at its limit follows
    // as soon as the finger turns back.
    lastTouch_ = local;
    if (direction_ == Direction::Horizontal || direction_ == Direction::Both)
        inner_->SetPixelX(inner_->GetPixelX() + dx);
    if (direction_ == Direction::Vertical || direction_ == Direction::Both)
        inner_->SetPixelY(inner_->GetPixelY() + dy);
    ClampInner();
}

void ScrollView::VisitChildren(platform::Renderer& renderer, const Affine& m, double opacity,
                               std::uint32_t cameraFlag, bool drawSelf) {
    if (!clipping_) {
        Node::VisitChildren(renderer, m, opacity, cameraFlag, drawSelf);
        return;
    }
    Vec2 size = GetContentSize();
    // All four corners are needed because the transform may rotate or flip the frame; the scissor
    // becomes the upright box around them.
    Vec2 corners[4] = {m.Apply({0, 0}), m.Apply({size.x, 0}), m.Apply({size.x, size.y}),
                       m.Apply({0, size.y})};
    double x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const auto& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    // Far off-screen corners (or a matrix gone wrong) would overflow the int casts below.
    auto bound = [](double v) { return std::isfinite(v) ? std::clamp(v, -1e9, 1e9) : 0.0; };
    x0 = bound(x0), x1 = bound(x1), y0 = bound(y0), y1 = bound(y1);
    // Rounds outwards so that partly covered pixels are kept: edges at 10.3 and 20.2 give x 10 and
    // width 11. With the bounds above, a width reaches at most 2e9, which still fits a 32-bit int.
    ScissorBox box{static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)),
                   static_cast<int>(std::ceil(x1) - std::floor(x0)),
                   static_cast<int>(std::ceil(y1) - std::floor(y0))};
    auto& stack = ScissorStack();
    if (!stack.empty()) {
        // Inside another clipped view only the overlap is drawn.
        const auto& outer = stack.back();
        // Comparing with the top entry is enough, since it was already cut to its own outer views.
        // An outer span of 0 to 100 and an inner one of 80 to 130 leave x 80, width 20; spans that
        // do not meet give width 0, never a negative one.
        int nx0 = std::max(box.x, outer.x), ny0 = std::max(box.y, outer.y);
        int nx1 = std::min(box.x + box.w, outer.x + outer.w),
            ny1 = std::min(box.y + box.h, outer.y + outer.h);
        box = {nx0, ny0, std::max(0, nx1 - nx0), std::max(0, ny1 - ny0)};
    }
    stack.push_back(box);
    renderer.SetScissor(box.x, box.y, box.w, box.h);
    Node::VisitChildren(renderer, m, opacity, cameraFlag, drawSelf);
    // Popped before restoring, so that back() is the enclosing view's rectangle.
    stack.pop_back();
    if (stack.empty())
        renderer.SetScissor(0, 0, -1, 0);
    else
        renderer.SetScissor(stack.back().x, stack.back().y, stack.back().w, stack.back().h);
}

}  // namespace Vesk
