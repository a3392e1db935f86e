#include "game/menus/screens/CommercialInterface.h"

#include "game/menus/screens/InviteInterface.h"
#include "game/states/MenuState.h"
#include "platform/Log.h"

namespace Vesk {

CommercialInterface::CommercialInterface() : MenuScreen("Vesk.CommercialInterface") {}

std::shared_ptr<CommercialInterface> CommercialInterface::Create(const MenuScreenParams& params) {
    auto screen = std::make_shared<CommercialInterface>();
    screen->Build(params, "CommercialInterface");
    screen->GetSpriteByName("new-invite")->SetVisible(false);
    std::weak_ptr<CommercialInterface> weak = screen;
    OnRelease(screen->GetButtonByName("loginGpgs"), [weak] {
        // Signing in belongs to the game service; the look follows its answer.
        if (auto s = weak.lock()) s->GetMenuState().CreateGpgsUpdateCoroutine();
    });
    OnRelease(screen->GetButtonByName("inviteInbox"), [weak] {
        auto s = weak.lock();
        if (!s) return;
        if (auto invite = s->GetMenuState().GetInviteInterface()) {
            invite->SetVisible(true);
            invite->OpenInviteBox();
        }
    });
    return screen;
}

}  // namespace Vesk
