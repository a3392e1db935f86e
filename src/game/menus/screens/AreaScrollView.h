#pragma once

#include <memory>
#include <string>

#include "game/menus/screens/MenuScreen.h"

namespace Vesk {

// The area panel: the compass opens a list of the current world's areas beside the map; a tap on an
// area shows its tracks on the map. The island button leads to the other world.
class AreaScrollView : public MenuScreen {
public:
    static constexpr const char* kDescription = "data/game/res/menuItems/area-scroll-interface.xml";
    static constexpr double kSlideMs = 250;
    AreaScrollView();
    static std::shared_ptr<AreaScrollView> Create(const MenuScreenParams& params);

    bool IsOpen() const { return open_; }
    void Open();
    void Close();
    // Shows an area of the current world on the map and selects its last open track (else its first).
    void PressArea(const std::string& areaUid);
    // The list's button of an area; null when the world has no such area.
    std::shared_ptr<Button> GetAreaButton(const std::string& areaUid) const;

private:
    void BuildAreaButtons();
    bool open_ = false;
    NodePtr list_;
};

}  // namespace Vesk
