#pragma once

#include <memory>

#include "game/menus/screens/MenuScreen.h"

namespace Vesk {

// The options screen: sign-out caption and the player's service name, the leaderboards and
// achievements buttons, and mute. Closed at y = top; the foreground slides it open.
class OptionInterface : public MenuScreen {
public:
    static constexpr const char* kDescription = "data/game/res/menuItems/options-interface.xml";
    OptionInterface();
    static std::shared_ptr<OptionInterface> Create(const MenuScreenParams& params);
    // The mute button's look follows the sound.
    void ShowMuteState();
};

}  // namespace Vesk
