#pragma once

#include <memory>
#include <string>

#include "engine/core/TaskTable.h"
#include "engine/state/GameState.h"
#include "game/ui/Interface.h"
#include "game/ui/Node.h"

namespace Vesk {
class LoadingScreen;
}

namespace states {

// The menu hub, for now: the selected track of the current world with its area, browsing to the
// previous and next track, a button that starts the single race on it behind the pre-race loading
// screen, and the way back to the title. Back from a race it shows the hub again (or starts the
// same race again after a rematch).
class MenuState : public Vesk::GameState {
public:
    static constexpr const char* kDescription = "data/game/res/menu-hub/hub-interface.xml";

    MenuState();
    ~MenuState() override;
    void Update() override;
    void Start() override;
    void Stop() override;
    void Pause() override;
    void Resume() override;

    // The language the hub's texts were built in.
    const std::string& GetBuiltLanguage() const { return builtLanguage_; }
    // The buttons' release actions.
    void PressPlay();
    void PressBack();
    void Browse(int step);
    // Selects a track when none is selected and shows the selection.
    void ShowSelection();

    Vesk::TaskTable& GetTasks() { return tasks_; }
    const std::shared_ptr<Vesk::Interface>& GetScreen() const { return screen_; }
    const std::shared_ptr<Vesk::LoadingScreen>& GetLoadingScreen() const { return loadingScreen_; }

private:
    static Vesk::Task AfterRaceTask(MenuState* self);

    Vesk::TaskTable tasks_;
    Vesk::NodePtr root_;
    std::shared_ptr<pugi::xml_document> description_;
    std::shared_ptr<Vesk::Interface> screen_;
    std::shared_ptr<Vesk::LoadingScreen> loadingScreen_;
    std::string builtLanguage_;
};

}  // namespace states
