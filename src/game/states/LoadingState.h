#pragma once

#include "engine/core/TaskTable.h"
#include "engine/state/GameState.h"
#include "game/ui/Interface.h"
#include "game/ui/Node.h"

namespace Vesk {
class LoadingScreen;
}

namespace states {

// The start-up state that `Load` pushes: it prepares the run-time tables the menus and races read
// (worlds, the selected world, the selected character, the player's name) and owns the first
// screen's tasks.
class LoadingState : public Vesk::GameState {
public:
    LoadingState();
    void Update() override;
    // Back on top after a race was left: until the menus exist, the next race follows.
    void Resume() override;
    Vesk::TaskTable& GetTasks() { return tasks_; }
    const Vesk::NodePtr& GetRoot() const { return root_; }

private:
    Vesk::TaskTable tasks_;
    Vesk::NodePtr root_;
    std::shared_ptr<Vesk::Interface> loading_;
    std::shared_ptr<Vesk::Sprite> background_;
    // The postcard the races are started behind.
    std::shared_ptr<Vesk::LoadingScreen> postcard_;
};

}  // namespace states
