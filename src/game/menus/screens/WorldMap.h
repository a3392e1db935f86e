#pragma once

#include <memory>
#include <string>

#include "engine/core/TaskTable.h"
#include "game/menus/screens/MenuScreen.h"

namespace Vesk {

// The world map: the current world's picture in the scroll view "worldmap" with a button per track
// of the selected area at the track's map place; tapping one selects it and opens the track
// selection. The selected track wears a marker.
class WorldMap : public MenuScreen {
public:
    static constexpr const char* kDescription = "data/game/res/menuItems/world-map-interface.xml";
    WorldMap();
    static std::shared_ptr<WorldMap> Create(const MenuScreenParams& params);

    // The track buttons of the selected area, their locks and the selection marker.
    void UpdateLabels();
    // The jam counters shown on the map.
    void UpdateJamLabels();
    // The characters hidden on the map join it.
    void SpawnCharacters(TaskTable& tasks);
    // Ends the map's running animations (back from a race).
    void ClearAnimations();
    // Scrolls the map to a place (map units) over `seconds`.
    void MoveToMapPosition(double x, double y, double seconds);
    // The track button of a track uid of the selected area; null when it has none.
    std::shared_ptr<Button> GetTrackButton(const std::string& trackUid) const;
    const std::string& GetShownArea() const { return shownArea_; }
    // Taps a track: selected and shown in the track selection.
    void PressTrack(const std::string& trackUid);

private:
    std::string shownArea_;
    NodePtr trackLayer_;
};

}  // namespace Vesk
