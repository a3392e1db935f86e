#include "game/menus/screens/HatInterface.h"

namespace Vesk {

HatInterface::HatInterface() : MenuScreen("Vesk.HatInterface") {}

std::shared_ptr<HatInterface> HatInterface::Create(const CharacterSelectionParams& params) {
    auto screen = std::make_shared<HatInterface>();
    screen->Build(params, "HatInterface");
    screen->characterData_ = params.characterData;
    return screen;
}

}  // namespace Vesk
