#pragma once

#include <memory>
#include <string>

#include "game/menus/screens/MenuScreen.h"

namespace Vesk {

// The area panel: a narrow list of areas beside the map, slid in and out with the compass. The
// house's entry leads to the free world and the island's entry to the island; the other entries
// only show the areas, greyed where the current world has them closed.
class AreaScrollView : public MenuScreen {
public:
    static constexpr const char* kDescription = "data/game/res/menuItems/area-scroll-interface.xml";
    static constexpr double kSlideMs = 300;
    static constexpr double kClosedX = 0.14;
    AreaScrollView();
    static std::shared_ptr<AreaScrollView> Create(const MenuScreenParams& params);

    bool IsOpen() const { return isOpen_; }
    // The compass's slide (ignored while a slide runs).
    void ToggleOpen();
    void Open();
    void Close();
    // A finished tap on an entry: the house or the island; other entries do nothing.
    void TapEntry(const std::string& entryId);
    // Selects an area of the current world on its last open track (the hub's start without a
    // selection); false when the world has no such area with tracks.
    bool PressArea(const std::string& areaUid);
    // The entry of an area; null when the list has none.
    std::shared_ptr<Button> GetAreaButton(const std::string& areaUid) const;

private:
    void Slide(double x);
    bool isOpen_ = false;
};

}  // namespace Vesk
