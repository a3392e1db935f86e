#include <gtest/gtest.h>

#include <algorithm>

#include "TestSupport.h"
#include "engine/core/Error.h"
#include "engine/state/Manager.h"

namespace Vesk {
namespace {

struct FakeNode : SceneObject {
    bool visible = true;
    std::vector<SceneObjectPtr> children;
    void SetVisible(bool v) override { visible = v; }
    bool IsVisible() const override { return visible; }
    void AddChildObject(const SceneObjectPtr& c) override { children.push_back(c); }
    void RemoveChildObject(const SceneObjectPtr& c) override {
        children.erase(std::remove(children.begin(), children.end(), c), children.end());
    }
};

struct TracingState : GameState {
    std::string name;
    std::vector<std::string>* trace;
    TracingState(std::string n, std::vector<std::string>* t) : name(std::move(n)), trace(t) {
        SetRootNode(std::make_shared<FakeNode>());
    }
    void Start() override { trace->push_back(name + ".Start visible=" + Visible()); }
    void Stop() override { trace->push_back(name + ".Stop"); }
    void Pause() override { trace->push_back(name + ".Pause visible=" + Visible()); }
    void Resume() override { trace->push_back(name + ".Resume visible=" + Visible()); }
    void Update() override { trace->push_back(name + ".Update"); }
    std::string Visible() const { return GetRootNode() && GetRootNode()->IsVisible() ? "1" : "0"; }
};

// Pops and deletes itself from its own update, then touches its members: must stay alive.
struct SelfDeletingState : GameState {
    Manager* manager;
    int updates = 0;
    explicit SelfDeletingState(Manager* m) : manager(m) { SetRootNode(std::make_shared<FakeNode>()); }
    void Update() override {
        manager->PopGameState();
        manager->DeleteGameState("self");
        ++updates;  // use after the delete: the manager keeps the object until the frame ends
    }
};

class ManagerTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeNode> scene = std::make_shared<FakeNode>();
    Manager manager{Manager::Def{scene, nullptr, nullptr, nullptr, nullptr, false}};
    std::vector<std::string> trace;
};

TEST_F(ManagerTest, PushPausesAndHidesLowerBeforeStartingNew) {
    auto a = std::make_shared<TracingState>("A", &trace);
    auto b = std::make_shared<TracingState>("B", &trace);
    manager.LoadGameState("A", a);
    manager.LoadGameState("B", b);
    manager.PushGameState("A");
    manager.PushGameState("B");
    EXPECT_EQ(trace, (std::vector<std::string>{"A.Start visible=1", "A.Pause visible=1", "B.Start visible=1"}));
    EXPECT_FALSE(a->GetRootNode()->IsVisible());
    EXPECT_EQ(scene->children.size(), 2u);
    EXPECT_EQ(manager.GetGameStateLevel(), 2);
    manager.Update();
    EXPECT_EQ(trace.back(), "B.Update");

    trace.clear();
    manager.PopGameState();
    EXPECT_EQ(trace, (std::vector<std::string>{"B.Stop", "A.Resume visible=1"}));
    EXPECT_EQ(scene->children.size(), 1u);
    // A popped state stays registered and shows the same root node again.
    SceneObjectPtr rootBefore = b->GetRootNode();
    manager.PushGameState("B");
    EXPECT_EQ(b->GetRootNode(), rootBefore);
}

TEST_F(ManagerTest, ErrorsHaveExactMessages) {
    struct Case {
        std::function<void()> call;
        std::string message;
    };
    std::vector<Case> cases = {
        {[&] { manager.PushGameState("missing"); }, "Game state not found: missing"},
        {[&] { manager.PushGameState(GameStatePtr()); }, "Cannot push nil game state on to stack."},
        {[&] { manager.PopGameState(); }, "Cannot pop game state from empty stack."},
        {[&] { manager.DeleteGameState("ghost"); }, "Cannot delete GameState `ghost` (not loaded)."},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << "no error for: " << c.message;
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST_F(ManagerTest, EmptyStackUpdateLogs) {
    testing::LogCapture log;
    auto a = std::make_shared<TracingState>("A", &trace);
    manager.LoadGameState("A", a);
    manager.PushGameState("A");
    manager.PopGameState();
    manager.Update();
    EXPECT_TRUE(log.Contains("No game state to update!"));
}

TEST_F(ManagerTest, StateDeletingItselfInUpdateLivesUntilFrameEnds) {
    auto self = std::make_shared<SelfDeletingState>(&manager);
    std::weak_ptr<SelfDeletingState> watch = self;
    manager.LoadGameState("self", self);
    manager.PushGameState("self");
    self.reset();
    manager.Update();
    ASSERT_FALSE(watch.expired());
    EXPECT_EQ(watch.lock()->updates, 1);
    EXPECT_FALSE(manager.IsGameStateLoaded("self"));
    manager.CollectDeleted();
    EXPECT_TRUE(watch.expired());
}

TEST_F(ManagerTest, FirstUpdateRunsUnderTraceback) {
    int wrapped = 0;
    Manager m(Manager::Def{scene, [&](std::function<void()> f) { ++wrapped; f(); }, nullptr, nullptr, nullptr, false});
    auto a = std::make_shared<TracingState>("A", &trace);
    m.LoadGameState("A", a);
    m.PushGameState("A");
    m.Update();
    m.Update();
    EXPECT_EQ(wrapped, 1);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "A.Update"), 2);
}

}  // namespace
}  // namespace Vesk
