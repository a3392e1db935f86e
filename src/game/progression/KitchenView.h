#pragma once

#include <string>

namespace Vesk {

// What cooking shows and asks of the kitchen screen, its foreground labels and the menu hub. A
// screen adapts its widgets to it; every call has an empty default.
class KitchenView {
public:
    virtual ~KitchenView() = default;
    // The kitchen's own widgets.
    virtual void SetPotLabel(const std::string& /*text*/) {}
    virtual void SetLoadingLabel(const std::string& /*text*/) {}
    virtual void ShowCookButton(bool /*visible*/) {}
    virtual void SetCookButtonActive(bool /*active*/) {}
    virtual void ShowBanner(bool /*visible*/) {}
    virtual void ShowOffline(bool /*visible*/) {}
    virtual void PlayPot(const std::string& /*animation*/, bool /*loop*/) {}
    // The loading bar's texture rect, in units of the texture's size.
    virtual void SetLoadingBarRect(double /*x*/, double /*y*/, double /*width*/, double /*height*/) {}
    // The small pulse of the "loading" label at every tick (task "Animate-loading").
    virtual void PulseLoadingLabel() {}
    virtual void PlaySound(const std::string& /*file*/) {}
    virtual void StopSounds() {}
    // The foreground's labels "cookTime" and "ing".
    virtual void SetCookTimeLabel(const std::string& /*text*/) {}
    virtual void SetIngredientsLabel(const std::string& /*text*/) {}
    // The screen's jar-count hint and jam label animation.
    virtual void SetMammaLabel() {}
    virtual void AnimateJamLabel() {}
    // The menu hub.
    virtual bool HasKitchenTutorial() const { return false; }
    virtual void RemoveTutorialKitchen() {}
    virtual void PlayTutorialCharacterBought() {}
    virtual void AddJamRibbons() {}
    virtual void UpdateLabels() {}
};

}  // namespace Vesk
