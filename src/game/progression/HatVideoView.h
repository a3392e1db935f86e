#pragma once

#include <string>

namespace Vesk {

// The widgets of the hat's video offer: the "video" button, the "videoTimer" label in its place
// and the load indicator. A screen adapts its nodes to it; tests record the calls.
class HatVideoView {
public:
    virtual ~HatVideoView() = default;
    virtual void ShowVideoButton(bool /*visible*/) {}
    virtual void SetVideoButtonActive(bool /*active*/) {}
    virtual void ShowVideoTimer(bool /*visible*/) {}
    virtual void SetVideoTimerText(const std::string& /*text*/) {}
    // Turns the load indicator by `degrees` (while the reward waits for network time).
    virtual void TurnLoadIndicator(double /*degrees*/) {}
    virtual void ScreenName(const std::string& /*name*/) {}
    virtual void Event(const std::string& /*category*/, const std::string& /*action*/,
                       const std::string& /*label*/) {}
};

}  // namespace Vesk
