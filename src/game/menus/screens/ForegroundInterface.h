#pragma once

#include <memory>
#include <string>

#include "game/menus/screens/MenuScreen.h"

namespace Vesk {

// The menu foreground: the counters (ingredients, jam, emeralds), the buttons that open the four
// full-screen panels, the exit button, the touch blocker behind the pop-ups and the centre
// spinner. It slides the panels: open at y 0, closed at y = top, at most one open at a time.
class ForegroundInterface : public MenuScreen {
public:
    static constexpr const char* kDescription = "data/game/res/menuItems/menu-foreground-interface.xml";
    static constexpr double kSlideMs = 300;

    ForegroundInterface();
    static std::shared_ptr<ForegroundInterface> Create(const MenuScreenParams& params);

    // Opens the panel of the button ("charSelOpen", "options", "kitchen", "hat") and closes any
    // other; closes it when it was open. A panel still sliding ignores its button.
    void ToggleBetweenMenus(const std::shared_ptr<Button>& button);
    // The panel a button opens; null for any other button.
    std::shared_ptr<Interface> GetPanelFor(const std::string& buttonId) const;
    // Whether any of the four panels is open.
    bool IsAnyPanelOpen() const;
    static bool IsPanelOpen(const Interface& panel);
    // The exit button: closes one thing per press (options, hat, the character unlock pop-up,
    // the character panel, kitchen, track selection), else leaves the menus for the title.
    void PressExit();

private:
    // Slides the panel of a button shut and gives the button its normal look.
    void CloseMenu(const std::shared_ptr<Interface>& panel, const std::string& buttonId);
    void SlidePanel(const std::shared_ptr<Interface>& panel, const std::string& buttonId, bool open);
    // "<world>Map", or "<world>MapBuy" while the map offers the locked world.
    std::string MapScreenName() const;
};

}  // namespace Vesk
