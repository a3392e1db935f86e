#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Task.h"
#include "engine/core/TaskTable.h"
#include "game/menus/screens/MenuScreen.h"

namespace Vesk {

class MapCharacterGenerator;

// The world map: the current world drawn from its pieces in the scroll view "worldmap", a button per
// track with its medal badges, the halo and drop-in of new tracks, the scroll to the newest track,
// the unlock banner of a locked world and the cloud change from one world to the other.
class WorldMap : public MenuScreen {
public:
    static constexpr const char* kDescription = "data/game/res/menuItems/world-map-interface.xml";
    static constexpr const char* kFreeWorld = "Verururezodu";
    static constexpr const char* kIslandWorld = "ZappelsIsland";
    WorldMap();
    static std::shared_ptr<WorldMap> Create(const MenuScreenParams& params);

    // Shows, hides and badges the track buttons, runs the drop-ins and scrolls the map; true.
    bool UpdateLabels();
    // The purchase plates of the unlock banner for the current world's prices.
    void UpdateJamLabels();
    // A fresh set of map characters (and the island's tent).
    void SpawnCharacters(TaskTable& tasks);
    // Drops the waiting drop-ins.
    void ClearAnimations();
    // The change of world behind the clouds; nothing while one runs.
    void ChangeMap(TaskTable& tasks, const std::string& worldKey);
    // Scrolls to a percent position of the map (x and y 0..100) over `seconds`, slowing down.
    void MoveToMapPosition(double x, double y, double seconds = 2);
    void MoveFromToMapPosition(double fromX, double fromY, double toX, double toY);
    // The track button of "<area>_<uid>" or of a track uid; null when the map has none.
    std::shared_ptr<Button> GetTrackButton(const std::string& id) const;
    const std::vector<std::shared_ptr<Button>>& GetTrackButtons() const { return trackButtons_; }
    // A tap on a track button: selected and shown in the track selection.
    void PressTrack(const std::string& buttonId);
    bool IsBannerShown() const;
    const std::shared_ptr<MapCharacterGenerator>& GetCharacterGenerator() const {
        return characterGenerator_;
    }
    // The world key the map falls back to for anything it does not know.
    std::string KnownWorld(const std::string& key) const;

    // Where the map goes after a refresh, by track indices. `selected` is the selected track's
    // index (nothing when none is selected); `newest` the newest unlocked track (0 when none);
    // `first` the world's first index; `beforeNewest` the track before the newest.
    struct ScrollPlan {
        bool scroll = false;        // false: nothing to scroll to
        bool selectNewest = false;  // the selection is replaced by the newest track
        int from = 0, to = 0;       // from == to: a jump
    };
    static ScrollPlan PlanScroll(std::optional<int> selected, int newest, int first, int beforeNewest);

private:
    bool MakeWorld(std::string key, bool atStart);
    void BuildMapPart();
    void MakeTrackButton(const std::string& areaKey, const TablePtr& track);
    void AnimateTrackUnlock(const std::shared_ptr<Button>& button);
    void RemoveAnimateTrackUnlock(const std::shared_ptr<Button>& button);
    void DropTrackTasks(const std::string& buttonId);
    void SetImagesForButton(const std::shared_ptr<Button>& button, bool jamShort, bool emeraldShort);
    void Buy();
    static Task DropInTask(std::weak_ptr<WorldMap> self, std::weak_ptr<Button> button, std::string areaKey,
                           std::string uid, double restY);
    static Task ChangeMapTask(std::weak_ptr<WorldMap> self, TaskTable* tasks, std::string worldKey);
    static Task PurchaseTask(std::weak_ptr<WorldMap> self, int oldJam, int oldEmerald, int price,
                             int emerald);
    static Task ScrollTask(std::weak_ptr<WorldMap> self, double fromX, double fromY, double toX, double toY,
                           double ms);
    void SaveData();

    std::vector<std::string> currentWorlds_;
    std::vector<std::shared_ptr<Button>> trackButtons_;
    std::shared_ptr<MapCharacterGenerator> characterGenerator_;
    std::shared_ptr<Button> shortPlate_;
};

}  // namespace Vesk
