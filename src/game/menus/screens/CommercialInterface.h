#pragma once

#include <memory>

#include "game/menus/screens/MenuScreen.h"

namespace Vesk {

// The bottom strip: the sign-in button with its caption, the invitation inbox with its
// new-invitation badge.
class CommercialInterface : public MenuScreen {
public:
    static constexpr const char* kDescription = "data/game/res/menuItems/commercial-interface.xml";
    CommercialInterface();
    static std::shared_ptr<CommercialInterface> Create(const MenuScreenParams& params);
};

}  // namespace Vesk
