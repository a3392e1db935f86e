/*
 * Drives the game state stack with scripted states whose callbacks append lines to a shared trace,
 * so call order and root visibility compare as text. Loading registers a state under a name,
 * pushing attaches its root node to the scene and starts it, and popping stops it and detaches the
 * root while leaving it registered. Deletion during an update is followed through a weak pointer
 * until the explicit collection. A second fixture checks the physics world that a manager owns,
 * which depends on the global display units and on whether the version is a development one.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "TestSupport.h"
#include "engine/core/Error.h"
#include "engine/meta/Units.h"
#include "engine/state/Manager.h"
#include "engine/system/Debug.h"
#include "platform/physics/PhysicsWorldBody.h"

namespace Vesk {
namespace {

// Keeps visibility and children in plain fields, so a test can read back what the manager did to
// the scene without a renderer.
struct FakeNode : SceneObject {
    bool visible = true;
    std::vector<SceneObjectPtr> children;
    void SetVisible(bool v) override { visible = v; }
    bool IsVisible() const override { return visible; }
    void AddChildObject(const SceneObjectPtr& c) override { children.push_back(c); }
    void RemoveChildObject(const SceneObjectPtr& c) override {
        // Drops every entry equal to the given pointer, so a child added twice would go at once;
        // an unknown child changes nothing.
        children.erase(std::remove(children.begin(), children.end(), c), children.end());
    }
};

struct TracingState : GameState {
    std::string name;
    // Not owned: the vector belongs to the test and has to be alive whenever a callback runs.
    std::vector<std::string>* trace;
    TracingState(std::string n, std::vector<std::string>* t) : name(std::move(n)), trace(t) {
        SetRootNode(std::make_shared<FakeNode>());
    }
    // Visibility is sampled at the moment of the call, which lets the trace show whether the
    // manager hid or showed the root before or after it.
    void Start() override { trace->push_back(name + ".Start visible=" + Visible()); }
    void Stop() override { trace->push_back(name + ".Stop"); }
    void Pause() override { trace->push_back(name + ".Pause visible=" + Visible()); }
    void Resume() override { trace->push_back(name + ".Resume visible=" + Visible()); }
    void Update() override { trace->push_back(name + ".Update"); }
    // A state without a root node reads as "0", the same as a hidden one.
    std::string Visible() const { return GetRootNode() && GetRootNode()->IsVisible() ? "1" : "0"; }
};

// Pops and deletes itself from its own update, then touches its members: must stay alive.
struct SelfDeletingState : GameState {
    Manager* manager;
    int updates = 0;
    explicit SelfDeletingState(Manager* m) : manager(m) { SetRootNode(std::make_shared<FakeNode>()); }
    void Update() override {
        // The pop takes the state off the stack and the delete takes it out of the registry, so
        // afterwards neither place holds it while this method is still running.
        manager->PopGameState();
        manager->DeleteGameState("self");
        ++updates;  // use after the delete: the manager keeps the object until the frame ends
    }
};

class ManagerTest : public ::testing::Test {
protected:
    // Declared ahead of the manager because members are initialised in declaration order and the
    // manager's definition copies this pointer.
    std::shared_ptr<FakeNode> scene = std::make_shared<FakeNode>();
    Manager manager{Manager::Def{scene, nullptr, nullptr, nullptr, nullptr, false}};
    std::vector<std::string> trace;
};

// Loading leaves no trace; only pushes and pops call the states.
TEST_F(ManagerTest, PushPausesAndHidesLowerBeforeStartingNew) {
    auto a = std::make_shared<TracingState>("A", &trace);
    auto b = std::make_shared<TracingState>("B", &trace);
    manager.LoadGameState("A", a);
    manager.LoadGameState("B", b);
    manager.PushGameState("A");
    manager.PushGameState("B");
    // "A.Pause visible=1" proves that A is paused while still on screen and hidden only
    // afterwards; B's root is already visible when its Start runs.
    EXPECT_EQ(trace,
              (std::vector<std::string>{"A.Start visible=1", "A.Pause visible=1", "B.Start visible=1"}));
    EXPECT_FALSE(a->GetRootNode()->IsVisible());
    // The covered state's root is hidden but stays attached, hence two children rather than one.
    EXPECT_EQ(scene->children.size(), 2u);
    EXPECT_EQ(manager.GetGameStateLevel(), 2);
    manager.Update();
    EXPECT_EQ(trace.back(), "B.Update");

    trace.clear();
    manager.PopGameState();
    // Popping works in the reverse order: B stops first, then A is made visible again before its
    // Resume runs.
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
    // The cases share one manager with nothing loaded or pushed. The failed calls must leave the
    // stack empty, or the pop in the third case would succeed instead of throwing.
    std::vector<Case> cases = {
        {[&] { manager.PushGameState("missing"); }, "Game state not found: missing"},
        {[&] { manager.PushGameState(GameStatePtr()); }, "Cannot push nil game state on to stack."},
        {[&] { manager.PopGameState(); }, "Cannot pop game state from empty stack."},
        {[&] { manager.DeleteGameState("ghost"); }, "Cannot delete GameState `ghost` (not loaded)."},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            // Records the failure without leaving the loop, so the remaining messages are still
            // checked.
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
    // The state remains loaded here, so the log line depends on the empty stack and not on an
    // empty registry.
    manager.PopGameState();
    manager.Update();
    EXPECT_TRUE(log.Contains("No game state to update!"));
}

TEST_F(ManagerTest, StateDeletingItselfInUpdateLivesUntilFrameEnds) {
    auto self = std::make_shared<SelfDeletingState>(&manager);
    std::weak_ptr<SelfDeletingState> watch = self;
    manager.LoadGameState("self", self);
    manager.PushGameState("self");
    // Drops the test's own reference; from here only the manager can keep the state alive, and the
    // weak pointer watches without adding an owner.
    self.reset();
    manager.Update();
    // Has to be fatal, because the next check dereferences the locked pointer.
    ASSERT_FALSE(watch.expired());
    EXPECT_EQ(watch.lock()->updates, 1);
    // The name is forgotten at once even though the object lives on.
    EXPECT_FALSE(manager.IsGameStateLoaded("self"));
    // Releases the last reference. Update alone does not do this, as the check before it showed.
    manager.CollectDeleted();
    EXPECT_TRUE(watch.expired());
}

TEST_F(ManagerTest, FirstUpdateRunsUnderTraceback) {
    int wrapped = 0;
    Manager m(Manager::Def{scene,
                           [&](std::function<void()> f) {
                               // The wrapper must call the function it is given, otherwise the
                               // first update would never reach the state.
                               ++wrapped;
                               f();
                           },
                           nullptr, nullptr, nullptr, false});
    auto a = std::make_shared<TracingState>("A", &trace);
    m.LoadGameState("A", a);
    m.PushGameState("A");
    m.Update();
    m.Update();
    // Two updates pass through the wrapper once: the first is wrapped and the second goes straight
    // to the state, while the trace still holds both.
    EXPECT_EQ(wrapped, 1);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "A.Update"), 2);
}

// The manager's world under the units of a display: a 16:9 one (top 0.5625) and a 4:3 one (0.75).
class ManagerWorldTest : public ::testing::Test {
protected:
    // The units are global, so the 16:9 values are put back for whichever test runs next.
    void TearDown() override { Units::Set(1920, 0.5625, 1); }
    static Manager Make(bool developmentVersion,
                        std::function<void(const SceneObjectPtr&)> onRoot = nullptr) {
        // Fields are set by name and the rest keep their defaults; every manager gets a scene of
        // its own.
        Manager::Def def;
        def.scene = std::make_shared<FakeNode>();
        def.onTopRootChanged = std::move(onRoot);
        def.developmentVersion = developmentVersion;
        return Manager(def);
    }
};

TEST_F(ManagerWorldTest, GravityIsTwentySixUnitsDownOnWideDisplaysAndMoreOnTallerOnes) {
    struct Case {
        double unit, top;
        double gravityY, pixelsPerMetre;
    };
    // The coefficient is 0.5625 / top, so 4:3 gives 0.75. Gravity is -26 * 1920 = -49920 for the
    // wide display and -26 * 1024 / 0.75, about -35499, for the taller one; a metre is a third of
    // the unit, 640 and about 341.3 pixels.
    const Case cases[] = {
        {1920, 0.5625, -26 * 1920, 640},              // aspect coefficient 1
        {1024, 0.75, -26 * 1024 / 0.75, 1024 / 3.0},  // 4:3: aspect coefficient 0.75
    };
    for (const auto& c : cases) {
        // Set before the manager is made, so its world is built under this case's units.
        Units::Set(c.unit, c.top, 1);
        Manager manager = Make(false);
        const auto& world = manager.GetPhysicsWorld();
        ASSERT_TRUE(world);
        EXPECT_DOUBLE_EQ(world->GetGravityX(), 0) << c.top;
        EXPECT_NEAR(world->GetGravityY(), c.gravityY, 1e-6) << c.top;
        EXPECT_NEAR(world->GetPixelsPerMetre(), c.pixelsPerMetre, 1e-9) << c.top;
    }
}

TEST_F(ManagerWorldTest, DevelopmentVersionsStepInNineSubStepsAndDrawShapes) {
    Units::Set(1920, 0.5625, 1);
    Manager release = Make(false);
    Manager development = Make(true);
    EXPECT_EQ(release.GetPhysicsWorld()->GetSubSteps(), 1);
    EXPECT_FALSE(release.GetPhysicsWorld()->IsDebugDrawOn());
    EXPECT_EQ(development.GetPhysicsWorld()->GetSubSteps(), Manager::kDevelopmentSubSteps);
    // Pins the constant itself, since the loop further down spells out nine steps by hand.
    EXPECT_EQ(Manager::kDevelopmentSubSteps, 9);
    EXPECT_TRUE(development.GetPhysicsWorld()->IsDebugDrawOn());

    // A body dropped in each world: one frame of the development world is nine equal steps of a
    // ninth of the frame, and gravity pulls both down.
    auto drop = [](platform::PhysicsWorld& world) {
        // Each world gets its own body from the same definition, so any difference in the fall
        // comes from the stepping.
        platform::PhysicsBodyDef def;
        def.dynamic = true;
        def.y = 10000;
        auto body = world.CreateBody(def);
        platform::PhysicsShapeDef circle;
        circle.radius = 100;
        circle.density = 1;
        body->AddShape(circle);
        return body;
    };
    auto inDevelopment = drop(*development.GetPhysicsWorld());
    auto inRelease = drop(*release.GetPhysicsWorld());
    const double frame = 0.025;
    development.GetPhysicsWorld()->Step(frame);
    // Nine calls of 0.025 / 9 seconds repeat what the development world does inside its single
    // Step, so position and speed must agree to double precision.
    for (int i = 0; i < 9; ++i) release.GetPhysicsWorld()->Step(frame / 9);
    EXPECT_DOUBLE_EQ(inDevelopment->GetY(), inRelease->GetY());
    EXPECT_DOUBLE_EQ(inDevelopment->GetVelocityY(), inRelease->GetVelocityY());
    EXPECT_LT(inDevelopment->GetVelocityY(), 0);
    // After one frame the speed is about -49920 * 0.025 = -1248, with a tolerance of a thousandth
    // of that, 1.248.
    EXPECT_NEAR(inDevelopment->GetVelocityY(), -26 * 1920 * frame, 1e-3 * 26 * 1920 * frame);
    EXPECT_EQ(development.GetPhysicsWorld()->DebugOutlines().size(), 1u);
    EXPECT_TRUE(release.GetPhysicsWorld()->DebugOutlines().empty());
}

TEST_F(ManagerWorldTest, DevelopmentVersionsAreToldTheTopRootAfterEveryPushAndPop) {
    for (bool developmentVersion : {false, true}) {
        // Declared before the manager because the callback keeps a reference to it.
        std::vector<SceneObjectPtr> roots;
        Manager manager =
            Make(developmentVersion, [&](const SceneObjectPtr& root) { roots.push_back(root); });
        std::vector<std::string> trace;
        auto a = std::make_shared<TracingState>("A", &trace);
        auto b = std::make_shared<TracingState>("B", &trace);
        manager.LoadGameState("A", a);
        manager.LoadGameState("B", b);
        manager.PushGameState("A");
        manager.PushGameState("B");
        manager.PopGameState();
        manager.PopGameState();  // nothing left on top: nothing to tell
        // A is reported when pushed, B when it covers A, and A again when the pop uncovers it. A
        // release version reports nothing although the callback was supplied.
        if (developmentVersion)
            EXPECT_EQ(roots,
                      (std::vector<SceneObjectPtr>{a->GetRootNode(), b->GetRootNode(), a->GetRootNode()}));
        else
            EXPECT_TRUE(roots.empty());
    }
}

TEST_F(ManagerWorldTest, WithoutAnAnswerTheVersionTextDecides) {
    // The version text is global, so it is saved here and put back at the end.
    const std::string saved = Debug::VersionText();
    Debug::SetVersionText("2.0.3dev");
    // A manager built without a definition has no explicit answer and reads the text. Each check
    // builds a new one after the text was set.
    EXPECT_TRUE(Manager().IsDevelopmentVersion());
    EXPECT_EQ(Manager().GetPhysicsWorld()->GetSubSteps(), 9);
    Debug::SetVersionText("2.0.3");
    EXPECT_FALSE(Manager().IsDevelopmentVersion());
    Debug::SetVersionText(saved);
}

}  // namespace
}  // namespace Vesk
