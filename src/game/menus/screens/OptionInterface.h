#pragma once

#include <memory>
#include <string>

#include "game/menus/screens/MenuScreen.h"

namespace Vesk {

// The options screen: sign-in or sign-out with the player's service name, the service's
// leaderboards and achievements, the support page and mute. Closed at y = top; the foreground
// slides it open.
class OptionInterface : public MenuScreen {
public:
    static constexpr const char* kDescription = "data/game/res/menuItems/options-interface.xml";
    // Where the support button leads (FENNOK_SUPPORT_PAGE replaces it).
    static constexpr const char* kSupportPage = "https://vantorgames.example/support";

    OptionInterface();
    static std::shared_ptr<OptionInterface> Create(const MenuScreenParams& params);
    // The mute button's look follows the sound.
    void ShowMuteState();
    static std::string SupportPage();

private:
    void PressLogoutLogin();
    void PressMute();
    // A touch on a button's caption counts as a touch on the button.
    void WidenOverLabel(const std::string& buttonId, const std::string& labelId);
};

}  // namespace Vesk
