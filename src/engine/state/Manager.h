#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/state/GameState.h"
#include "platform/physics/PhysicsWorld.h"

namespace Vesk {

// The stack of game states. Keeps every constructed state under an id until it is deleted, updates
// the top one each frame and calls the hooks in a fixed order on push and pop. A state deleted while
// it is running (from its own update, task or button handler) is destroyed at the end of the frame.
// The manager's scene holds the game's one physics world; the race puts its bodies there and steps it.
class Manager {
public:
    struct Def {
        SceneObjectPtr scene;                                  // the one scene every root node is shown in
        std::function<void(std::function<void()>)> traceback;  // runs the first update under a traceback
        // Development versions only: told the new top's root after every push and pop (ROOT).
        std::function<void(const SceneObjectPtr&)> onTopRootChanged;
        std::function<void()> onForeground;  // network time: fetch again (iOS)
        std::function<void()> onBackground;  // network time: reset the cache (iOS)
        // Empty: read from Debug::IsDevelopmentVersion when the manager is made.
        std::optional<bool> developmentVersion = std::nullopt;
    };

    // Development versions step the physics world in this many equal parts of each frame.
    static constexpr int kDevelopmentSubSteps = 9;
    // Gravity in normalized units per second squared on a 16:9 display (downwards).
    static constexpr double kGravity = -26;
    // What the manager's physics world is made from with the units of now: gravity (0, g) in pixels
    // per second squared, g = ToPixels(-26 / aspect coefficient), so relatively taller displays fall
    // faster; a third of a normalized unit per metre; on development versions nine sub-steps and
    // the shapes drawn for debugging.
    static platform::PhysicsWorldDef WorldDef(bool developmentVersion);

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
    // The scene's physics world; shared so that a race may hold it while it is built.
    const std::shared_ptr<platform::PhysicsWorld>& GetPhysicsWorld() const { return physicsWorld_; }
    bool IsDevelopmentVersion() const { return developmentVersion_; }
    GameStatePtr GetGameState(const std::string& id) const;

private:
    void ShowTop(bool visible);
    void PushState(GameStatePtr state);

    std::map<std::string, GameStatePtr> loadedGameStates_;
    std::vector<GameStatePtr> gameStateStack_;
    std::vector<GameStatePtr> deleted_;
    SceneObjectPtr scene_;
    Def def_;
    bool developmentVersion_ = false;
    std::shared_ptr<platform::PhysicsWorld> physicsWorld_;
    bool firstUpdate_ = true;
};

}  // namespace Vesk
