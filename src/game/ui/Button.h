#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/input/EventDispatcher.h"
#include "game/ui/Rect.h"
#include "game/ui/ScrollView.h"
#include "game/ui/Sprite.h"

namespace Vesk {

// One look of a button: an image file and a texture rectangle.
struct ButtonLook {
    std::optional<std::string> image;
    std::optional<Rect> rect;
};

struct ButtonParams : NodeParams {
    std::optional<std::string> soundEffectPath;
    ButtonLook normal, selected, disabled;
    Value zoom;    // the text "1" zooms on press
    Value toggle;  // "1": toggle button, "0": momentary; anything else: the look stays until cancelled
    std::optional<bool> aspectScale;  // else the attribute `aspectScale` is "true"
    // `opacity` goes to the picture, not to the button.
};

// The game's pressable widget: a touch-enabled node whose picture is a child sprite centred on it,
// with a normal, a selected and a disabled look.
class Button : public Node {
public:
    struct Look {
        std::string image;
        Rect rect;
    };
    // The one touch listener of a button; the screen builder gives a default one.
    using TouchHandler = std::function<void(Button& sender, TouchPhase phase, const TouchEvent& touch)>;

    explicit Button(std::string boundClass = "Vesk.Button");
    static std::shared_ptr<Button> Create(const ButtonParams& params = {});
    // The button's own members and its picture (after the node construction parameters).
    void ApplyButtonParameters(const ButtonParams& params);

    const std::shared_ptr<Sprite>& GetSprite() const { return sprite_; }
    // The standard press look for a touch phase; gives false.
    bool UpdateButton(Button& sender, TouchPhase phase);
    void Activate();
    void Deactivate();
    bool IsActivated() const { return isActivate_; }
    void ManualDeselect();
    void ManualSelect();
    // Whether the picture shows the selected rectangle now.
    bool IsSelected() const;
    bool IsToggled() const { return isToggled_; }
    void SetToggled(bool toggled) { isToggled_ = toggled; }

    // Replaces the touch listener (the engine keeps one per button).
    void SetTouchHandler(TouchHandler handler) { touchHandler_ = std::move(handler); }
    bool HasTouchHandler() const { return static_cast<bool>(touchHandler_); }
    // The engine button's enabled state: a disabled button ignores touches.
    bool IsEnabled() const { return enabled_; }

    const Look& GetNormalLook() const { return normal_; }
    const Look& GetSelectedLook() const { return selected_; }
    const Look& GetDisabledLook() const { return disabled_; }
    const std::string& GetZoom() const { return zoom_; }
    const std::string& GetToggle() const { return toggle_; }
    const std::string& GetSoundEffectPath() const { return soundEffectPath_; }

    // Touches from the dispatcher (also callable directly): a touch that begins inside the button
    // is claimed; one that ends outside it arrives as cancelled. Inside a scroll view a touch that
    // moves further than kScrollSlop design pixels is cancelled for the button and drags the view.
    bool OnTouchBegan(const TouchEvent& touch);
    void OnTouchMoved(const TouchEvent& touch);
    void OnTouchEnded(const TouchEvent& touch);
    void OnTouchCancelled(const TouchEvent& touch);
    bool Contains(const TouchEvent& touch) const;
    static constexpr double kScrollSlop = 10;

private:
    void Select(Node& sender);
    void Deselect(Node& sender);
    void Show(const Look& look);
    void Notify(TouchPhase phase, const TouchEvent& touch);

    std::string soundEffectPath_;
    Look normal_, selected_, disabled_;
    std::shared_ptr<Sprite> sprite_;
    std::string zoom_;
    std::string toggle_;
    bool isToggled_ = false;
    bool isActivate_ = true;
    bool enabled_ = true;
    TouchHandler touchHandler_;
    EventDispatcher::ListenerId listener_ = 0;
    // The scroll view the current touch may be handed to, and where the touch began.
    std::weak_ptr<ScrollView> scrollParent_;
    TouchEvent touchStart_;
    bool handedToScroll_ = false;
};

}  // namespace Vesk
