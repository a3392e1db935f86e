/*
 * Fits the prompt's backing to the screen and wires its buttons to the caller's callbacks. The
 * handlers act when a touch ends and do not close the prompt themselves.
 */
#include "game/race/UpdateInterface.h"

#include "engine/meta/Units.h"
#include "platform/Log.h"
#include "platform/analytics/Analytics.h"

namespace Vesk {

UpdateInterface::UpdateInterface() : Interface("Vesk.UpdateInterface") {}

std::shared_ptr<UpdateInterface> UpdateInterface::Create(const UpdateInterfaceParams& params) {
    auto prompt = std::make_shared<UpdateInterface>();
    prompt->Build(params);
    return prompt;
}

void UpdateInterface::Build(const UpdateInterfaceParams& params) {
    ApplyInterfaceParameters(params);
    // The backing covers the screen whatever its shape.
    auto background = GetSpriteByName("background");
    const Vec2 size = background->GetContentSize();
    // An image without a size keeps its scale, as the division would have no result. The axes are
    // scaled separately, so the picture may be stretched: 250 pixels on a 1000 pixel wide screen
    // give a factor of 4.
    if (size.x > 0 && size.y > 0) {
        background->SetScaleX(Units::ToPixels(1) / size.x);
        background->SetScaleY(Units::ToPixels(Units::GetTop()) / size.y);
    }
    for (const char* id : {"update", "ok"})
        GetButtonByName(id)->SetTouchHandler(
            [open = params.openStore](Button&, TouchPhase phase, const TouchEvent&) {
                if (phase != TouchPhase::Ended) return;
                // Both buttons report the same event, even when there is no store page to open.
                platform::GetAnalytics().Event("Button", "UpdateDialog", "UpdateDialog");
                if (open)
                    open();
                else
                    Log("UpdateInterface: no store page to open");
            });
    GetButtonByName("cancel")->SetTouchHandler(
        [cancel = params.cancelFunction](Button&, TouchPhase phase, const TouchEvent&) {
            if (phase == TouchPhase::Ended && cancel) cancel();
        });
}

}  // namespace Vesk
