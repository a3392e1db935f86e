/*
 * Runs a stack of game states of which only the top gets updates and application events. Loading
 * files a state under an id, and pushing takes an id or the state itself, so one state can be in
 * the table and on the stack at once through shared pointers. A push pauses and hides the old top
 * before starting the new one; a pop stops the top, then shows and resumes the one below. Popped
 * and deleted states go to deleted_, because they may be executing at that moment.
 */
#include "engine/state/Manager.h"

#include "engine/core/Error.h"
#include "engine/meta/Units.h"
#include "engine/system/Debug.h"
#include "platform/Log.h"

namespace Vesk {

Manager::Manager() : Manager(Def{}) {}

// Members initialize in the order the class declares them: scene_ must precede def_, which moves
// def away, and developmentVersion_ and then physicsWorld_ must follow it.
Manager::Manager(Def def)
    : scene_(def.scene),
      def_(std::move(def)),
      developmentVersion_(def_.developmentVersion ? *def_.developmentVersion : Debug::IsDevelopmentVersion()),
      physicsWorld_(std::make_shared<platform::PhysicsWorld>(WorldDef(developmentVersion_))) {}

platform::PhysicsWorldDef Manager::WorldDef(bool developmentVersion) {
    platform::PhysicsWorldDef def;
    def.gravityX = 0;
    // A smaller aspect coefficient means stronger gravity: 0.75 gives 4/3 of the pull at 1. The
    // constructor takes these figures, so Units must be set up before a Manager is made.
    def.gravityY = Units::ToPixels(kGravity / Units::GetAspectCoefficient());
    // A third of the screen width per metre keeps a runner about 10 cm across and a jump within
    // Box2D's speed limit per step at every texture set.
    def.pixelsPerMetre = Units::ToPixels(1) / 3;
    if (developmentVersion) {
        def.subSteps = kDevelopmentSubSteps;
        def.debugDraw = true;
    }
    return def;
}

GameState* Manager::GetTopGameState() const {
    return gameStateStack_.empty() ? nullptr : gameStateStack_.back().get();
}

GameStatePtr Manager::GetGameState(const std::string& id) const {
    auto it = loadedGameStates_.find(id);
    return it == loadedGameStates_.end() ? nullptr : it->second;
}

void Manager::LoadGameState(const std::string& id, GameStatePtr state) {
    Log("MANAGER: LoadGameState");
    // An id already in use is overwritten; the former state lives on only if something else, such
    // as the stack, holds it.
    loadedGameStates_[id] = std::move(state);
}

void Manager::DeleteGameState(const std::string& id, bool) {
    Log("MANAGER: DeleteGameState");
    auto it = loadedGameStates_.find(id);
    if (it == loadedGameStates_.end()) throw Error("Cannot delete GameState `" + id + "` (not loaded).");
    // Erasing the entry destroys the table's pointer, so a copy has to be taken first.
    GameStatePtr state = it->second;
    // The root is let go at once, although the state itself may live on in deleted_ or on the
    // stack.
    state->ReleaseRootNode();
    loadedGameStates_.erase(it);
    // The state may be running right now (it deletes itself): keep it until the frame ends.
    deleted_.push_back(std::move(state));
}

void Manager::ShowTop(bool visible) {
    GameState* top = GetTopGameState();
    Log(visible ? "MANAGER: ShowTopRootNode" : "MANAGER: HideTopRootNode");
    if (!top || !top->GetRootNode()) {
        Log(visible ? "No game state root node to show!" : "No game state root node to hide!");
        return;
    }
    top->GetRootNode()->SetVisible(visible);
}

void Manager::PushGameState(const std::string& id) {
    Log("MANAGER: PushGameState");
    auto it = loadedGameStates_.find(id);
    if (it == loadedGameStates_.end()) throw Error("Game state not found: " + id);
    PushState(it->second);
}

void Manager::PushGameState(const GameStatePtr& state) {
    Log("MANAGER: PushGameState");
    if (!state) throw Error("Cannot push nil game state on to stack.");
    PushState(state);
}

void Manager::PushState(GameStatePtr state) {
    if (!gameStateStack_.empty()) {
        gameStateStack_.back()->Pause();
        // ShowTop acts on whatever is on top, so this must run before push_back or it would hide
        // the new state.
        ShowTop(false);
    }
    gameStateStack_.push_back(state);
    Log("MANAGER: AddRootNode");
    // A root has to be set before the push to be added to the scene here.
    if (state->GetRootNode() && scene_) scene_->AddChildObject(state->GetRootNode());
    state->Start();
    // The root passed on may be null, so the hook has to cope with that.
    if (developmentVersion_ && def_.onTopRootChanged) def_.onTopRootChanged(state->GetRootNode());
}

void Manager::PopGameState() {
    Log("MANAGER: PopGameState");
    if (gameStateStack_.empty()) throw Error("Cannot pop game state from empty stack.");
    GameStatePtr top = gameStateStack_.back();
    // Stop runs while the state is still on the stack and its root still in the scene.
    top->Stop();
    if (top->GetRootNode() && scene_) scene_->RemoveChildObject(top->GetRootNode());
    gameStateStack_.pop_back();
    // The popped state may be the one running now: it stays alive until the frame ends.
    deleted_.push_back(top);
    if (!gameStateStack_.empty()) {
        // The pop has already happened, so ShowTop reaches the state below, which becomes visible
        // before it resumes.
        ShowTop(true);
        gameStateStack_.back()->Resume();
        if (developmentVersion_ && def_.onTopRootChanged)
            def_.onTopRootChanged(gameStateStack_.back()->GetRootNode());
    }
}

void Manager::Update() {
    if (gameStateStack_.empty()) {
        Log("No game state to update!");
        return;
    }
    // Hold the top for the whole update: it may pop and delete itself.
    GameStatePtr top = gameStateStack_.back();
    if (firstUpdate_) {
        // Cleared before the call, so the flag is spent even if the update throws.
        firstUpdate_ = false;
        if (def_.traceback) {
            def_.traceback([&top] { top->Update(); });
            // Leaving here keeps the first update from running a second time below.
            return;
        }
    }
    top->Update();
}

void Manager::ApplicationEnteredForeground() {
    Log("Manager:ApplicationEnteredForeground");
    if (GameState* top = GetTopGameState()) top->ApplicationEnteredForeground();
    // The hook runs after the state has reacted, and also when the stack is empty.
    if (def_.onForeground) def_.onForeground();
}

void Manager::ApplicationEnteredBackground() {
    Log("Manager:ApplicationEnteredBackground");
    if (GameState* top = GetTopGameState()) top->ApplicationEnteredBackground();
    if (def_.onBackground) def_.onBackground();
}

}  // namespace Vesk
