/*
 * Builds a touchable node around one picture sprite and shows its state through that sprite's
 * texture, scale and shader. Create applies the node parameters, then the button's own, which add
 * the sprite and register a touch listener. The OnTouch methods filter a touch, may hand it to an
 * enclosing scroll view, and pass the rest through Notify to the touch handler. A touch leaves the
 * look as it is unless that handler changes it, for which UpdateButton is there. Activate and
 * Deactivate switch the look together with enabled_, which the touch methods test.
 */
#include "game/ui/Button.h"

#include "engine/meta/Units.h"
#include "game/ui/SceneServices.h"

namespace Vesk {

namespace {
// A given value wins over the attribute, even if it is not text. It then becomes its type name in
// angle brackets, so a number 1 does not equal the text "1" and leaves zoom or toggle off.
std::string TextOf(const Value& given, const pugi::xml_node& xml, const char* attr) {
    if (!given.IsNil()) return given.IsText() ? given.AsText() : std::string("<") + given.TypeName() + ">";
    std::string text;
    xmlattr::Text(xml, attr, text);
    return text;
}
}  // namespace

Button::Button(std::string boundClass) : Node(std::move(boundClass)) {}

std::shared_ptr<Button> Button::Create(const ButtonParams& params) {
    // The button must be owned by a shared_ptr before its parameters are applied, because
    // registering the listener calls shared_from_this.
    auto button = std::make_shared<Button>();
    NodeParams nodeParams = params;
    nodeParams.opacity.reset();  // the picture takes it
    button->ApplyNodeParameters(nodeParams);
    button->ApplyButtonParameters(params);
    return button;
}

void Button::ApplyButtonParameters(const ButtonParams& p) {
    const auto& xml = p.xml;
    soundEffectPath_ = p.soundEffectPath ? *p.soundEffectPath : std::string();
    if (!p.soundEffectPath) xmlattr::Text(xml, "soundEffectPath", soundEffectPath_);

    std::string ownFile;
    bool hasOwnFile = xmlattr::Text(xml, "file", ownFile);
    // The order is the parameter, the look's child element, the button's own file, then the
    // fallback. With an own file a.png and a normal child naming b.png, a selected look without a
    // file gets a.png, not b.png.
    auto image = [&](const ButtonLook& look, const char* child, const std::string& fallback) {
        if (look.image) return *look.image;
        std::string file;
        if (xml && xmlattr::Text(xml.child(child), "file", file)) return file;
        if (hasOwnFile) return ownFile;
        return fallback;
    };
    auto rect = [&](const ButtonLook& look, const char* child, const Rect& fallback) {
        if (look.rect) return *look.rect;
        if (xml && xml.child(child) && xml.child(child).child("rect"))
            return ToRect(xml.child(child).child("rect"));
        return fallback;
    };
    // The normal look is resolved first because its image is the fallback for the other two. The
    // all-zero default of the disabled rectangle tells Deactivate to grey the normal look instead.
    normal_.image = image(p.normal, "normal", "sun.png");
    normal_.rect = rect(p.normal, "normal", Rect{0, 0, 1, 1});
    selected_.image = image(p.selected, "selected", normal_.image);
    selected_.rect = rect(p.selected, "selected", Rect{0, 0, 0, 0});
    disabled_.image = image(p.disabled, "disabled", normal_.image);
    disabled_.rect = rect(p.disabled, "disabled", Rect{0, 0, 0, 0});

    SpriteParams sp;
    sp.anchor = Vec2{0.5, 0.5};
    sp.file = normal_.image;
    sp.rect = normal_.rect;
    sp.opacity = p.opacity;
    sprite_ = Sprite::Create(sp);
    Vec2 size = sprite_->GetContentSize();
    // The sprite is anchored at its middle, so a zoom grows evenly on all sides. A picture of 100
    // by 40 sits at (50, 20) in a button of the same size.
    sprite_->SetPixelPosition(size.x / 2, size.y / 2);
    AddChild(sprite_);
    SetContentSize(size);

    zoom_ = TextOf(p.zoom, xml, "zoom");
    toggle_ = TextOf(p.toggle, xml, "toggle");
    isToggled_ = false;
    isActivate_ = true;
    enabled_ = true;

    std::string aspectText;
    bool aspect = p.aspectScale ? *p.aspectScale
                                : (xmlattr::Text(xml, "aspectScale", aspectText) && aspectText == "true");
    if (aspect) SetScale(Units::GetAspectCoefficient());

    if (auto* dispatcher = Services().dispatcher) {
        // The callbacks hold the button weakly, so the dispatcher does not keep it alive. Once it
        // is gone, onBegan claims nothing and the others do nothing.
        std::weak_ptr<Button> weak = std::static_pointer_cast<Button>(shared_from_this());
        TouchListener l;
        l.swallowTouches = true;
        l.onBegan = [weak](const TouchEvent& t) {
            auto self = weak.lock();
            return self && self->OnTouchBegan(t);
        };
        l.onMoved = [weak](const TouchEvent& t) {
            if (auto self = weak.lock()) self->OnTouchMoved(t);
        };
        l.onEnded = [weak](const TouchEvent& t) {
            if (auto self = weak.lock()) self->OnTouchEnded(t);
        };
        l.onCancelled = [weak](const TouchEvent& t) {
            if (auto self = weak.lock()) self->OnTouchCancelled(t);
        };
        listener_ = dispatcher->AddTouchListener(std::move(l), std::weak_ptr<const SceneEventTarget>(weak));
    }
}

void Button::Show(const Look& look) {
    sprite_->SetTexture(look.image);
    sprite_->SetRect(look.rect);
}

void Button::Select(Node& sender) {
    if (!soundEffectPath_.empty() && Services().playSound) Services().playSound(soundEffectPath_);
    if (zoom_ == "1") {
        sprite_->SetScale(1.1);
        // A child named like the sender's id is its inner image, which has to grow along with the
        // picture.
        if (auto same = sender.GetChildByName(sender.GetId())) same->SetScale(1.1);
    }
    if (toggle_ == "1") Show(selected_);
}

// Sets the scales to 1 whatever they were before, so another scale put on the picture or the inner
// image does not survive a deselect.
void Button::Deselect(Node& sender) {
    sprite_->SetScale(1);
    if (auto same = sender.GetChildByName(sender.GetId())) same->SetScale(1);
    Show(normal_);
}

// For a toggle button the work is done on Began: the first press selects and sets isToggled_, the
// second deselects and clears it, and Ended changes nothing. A momentary button is selected on
// Began and deselected on Ended.
bool Button::UpdateButton(Button& sender, TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Began:
            if (toggle_ == "1") {
                if (isToggled_)
                    Deselect(sender);
                else
                    Select(sender);
                isToggled_ = !isToggled_;
            } else {
                Select(sender);
            }
            break;
        case TouchPhase::Cancelled:
            Deselect(sender);
            break;
        case TouchPhase::Ended:
            if (toggle_ == "0") Deselect(sender);
            break;
        case TouchPhase::Moved:
            break;
    }
    return false;
}

