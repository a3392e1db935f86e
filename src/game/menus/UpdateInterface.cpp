/*
 * Sets up the update prompt and wires its buttons. Create makes the object and then runs Build,
 * which applies the parameters, stretches the backing and attaches the touch handlers. "update"
 * and "ok" do the same thing, opening the store through the caller's function or else the page
 * from StorePage, while "cancel" only runs the caller's callback.
 */
#include "game/menus/UpdateInterface.h"

#include "engine/meta/Units.h"
#include "engine/system/EngineAccess.h"
#include "platform/Log.h"
#include "platform/analytics/Analytics.h"
#include "platform/web/WebTools.h"

namespace Vesk {

UpdateInterface::UpdateInterface() : Interface("Vesk.UpdateInterface") {}

std::shared_ptr<UpdateInterface> UpdateInterface::Create(const UpdateInterfaceParams& params) {
    auto prompt = std::make_shared<UpdateInterface>();
    prompt->Build(params);
    return prompt;
}

std::string UpdateInterface::StorePage() {
    // The pages come from the web settings; a platform that is neither iOS nor Android gets the
    // general games page.
    const platform::WebSettings& s = platform::GetWebTools().Settings();
    if (EngineAccess::IsIos()) return s.appStorePage;
    if (EngineAccess::IsAndroid()) return s.playStorePage;
    return s.gamesPage;
}

void UpdateInterface::Build(const UpdateInterfaceParams& params) {
    ApplyInterfaceParameters(params);
    // The backing covers the screen whatever its shape.
    auto background = GetSpriteByName("background");
    const Vec2 size = background->GetContentSize();
    // Guards the divisions. Width and height are scaled separately, so the picture may be
    // distorted: one 320 pixels wide on a 640 pixel screen gets an x scale of 2.
    if (size.x > 0 && size.y > 0) {
        background->SetScaleX(Units::ToPixels(1) / size.x);
        background->SetScaleY(Units::ToPixels(Units::GetTop()) / size.y);
    }
    for (const char* id : {"update", "ok"})
        GetButtonByName(id)->SetTouchHandler(
            [open = params.openStore](Button& b, TouchPhase phase, const TouchEvent&) {
                // Runs for every phase, before the early return, so the button can follow the
                // whole touch and not just its end.
                b.UpdateButton(b, phase);
                if (phase != TouchPhase::Ended) return;
                if (open)
                    open();
                else
                    platform::GetWebTools().OpenUrl(StorePage());
                // Sent after either way of opening the store, and with the same values for both
                // buttons.
                platform::GetAnalytics().Event("Button", "UpdateDialog", "UpdateDialog");
            });
    GetButtonByName("cancel")->SetTouchHandler(
        [cancel = params.cancelFunction](Button& b, TouchPhase phase, const TouchEvent&) {
            b.UpdateButton(b, phase);
            // Without a callback, a finished touch on "cancel" does nothing beyond the button's
            // own update.
            if (phase == TouchPhase::Ended && cancel) cancel();
        });
}

}  // namespace Vesk
