#pragma once

#include <memory>
#include <string>

#include "engine/core/TaskTable.h"
#include "game/menus/screens/MenuScreen.h"

namespace Vesk {

// The track selection: the selected track's area, name and picture, browsing to the previous and
// next track, the play buttons (single race, quick online race, invite friends) and the records
// board with its public / social toggle. Hidden until a track is picked on the map.
class TrackSelectionInterface : public MenuScreen {
public:
    static constexpr const char* kDescription = "data/game/res/menuItems/track-selection-interface.xml";
    TrackSelectionInterface();
    static std::shared_ptr<TrackSelectionInterface> Create(const MenuScreenParams& params);

    void Show();
    void Hide();
    // The single-race button is off on a locked track (or one whose map is not made).
    void LockPlayButtons();
    void UnlockPlayButtons();
    bool ArePlayButtonsLocked() const { return locked_; }
    // The medals won on the selected track.
    void UpdateLabels();
    // The board's labels breathe once filled.
    void SetRecordsScaling(TaskTable& tasks);
    // One step through the current world's tracks (with wrap-around).
    void Browse(int step);
    // The key "<area>_<track>" of the selection; "" without one.
    static std::string SelectedTrackKey();

private:
    bool locked_ = false;
};

}  // namespace Vesk
