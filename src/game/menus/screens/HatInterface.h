#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/core/Task.h"
#include "engine/core/TaskTable.h"
#include "game/menus/screens/CharacterSelectionInterface.h"

namespace Vesk {

class HatRolls;
class HatVideos;
class SkeletonAnimation;
class VideoAdSpinner;
class VideoAdLabel;

// The hat: rolls for characters and prizes, paid with jam or an emerald, and a rewarded video for
// an emerald on a timer. Closed at y = top; the foreground slides it open. The draws and the video
// timers live in HatRolls and HatVideos; this screen shows them and hands the prizes to the hub.
class HatInterface : public MenuScreen {
public:
    static constexpr const char* kDescription = "data/game/res/menuItems/hat-interface.xml";
    static constexpr const char* kHatSkeleton = "data/game/res/menuItems/magrel-hat.json";
    static constexpr const char* kAtlas = "kitchen-animations.atlas";
    // Watches for the panel coming into view, so the labels are fresh whenever it opens.
    static constexpr const char* kOpenWatchTask = "hat-open-watch";

    HatInterface();
    ~HatInterface() override;
    static std::shared_ptr<HatInterface> Create(const CharacterSelectionParams& params);

    // The hub's counters, the paying buttons, the video button or its count-down and the won counts.
    void UpdateLabels();

    // The table of the screen's tasks (the rolls, the videos, the rocking buttons).
    TaskTable& GetTasks() { return tasks_; }
    HatRolls& GetRolls() { return *rolls_; }
    HatVideos& GetVideos() { return *videos_; }
    const std::shared_ptr<SkeletonAnimation>& GetHat() const { return hat_; }

private:
    class Hub;
    class VideoView;

    void Construct(const CharacterSelectionParams& params);
    // This screen's part of UpdateLabels (the hub's counters may not be built yet).
    void RefreshOwnLabels();
    void UpdateUnlockLabels();
    void PressJam();
    void PressEmerald();
    void PressVideo();
    static Task OpenWatch(std::weak_ptr<HatInterface> self);
    double HatX() const;
    double HatY() const;

    static constexpr const char* kDriverTask = "HatInterface:tasks";

    // Before the models: they remove their tasks from it when they go.
    TaskTable tasks_;
    std::map<std::string, std::shared_ptr<const CharacterData>> characterData_;
    std::shared_ptr<SkeletonAnimation> hat_;
    std::unique_ptr<Hub> hub_;
    std::unique_ptr<VideoView> videoView_;
    std::shared_ptr<VideoAdSpinner> spinner_;
    std::shared_ptr<VideoAdLabel> noVideo_;
    std::unique_ptr<HatRolls> rolls_;
    std::unique_ptr<HatVideos> videos_;
    bool wasOpen_ = false;
};

}  // namespace Vesk
