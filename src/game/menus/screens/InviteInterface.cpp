#include "game/menus/screens/InviteInterface.h"

#include "platform/Log.h"

namespace Vesk {

InviteInterface::InviteInterface() : MenuScreen("Vesk.InviteInterface") {}

std::shared_ptr<InviteInterface> InviteInterface::Create(const MenuScreenParams& params) {
    auto screen = std::make_shared<InviteInterface>();
    screen->Build(params, "InviteInterface");
    screen->SetVisible(false);
    std::weak_ptr<InviteInterface> weak = screen;
    OnRelease(screen->GetButtonByName("close"), [weak] {
        if (auto s = weak.lock()) s->SetVisible(false);
    });
    return screen;
}

void InviteInterface::OpenInviteBox() {
    ++opened_;
    Log("InviteInterface: open the invitation box");
}

}  // namespace Vesk
