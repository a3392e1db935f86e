#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Task.h"
#include "engine/core/TaskTable.h"
#include "game/menus/screens/MenuScreen.h"
#include "game/ui/Rect.h"

namespace Vesk {

class Label;

// The track selection: the selected track's area, name and card, browsing to the previous and
// next track of the world (wrapping round), the records board with its public / social toggle,
// the medals and the tent part won there, ball mode (its badge, or its buy button and panel),
// and the play buttons (single race, quick online race, invite friends). Hidden until a track is
// picked on the map.
class TrackSelectionInterface : public MenuScreen {
public:
    static constexpr const char* kDescription = "data/game/res/menuItems/track-selection-interface.xml";
    static constexpr const char* kBallDescription = "data/game/res/menuItems/ball-unlock.xml";
    static constexpr const char* kBuyTask = "Animate-ball-Buy-label";
    static constexpr const char* kScalingTask = "record-labels-line1-scaling";
    static constexpr const char* kCountSound = "data/game/sounds/count-score-menu.mp3";
    static constexpr const char* kJamSound = "data/game/sounds/jam.mp3";
    static constexpr const char* kScaleSound = "data/game/sounds/scale-label.mp3";
    static constexpr int kJamPrice = 5;
    static constexpr int kEmeraldPrice = 1;

    TrackSelectionInterface();
    static std::shared_ptr<TrackSelectionInterface> Create(const MenuScreenParams& params);

    void Show();
    void Hide();
    // The three play buttons are off on a locked track (or one whose map is not made).
    void LockPlayButtons();
    void UnlockPlayButtons();
    bool ArePlayButtonsLocked() const { return locked_; }
    // Medals, tent part and ball mode of the selected track.
    void UpdateLabels();
    // The board breathes for as long as the hub lives.
    void SetRecordsScaling(TaskTable& tasks);
    // One step through the current world's tracks (with wrap-around).
    void Browse(int step);
    // The key "<area>_<track>" of the selection; "" without one.
    static std::string SelectedTrackKey();

    // The ball mode panel (hidden until the buy button or the badge opens it).
    const std::shared_ptr<Interface>& GetBallPanel() const { return unlockBall_; }

private:
    void PressBoard();
    void PressSingle();
    void PressMulti();
    void PressInvite();
    // Whether a race may start from here: a track and a character selected, the track open.
    bool CanStartRace() const;

    // Ball mode.
    std::shared_ptr<Interface> GetBallShopInterface(TaskTable& tasks);
    void SetBallInterfaceInfo();
    void OpenBuyBallInterface();
    void OpenInspectBallInterface();
    void AnimateBallBought(const std::shared_ptr<Label>& label, const std::string& kind, int price);
    // The ball step of UpdateLabels; false on a data error.
    bool UpdateBall(const std::string& area, const std::string& track);
    static Task BuyTask(std::weak_ptr<TrackSelectionInterface> weak, states::MenuState* hub,
                        std::shared_ptr<Label> label, std::string kind, int price, std::string unlockKey);

    bool locked_ = false;
    bool toggledBeforeTouch_ = false;
    std::map<std::string, Rect> tentPartsTable_;
    std::shared_ptr<pugi::xml_document> ballDescription_;
    std::shared_ptr<Interface> unlockBall_;
    std::string unlockBallText_, ballModeText_;
};

}  // namespace Vesk