void Button::Activate() {
    Show(normal_);
    enabled_ = true;
    platform::ShaderPtr normal = Services().normalShader ? Services().normalShader() : nullptr;
    // The shader goes to all direct children, so an inner image changes together with the picture.
    for (const auto& child : GetChildren()) child->SetShader(normal);
    isActivate_ = true;
}

void Button::Deactivate() {
    const Rect& d = disabled_.rect;
    if (d.x != 0 && d.y != 0 && d.width != 0 && d.height != 0) {
        Show(disabled_);
    } else {
        Show(normal_);
        platform::ShaderPtr grey = Services().grayShader ? Services().grayShader() : nullptr;
        for (const auto& child : GetChildren()) child->SetShader(grey);
    }
    enabled_ = false;
    isActivate_ = false;
}

void Button::ManualDeselect() {
    Deselect(*this);
}

void Button::ManualSelect() {
    Select(*this);
}

// The sprite reports its rectangle in pixels, so the selected one is converted before the two are
// compared. The images are not compared.
bool Button::IsSelected() const {
    Rect shown = sprite_->GetPixelRect();
    Rect selected = sprite_->ToPixels(selected_.rect);
    return shown == selected;
}

bool Button::Contains(const TouchEvent& touch) const {
    Vec2 local = ConvertToNodeSpace({touch.x, touch.y});
    Vec2 size = GetContentSize();
    return local.x >= 0 && local.y >= 0 && local.x <= size.x && local.y <= size.y;
}

