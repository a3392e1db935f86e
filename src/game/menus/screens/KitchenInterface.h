#pragma once

#include <memory>

#include "game/menus/screens/MenuScreen.h"

namespace Vesk {

// The kitchen: the player's ingredients and the "cook" button, live when they fill a pot. Closed at
// y = top; the foreground slides it open.
class KitchenInterface : public MenuScreen {
public:
    static constexpr const char* kDescription = "data/game/res/menuItems/kitchen-interface.xml";
    static constexpr double kPotIngredients = 100;
    KitchenInterface();
    static std::shared_ptr<KitchenInterface> Create(const MenuScreenParams& params);
    void UpdateLabels();
    // Reads the clock again (the cooking timers count network time).
    void SetCurrentTime();
    // "cook" is active exactly when the ingredients fill a pot.
    void SetIngredients();
};

}  // namespace Vesk
