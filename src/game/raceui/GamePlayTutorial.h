#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Task.h"
#include "engine/core/TaskTable.h"
#include "game/ui/Interface.h"
#include "game/ui/SkeletonAnimation.h"

namespace Vesk {

struct GamePlayTutorialParams {
    NodePtr parent;                // the race's root
    TaskTable* tasks = nullptr;    // the race's task table (required)
    std::function<void()> onDone;  // the tutorial is over: clear the flag and write the save data
    std::string description = "data/game/res/gameInterface/game-play-tutorial.xml";
    std::string fingerJson = "data/game/res/menuItems/finger.json";
    std::string fingerAtlas = "menu-map-details.atlas";
};

// The first race's lesson: the boost, the jump and the double jump are shown one after another,
// each after a touch on the screen, with a finger hinting at the touch when the player waits.
class GamePlayTutorial {
public:
    static constexpr double kFingerDelayMs = 4000;
    static constexpr double kVeilOpacity = 110;  // of the full-screen background's picture

    // Null when the screen description cannot be read (the race goes on without the lesson).
    static std::shared_ptr<GamePlayTutorial> Create(const GamePlayTutorialParams& params);

    // A touch began on the tutorial's full-screen background.
    void Touch();
    bool IsRunning() const { return running_; }
    int GetStep() const { return step_; }
    const std::shared_ptr<Interface>& GetInterface() const { return screen_; }
    const std::shared_ptr<SkeletonAnimation>& GetFinger() const { return finger_; }

private:
    void Show(const std::string& sprite, double x, double y, double rotation);
    static Task ShowFinger(std::weak_ptr<SkeletonAnimation> finger, TaskTable* tasks);

    GamePlayTutorialParams params_;
    std::shared_ptr<pugi::xml_document> description_;
    std::shared_ptr<Interface> screen_;
    std::shared_ptr<SkeletonAnimation> finger_;
    int step_ = 1;
    bool running_ = true;
};

}  // namespace Vesk
