#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/TaskTable.h"
#include "engine/state/GameState.h"
#include "engine/system/Util.h"
#include "game/ui/Interface.h"
#include "game/ui/Node.h"

namespace Vesk {
class GameSharingService;
class LoadingScreen;
class UpdateInterface;
}  // namespace Vesk

namespace states {

// What the start-up state reads from outside; the defaults are the game's own, tests give their own.
struct LoadingStateDef {
    // The game-service object, made on the first frame (the game's own by default).
    std::function<std::shared_ptr<Vesk::GameSharingService>()> makeGameService;
    // The store's version text of the game (the web tools by default).
    Vesk::Util::StoreVersionSource storeVersion;
    // A monotonic clock in whole seconds: the leave waits 3 s of it, whatever the wall clock does.
    std::function<double()> clockSeconds;
    std::function<bool()> isIos;
    // Development: "AREA/TRACK" starts a single race on that track instead of the title.
    std::string race;
    // Development: the race is a quick online race through the room service.
    bool onlineQuick = false;
};

// The first game state: loads the catalogues, repairs the save data, signs in when the player was
// signed in last time, compares the installed version with the store's (and shows the update
// dialog when the store has a newer one), builds the title and menu hub states, and after at
// least 3 s slides the loading picture away into the title.
class LoadingState : public Vesk::GameState {
public:
    static constexpr const char* kSignInTask = "gssService:SignIn()";

    // Raises when the world catalogue or the character list is missing or empty: later screens
    // need a world and the character "fennoktroll".
    explicit LoadingState(LoadingStateDef def = {});
    ~LoadingState() override;
    void Update() override;
    void Start() override;
    void Stop() override;
    void Pause() override;
    void Resume() override;
    // Constructs and registers the title and menu hub states when they are not registered yet.
    void LoadPreMenuState();
    // Pops this state and pushes the title.
    void StartPreMenuState();
    // Starts the leaving task "change" once.
    void HideLoadingScreen();

    Vesk::TaskTable& GetTasks() { return tasks_; }
    const Vesk::NodePtr& GetRoot() const { return root_; }
    const std::shared_ptr<Vesk::Sprite>& GetBackground() const { return background_; }
    const std::shared_ptr<Vesk::Interface>& GetLoading() const { return loading_; }
    const std::shared_ptr<Vesk::UpdateInterface>& GetUpdateInterface() const { return updateInterface_; }
    const std::string& GetGateTaskName() const { return initGssCouroutineName_; }
    bool IsLoaded() const { return loaded_; }
    // How many game-service objects this state has made (one per run).
    int GameServicesMade() const { return gameServicesMade_; }

private:
    void FirstPass();
    void ShowUpdateInterface();
    void DismissUpdateInterface();
    void AddSplash();
    bool StartDevelopmentRace();
    static Vesk::Task SignInTask(LoadingState* self);
    static Vesk::Task HideUpdateInterfaceTask(LoadingState* self);
    static Vesk::Task ChangeTask(LoadingState* self);

    LoadingStateDef def_;
    Vesk::TaskTable tasks_;
    Vesk::NodePtr root_;
    std::shared_ptr<Vesk::Interface> loading_;
    std::shared_ptr<Vesk::Sprite> background_;
    std::shared_ptr<Vesk::UpdateInterface> updateInterface_;
    // The dialog stays built (hidden) after it was dismissed, so its tween finds it.
    std::shared_ptr<Vesk::UpdateInterface> dismissed_;
    double startTime_ = 0;
    bool loaded_ = false;
    std::string initGssCouroutineName_ = kSignInTask;
    bool showUpdateInterface_ = true;
    int gameServicesMade_ = 0;
    // Development start: the postcard the races are started behind.
    std::shared_ptr<Vesk::LoadingScreen> postcard_;
};

}  // namespace states
