#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "SceneTestSupport.h"
#include "engine/core/Frame.h"
#include "engine/tween/NodeAnimations.h"
#include "engine/tween/Transition.h"
#include "game/ui/Interface.h"
#include "support/TestSupport.h"

namespace Vesk {
namespace {

using testing::SceneEnvironment;

// A task that keeps poking a widget it holds weakly, as screen tasks do.
Task Blink(std::weak_ptr<Node> node) {
    for (;;) {
        if (auto n = node.lock()) n->SetVisible(!n->IsVisible());
        co_await Yield();
    }
}

// Builds and drops 1,000 screens while tweens, rocking tasks, touches and drawing run over them.
// The point is what the address sanitizer sees; the counts show everything was really let go.
TEST(ScreenLifetime, ThousandScreensBuiltAndDeletedWhileTasksRun) {
    SceneEnvironment env;
    testing::LogCapture quiet;
    auto order = Interface::LoadDescription(testing::SourcePath("data/game/res/test-screens/order.xml"));
    auto nested = Interface::LoadDescription(testing::SourcePath("data/game/res/test-screens/nested.xml"));
    ASSERT_TRUE(order && nested);

    auto scene = Node::Create();
    scene->SetSceneRoot(true);
    TaskTable global;  // outlives every screen, like the game's global table
    std::deque<std::shared_ptr<Interface>> alive;
    std::vector<std::weak_ptr<Node>> dropped;
    testing::FakeRenderer renderer;
    SetDelta(25);

    for (int i = 0; i < 1000; ++i) {
        InterfaceParams p;
        p.xml = (i % 2 ? nested : order)->document_element();
        p.parent = scene;
        auto screen = Interface::Create(p);
        std::string n = std::to_string(i);
        Transition::EaseOutCubic(global, "fade" + n, screen, "opacity", 0, 200);
        auto button = screen->GetButtons().front();
        Transition::EaseInOutQuad(global, "zoom" + n, button, "scale", 1.2, 100);
        RotateObject(global, screen->GetSprites().front(), "rock" + n);
        ScaleObject(global, button->GetSprite(), "pulse" + n);
        global.Start("blink" + n, Blink(screen->GetLabels().front()));
        alive.push_back(screen);

        // A press lands on some button while screens come and go.
        env.dispatcher.DispatchTouch(TouchPhase::Began, {i, 550, 300});
        global.ResumeAll();
        if (i % 7 == 0) scene->Visit(renderer, Affine{});
        if (alive.size() > 5) {
            // Deleting a screen inside a frame: its tasks are still in the table.
            auto old = alive.front();
            alive.pop_front();
            old->RemoveFromParent();
            dropped.push_back(old);
        }
        env.dispatcher.DispatchTouch(TouchPhase::Ended, {i, 550, 300});
    }
    for (int frame = 0; frame < 20; ++frame) global.ResumeAll();
    alive.clear();
    scene->RemoveAllChildren();
    for (int frame = 0; frame < 3; ++frame) global.ResumeAll();

    std::size_t leaked = 0;
    for (const auto& w : dropped) leaked += w.expired() ? 0 : 1;
    EXPECT_EQ(leaked, 0u);
    EXPECT_EQ(env.dispatcher.Count(), 0u);  // every listener's node is gone
    // Tweens and endless tasks of dead screens have removed their own entries; only the blinkers
    // (which hold nothing) stay until their owner clears them.
    for (const auto& name : global.Names()) EXPECT_EQ(name.rfind("blink", 0), 0u) << name;
    global.Clear();
}

}  // namespace
}  // namespace Vesk
