#include "game/menus/screens/KitchenInterface.h"

#include <cmath>

#include "game/Globals.h"
#include "game/states/MenuState.h"
#include "platform/Log.h"

namespace Vesk {

namespace {
double Ingredients() {
    TablePtr player = G().data ? G().data->GetTable("player") : nullptr;
    return player ? player->GetNumber("ingredients") : 0;
}
}  // namespace

KitchenInterface::KitchenInterface() : MenuScreen("Vesk.KitchenInterface") {}

std::shared_ptr<KitchenInterface> KitchenInterface::Create(const MenuScreenParams& params) {
    auto screen = std::make_shared<KitchenInterface>();
    screen->Build(params, "KitchenInterface");
    std::weak_ptr<KitchenInterface> weak = screen;
    OnRelease(screen->GetButtonByName("cook"), [weak] {
        auto s = weak.lock();
        if (!s) return;
        Log("Kitchen: cook");
        // Cooking ends the kitchen lesson for good.
        TablePtr player = G().data ? G().data->GetTable("player") : nullptr;
        TablePtr tutorials = player ? player->GetTable("tutorials") : nullptr;
        if (tutorials && tutorials->GetBool("kitchen")) s->GetMenuState().RemoveTutorialKitchen();
    });
    screen->SetIngredients();
    return screen;
}

void KitchenInterface::UpdateLabels() {
    if (auto label = GetLabelByName("ingredients"))
        label->SetString(std::to_string(static_cast<long long>(std::floor(Ingredients()))));
    SetIngredients();
}

void KitchenInterface::SetCurrentTime() {}

void KitchenInterface::SetIngredients() {
    auto cook = GetButtonByName("cook");
    if (Ingredients() >= kPotIngredients)
        cook->Activate();
    else
        cook->Deactivate();
}

}  // namespace Vesk
