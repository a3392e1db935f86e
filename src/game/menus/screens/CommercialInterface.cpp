/*
 * Builds the strip that offers sign-in and the invitation inbox, and carries out the sign-in tap.
 * Create builds the widgets first, because the later steps look them up by name, then wires the
 * two buttons and hides them. A sign-in tap runs through PressLogin to the game service, then to
 * the foreground's touch blocker and the hub task that follows the attempt.
 */
#include "game/menus/screens/CommercialInterface.h"

#include "game/menus/UpdateInterface.h"
#include "game/menus/screens/ForegroundInterface.h"
#include "game/menus/screens/InviteInterface.h"
#include "game/online/GameSharingService.h"
#include "game/raceui/LoadingScreen.h"
#include "game/states/MenuState.h"
#include "game/tracks/TrackCatalogue.h"
#include "game/ui/Label.h"
#include "platform/Log.h"
#include "platform/analytics/Analytics.h"

namespace Vesk {

CommercialInterface::CommercialInterface() : MenuScreen("Vesk.CommercialInterface") {}

std::shared_ptr<CommercialInterface> CommercialInterface::Create(const MenuScreenParams& params) {
    auto screen = std::make_shared<CommercialInterface>();
    screen->Build(params, "CommercialInterface");
    // The handlers hold a weak pointer, so a button's handler does not keep its own screen alive,
    // and a touch that arrives after the screen is gone does nothing.
    std::weak_ptr<CommercialInterface> weak = screen;
    auto inbox = screen->GetButtonByName("inviteInbox");
    OnRelease(inbox, [weak] {
        auto s = weak.lock();
        if (!s) return;
        if (auto invite = s->GetMenuState().GetInviteInterface()) invite->OpenInviteBox();
    });
    inbox->SetVisible(false);
    auto login = screen->GetButtonByName("loginGpgs");
    login->SetTouchHandler([weak](Button& b, TouchPhase phase, const TouchEvent&) {
        if (phase != TouchPhase::Ended || !b.IsEnabled()) return;
        if (auto s = weak.lock()) s->PressLogin();
    });
    login->SetVisible(false);
    screen->GetSpriteByName("new-invite")->SetVisible(false);
    screen->HideCommercialBanner();
    return screen;
}

void CommercialInterface::PressLogin() {
    Log("Login to Google Play Game Services");
    platform::Analytics& analytics = platform::GetAnalytics();
    analytics.ScreenName("GoogleUiLogin");
    states::MenuState& hub = GetMenuState();
    if (GameSharingService* service = hub.GetServices().leaderboards)
        service->SignIn(std::static_pointer_cast<Node>(hub.GetUpdateInterface()), &hub.GetTasks());
    else
        Log("CommercialInterface: no game service to sign in to");
    // Every touch is swallowed until the hub's game-service task sees the attempt end.
    if (auto fg = hub.GetForeground()) fg->GetButtonByName("background")->SetVisible(true);
    hub.CreateGpgsUpdateCoroutine();
    const CatalogueContext c = LoadingScreen::GameServices().catalogue;
    // Names the map as the current screen again after the sign-in entry. A world with uid "w1"
    // gives "w1Map"; with no world loaded the name is just "Map".
    analytics.ScreenName((c.world ? c.world->GetText("uid") : std::string()) + "Map");
}

void CommercialInterface::HideCommercialBanner() {
    GetSpriteByName("commercial-banner-bg")->SetVisible(false);
    for (const char* id : {"inviteInbox", "loginGpgs"}) GetButtonByName(id)->SetY(0);
    GetSpriteByName("new-invite")->SetY(0);
    GetLabelByName("loginLabel")->SetY(0.006);
}

}  // namespace Vesk
