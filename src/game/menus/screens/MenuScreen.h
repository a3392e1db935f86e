#pragma once

#include <functional>
#include <memory>
#include <pugixml.hpp>
#include <string>

#include "game/ui/Interface.h"

namespace states {
class MenuState;
}

namespace Vesk {

// What every screen of the menu hub is built with: the widget parameters and the hub that owns it.
struct MenuScreenParams : InterfaceParams {
    states::MenuState* menuState = nullptr;  // required
};

// The base of the menu hub's screens: an Interface that knows its hub. A screen reads the hub's
// task table and the screens built before it; the hub outlives all of them.
class MenuScreen : public Interface {
public:
    explicit MenuScreen(std::string boundClass);
    states::MenuState& GetMenuState() const { return *menuState_; }

    // Reads the screen description at `path` into `params.xml` and keeps the document alive.
    static std::shared_ptr<pugi::xml_document> Describe(MenuScreenParams& params, const std::string& path);
    // Scales a node's content to the whole screen.
    static void CoverScreen(Node& node);

protected:
    // Checks the hub ("Missing parameter: `menuState` required by <className>.") and builds the widgets.
    void Build(const MenuScreenParams& params, const std::string& className);
    // Gives a button a release action after the standard press look.
    static void OnRelease(const std::shared_ptr<Button>& button, std::function<void()> action);

private:
    states::MenuState* menuState_ = nullptr;
};

}  // namespace Vesk
