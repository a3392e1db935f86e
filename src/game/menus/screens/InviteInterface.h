#pragma once

#include <memory>

#include "game/menus/screens/MenuScreen.h"

namespace Vesk {

// The invitation box, inbox and waiting room of friend races; hidden until a friend race is asked
// for.
class InviteInterface : public MenuScreen {
public:
    static constexpr const char* kDescription = "data/game/res/menuItems/invite-interface.xml";
    InviteInterface();
    static std::shared_ptr<InviteInterface> Create(const MenuScreenParams& params);
    // Shows the invitation box in the current sign-in state.
    void OpenInviteBox();
    int GetOpenCount() const { return opened_; }

private:
    int opened_ = 0;
};

}  // namespace Vesk
