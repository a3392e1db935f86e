/*
 * Runs the options screen: Create builds the widgets, widens the touch areas and attaches the
 * handlers, which lead to the game service, the support page or the audio. The handlers reach the
 * screen through weak pointers and look up the service at each tap, so a service set later is
 * picked up. The sound's state lives in the global audio object, and the mute button only mirrors
 * it.
 */
#include "game/menus/screens/OptionInterface.h"

#include <cmath>
#include <cstdlib>

#include "engine/meta/Units.h"
#include "game/Globals.h"
#include "game/audio/Audio.h"
#include "game/menus/UpdateInterface.h"
#include "game/menus/screens/ForegroundInterface.h"
#include "game/online/GameSharingService.h"
#include "game/states/MenuState.h"
#include "game/ui/Label.h"
#include "platform/Log.h"
#include "platform/analytics/Analytics.h"
#include "platform/web/WebTools.h"

namespace Vesk {

OptionInterface::OptionInterface() : MenuScreen("Vesk.OptionInterface") {}

std::shared_ptr<OptionInterface> OptionInterface::Create(const MenuScreenParams& params) {
    auto screen = std::make_shared<OptionInterface>();
    screen->Build(params, "options interface");
    screen->SetContentSize({Units::ToPixels(1), Units::ToPixels(Units::GetTop())});
    CoverScreen(*screen->GetSpriteByName("optionsInterfaceBackground"));
    screen->WidenOverLabel("leaderboards", "leaderboardsLabel");
    screen->WidenOverLabel("achievements", "achievementsLabel");
    screen->WidenOverLabel("logoutGpgs", "logoutGpgsLabel");
    // The support button and its label share one id; the lookups differ by widget kind.
    screen->WidenOverLabel("support", "support");

    // The screen's buttons hold these handlers, so a strong pointer here would form a cycle and
    // keep the screen alive.
    std::weak_ptr<OptionInterface> weak = screen;
    auto service = [weak]() -> GameSharingService* {
        auto s = weak.lock();
        return s ? s->GetMenuState().GetServices().leaderboards : nullptr;
    };
    OnRelease(screen->GetButtonByName("leaderboards"), [service] {
        platform::GetAnalytics().ScreenName("GoogleUiLeaderboards");
        if (GameSharingService* gs = service()) gs->ShowLeaderboards();
        platform::GetAnalytics().ScreenName("Options");
    });
    OnRelease(screen->GetButtonByName("achievements"), [service] {
        platform::GetAnalytics().ScreenName("GoogleUiAchievements");
        if (GameSharingService* gs = service()) gs->ShowAchievements();
        platform::GetAnalytics().ScreenName("Options");
    });
    OnRelease(screen->GetButtonByName("logoutGpgs"), [weak] {
        if (auto s = weak.lock()) s->PressLogoutLogin();
    });
    OnRelease(screen->GetButtonByName("support"), [] {
        platform::GetWebTools().OpenUrl(SupportPage());
        platform::GetAnalytics().Event("Button", "Support", "Support");
    });
    // Mute keeps the look of the sound's state, not of the press.
    screen->GetButtonByName("mute")->SetTouchHandler([weak](Button& b, TouchPhase phase, const TouchEvent&) {
        // UpdateButton is deliberately not called, since it would overwrite the selected look that
        // ShowMuteState sets.
        if (phase != TouchPhase::Ended || !b.IsEnabled()) return;
        if (auto s = weak.lock()) s->PressMute();
    });
    return screen;
}

std::string OptionInterface::SupportPage() {
    const char* page = std::getenv("FENNOK_SUPPORT_PAGE");
    // A variable that is set but empty counts as unset.
    return page && *page ? page : kSupportPage;
}

// Grows the button's content to the right size for a tap on its text to count as well. The width
// is added to the current one, so a second call for the same button would widen it again.
void OptionInterface::WidenOverLabel(const std::string& buttonId, const std::string& labelId) {
    auto button = GetButtonByName(buttonId);
    auto label = GetLabelByName(labelId);
    const double scale = std::abs(button->GetScaleX());
    if (scale <= 0) return;
    const Vec2 size = button->GetContentSize();
    const double labelWidth = label->GetContentSize().x * std::abs(label->GetScaleX());
    // The label's on-screen width is converted to the button's own units. A button 100 wide at
    // scale 0.5 with a label 80 wide at scale 1 becomes 100 + 80 / 0.5 = 260, which shows as 130:
    // the old 50 plus the label's 80.
    button->SetContentSize({size.x + labelWidth / scale, size.y});
}

void OptionInterface::PressLogoutLogin() {
    states::MenuState& hub = GetMenuState();
    platform::Analytics& analytics = platform::GetAnalytics();
    GameSharingService* service = hub.GetServices().leaderboards;
    // An unset signedIn callback counts as signed out, so the tap then takes the sign-in branch.
    const bool signedIn = hub.GetServices().signedIn && hub.GetServices().signedIn();
    if (signedIn) {
        analytics.ScreenName("GoogleUiLogout");
        if (service) service->SignOut();
    } else {
        analytics.ScreenName("GoogleUiLogin");
        if (service)
            service->SignIn(std::static_pointer_cast<Node>(hub.GetUpdateInterface()), &hub.GetTasks());
        if (auto fg = hub.GetForeground()) fg->GetButtonByName("background")->SetVisible(true);
    }
    if (!service) Log("OptionInterface: no game service to sign in or out");
    // Started after either branch, even when there is no service.
    hub.CreateGpgsUpdateCoroutine();
    analytics.ScreenName("Options");
}

void OptionInterface::PressMute() {
    Audio* audio = G().audio.get();
    if (!audio) return;
    if (audio->IsMuted())
        audio->SetDefaultAudio();
    else
        audio->Mute();
    // Runs after the switch because it reads the new state back from the audio object.
    ShowMuteState();
}

void OptionInterface::ShowMuteState() {
    auto mute = GetButtonByName("mute");
    // Without an audio object the button shows the unmuted look.
    if (G().audio && G().audio->IsMuted())
        mute->ManualSelect();
    else
        mute->ManualDeselect();
}

}  // namespace Vesk
