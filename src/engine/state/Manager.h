#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/state/GameState.h"

namespace Vesk {

// The stack of game states. Keeps every constructed state under an id until it is deleted, updates
// the top one each frame and calls the hooks in a fixed order on push and pop. A state deleted while
// it is running (from its own update, task or button handler) is destroyed at the end of the frame.
class Manager {
public:
    struct Def {
        SceneObjectPtr scene;                           // the one scene every root node is shown in
        std::function<void(std::function<void()>)> traceback;  // runs the first update under a traceback
        std::function<void(const SceneObjectPtr&)> onTopRootChanged;  // development ROOT global
        std::function<void()> onForeground;             // network time: fetch again (iOS)
        std::function<void()> onBackground;             // network time: reset the cache (iOS)
    };

    Manager();
    explicit Manager(Def def);

    void Update();
    GameState* GetTopGameState() const;
    int GetGameStateLevel() const { return static_cast<int>(gameStateStack_.size()); }
    void LoadGameState(const std::string& id, GameStatePtr state);
    bool IsGameStateLoaded(const std::string& id) const { return loadedGameStates_.count(id) != 0; }
    void DeleteGameState(const std::string& id, bool = false);
    void PushGameState(const std::string& id);
    void PushGameState(const GameStatePtr& state);
    void PopGameState();
    void ApplicationEnteredForeground();
    void ApplicationEnteredBackground();

    // Destroys the states deleted during this frame; the frame loop calls it after each frame.
    void CollectDeleted() { deleted_.clear(); }
    const SceneObjectPtr& GetScene() const { return scene_; }
    GameStatePtr GetGameState(const std::string& id) const;

private:
    void ShowTop(bool visible);
    void PushState(GameStatePtr state);

    std::map<std::string, GameStatePtr> loadedGameStates_;
    std::vector<GameStatePtr> gameStateStack_;
    std::vector<GameStatePtr> deleted_;
    SceneObjectPtr scene_;
    Def def_;
    bool firstUpdate_ = true;
};

}  // namespace Vesk