void Button::Notify(TouchPhase phase, const TouchEvent& touch) {
    // The handler may drop the last other reference to this button.
    auto self = std::static_pointer_cast<Button>(shared_from_this());
    if (touchHandler_) {
        // The handler is called through a copy, because it may call SetTouchHandler and so replace
        // the function that is still running.
        auto handler = touchHandler_;
        handler(*self, phase, touch);
    }
}

bool Button::OnTouchBegan(const TouchEvent& touch) {
    // A button without a handler claims nothing, so the touch stays free for other listeners.
    if (!enabled_ || !touchHandler_ || !Contains(touch)) return false;
    // A hidden button, or one on a hidden panel, takes no touches: a closed panel must not
    // swallow the touches meant for what is under it. (Its own picture may be hidden.)
    if (!IsVisible()) return false;
    for (NodePtr n = GetParent(); n; n = n->GetParent())
        if (!n->IsVisible()) return false;
    handedToScroll_ = false;
    touchStart_ = touch;
    scrollParent_.reset();
    for (auto p = GetParent(); p; p = p->GetParent()) {
        if (auto view = std::dynamic_pointer_cast<ScrollView>(p)) {
            // The view is told of the touch now, so that it can take over if the finger moves far
            // enough. Only the nearest scroll view is asked; if it declines, the button keeps the
            // touch.
            if (view->OnTouchBegan(touch)) scrollParent_ = view;
            break;
        }
    }
    Notify(TouchPhase::Began, touch);
    return true;
}

void Button::OnTouchMoved(const TouchEvent& touch) {
    if (handedToScroll_) {
        if (auto view = scrollParent_.lock()) view->OnTouchMoved(touch);
        return;
    }
    if (auto view = scrollParent_.lock()) {
        double dx = touch.x - touchStart_.x, dy = touch.y - touchStart_.y;
        // Squares are compared, which saves a root. A move of (6, 8) gives 100, which is not above
        // 10 * 10, so the press goes on; (7, 8) gives 113 and hands the touch over.
        if (dx * dx + dy * dy > kScrollSlop * kScrollSlop) {
            // The finger is scrolling, not pressing: the button lets go and the view follows.
            handedToScroll_ = true;
            if (enabled_) Notify(TouchPhase::Cancelled, touch);
            // This uses only the local shared pointer, since the handler just called may have
            // dropped the button.
            view->OnTouchMoved(touch);
            return;
        }
    }
    if (enabled_) Notify(TouchPhase::Moved, touch);
}

void Button::OnTouchEnded(const TouchEvent& touch) {
    bool handed = handedToScroll_;
    handedToScroll_ = false;
    scrollParent_.reset();
    // A touch handed to the view has already been reported as cancelled, so it must not be
    // reported a second time.
    if (!enabled_ || handed) return;
    Notify(Contains(touch) ? TouchPhase::Ended : TouchPhase::Cancelled, touch);
}

void Button::OnTouchCancelled(const TouchEvent& touch) {
    bool handed = handedToScroll_;
    handedToScroll_ = false;
    scrollParent_.reset();
    if (enabled_ && !handed) Notify(TouchPhase::Cancelled, touch);
}

}  // namespace Vesk
