#pragma once

#include <map>
#include <memory>
#include <string>

#include "game/menus/screens/CharacterSelectionInterface.h"

namespace Vesk {

// The hat: rolls for characters and prizes. Closed at y = top; the foreground slides it open.
class HatInterface : public MenuScreen {
public:
    static constexpr const char* kDescription = "data/game/res/menuItems/hat-interface.xml";
    HatInterface();
    static std::shared_ptr<HatInterface> Create(const CharacterSelectionParams& params);

private:
    std::map<std::string, std::shared_ptr<const CharacterData>> characterData_;
};

}  // namespace Vesk
