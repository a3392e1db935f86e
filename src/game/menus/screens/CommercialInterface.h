#pragma once

#include <memory>

#include "game/menus/screens/MenuScreen.h"

namespace Vesk {

// The bottom strip: the sign-in button with its caption, the invitation inbox with its
// new-invitation badge. Both buttons start hidden; the hub's game-service task shows the one
// that fits.
class CommercialInterface : public MenuScreen {
public:
    static constexpr const char* kDescription = "data/game/res/menuItems/commercial-interface.xml";
    CommercialInterface();
    static std::shared_ptr<CommercialInterface> Create(const MenuScreenParams& params);
    // The strip carries no banner: its widgets drop onto its baseline.
    void HideCommercialBanner();

private:
    void PressLogin();
};

}  // namespace Vesk
