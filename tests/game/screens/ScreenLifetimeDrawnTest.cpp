#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "ScreenTestSupport.h"
#include "engine/core/Frame.h"
#include "engine/tween/NodeAnimations.h"
#include "engine/tween/Transition.h"

namespace Vesk {
namespace {

// A task that keeps poking a widget it holds weakly, as screen tasks do.
Task Blink(std::weak_ptr<Node> node) {
    for (;;) {
        if (auto n = node.lock()) n->SetVisible(!n->IsVisible());
        co_await Yield();
    }
}

// Scrolls a list up and down for as long as it lives.
Task Scroll(std::weak_ptr<ScrollView> view) {
    for (int step = 0;; ++step) {
        auto v = view.lock();
        if (!v) co_return;
        v->JumpToPercentVertical(step % 20 * 5);
        v.reset();  // hold nothing while suspended
        co_await Yield();
    }
}

// A screen and the task table its owner keeps for it (a game state's own table).
struct LiveScreen {
    std::shared_ptr<Interface> screen;
    std::unique_ptr<TaskTable> tasks;
};

int PixelsNotClear(const platform::Image& frame) {
    int n = 0;
    for (int y = 0; y < frame.height; y += 4)
        for (int x = 0; x < frame.width; x += 4)
            if (testing::ColorDistance(frame.At(x, y), testing::colors::kClear) > 30) ++n;
    return n;
}

using ScreenLifetimeDrawn = testing::GlScreenTest;

// Builds and drops 1,000 screens while tweens and tasks of the global table and of each screen's
// own table run over them, touches arrive, and every 50th frame is drawn by the GL renderer (so
// label textures, shaders and scissors meet screens that are going away). The point is what the
// address sanitizer sees; the counts show everything was really let go and the renderer drew.
TEST_F(ScreenLifetimeDrawn, ThousandScreensWithTweensTasksAndRealFrames) {
    testing::LogCapture quiet;
    auto shot = Description("screenshot.xml");
    auto nested = Description("nested.xml");
    ASSERT_TRUE(shot && nested);

    TaskTable global;  // outlives every screen, like the game's global table
    std::deque<LiveScreen> alive;
    std::vector<std::weak_ptr<Node>> dropped;
    SetDelta(25);
    int framesDrawn = 0, emptyFrames = 0, quadsMin = 1 << 30;

    for (int i = 0; i < 1000; ++i) {
        InterfaceParams p;
        p.xml = (i % 2 ? nested : shot)->document_element();
        p.parent = scene_;
        auto screen = Interface::Create(p);
        auto list = screen->GetScrollViewByName("list");
        list->SetContentSize({240, 120});
        list->SetInnerContainerSize({240, 360});
        if (i % 3 == 0) screen->GetButtons().back()->Deactivate();

        auto own = std::make_unique<TaskTable>();
        std::string n = std::to_string(i);
        auto button = screen->GetButtons().front();
        Transition::EaseOutCubic(global, "fade" + n, screen, "opacity", 0, 200);
        Transition::EaseInOutQuad(*own, "zoom", button, "scale", 1.2, 100);
        Transition::Linear(*own, "slide", screen->GetLabels().front(), "x", 0.9, 300);
        RotateObject(global, screen->GetSprites().front(), "rock" + n);
        ScaleObject(*own, button->GetSprite(), "pulse");
        global.Start("blink" + n, Blink(screen->GetLabels().front()));
        own->Start("scroll", Scroll(list));
        alive.push_back({screen, std::move(own)});
        screen.reset();
        list.reset();
        button.reset();

        // A press lands on some button while screens come and go.
        dispatcher_.DispatchTouch(TouchPhase::Began, {i, 224, 176});
        global.ResumeAll();
        for (auto& live : alive) live.tasks->ResumeAll();
        if (i % 50 == 49) {
            platform::Image frame = Render();
            ++framesDrawn;
            quadsMin = std::min(quadsMin, renderer_->LastFrameStats().quads);
            if (PixelsNotClear(frame) == 0) ++emptyFrames;
        }
        if (alive.size() > 5) {
            // Gone inside a frame: its own table goes with it, the global one still holds its tasks.
            LiveScreen old = std::move(alive.front());
            alive.pop_front();
            old.screen->RemoveFromParent();
            dropped.push_back(old.screen);
            // Every widget must go too, not only the screen node.
            for (const auto& b : old.screen->GetButtons()) dropped.push_back(b);
            for (const auto& w : old.screen->GetSprites()) dropped.push_back(w);
            for (const auto& w : old.screen->GetScrollViews()) dropped.push_back(w);
            for (const auto& w : old.screen->GetLabels()) dropped.push_back(w);
        }
        dispatcher_.DispatchTouch(TouchPhase::Ended, {i, 224, 176});
    }
    EXPECT_EQ(framesDrawn, 20);
    EXPECT_GT(quadsMin, 10) << "every drawn frame had the live screens in it";
    EXPECT_EQ(emptyFrames, 0);

    for (int frame = 0; frame < 20; ++frame) global.ResumeAll();
    for (auto& live : alive) live.screen->RemoveFromParent();
    alive.clear();
    for (int frame = 0; frame < 3; ++frame) global.ResumeAll();

    std::size_t leaked = 0;
    for (const auto& w : dropped) leaked += w.expired() ? 0 : 1;
    EXPECT_GT(dropped.size(), 995u * 5);
    EXPECT_EQ(leaked, 0u);
    EXPECT_TRUE(scene_->GetChildren().empty()) << "nothing of the screens was left on the scene";
    EXPECT_EQ(dispatcher_.Count(), 0u);  // every listener's node is gone
    // Tweens and endless tasks of dead screens have removed their own entries; only the blinkers
    // (which hold nothing) stay until their owner clears them.
    for (const auto& name : global.Names()) EXPECT_EQ(name.rfind("blink", 0), 0u) << name;
    global.Clear();

    // The renderer is still sound afterwards: an empty scene draws nothing but the clear colour.
    platform::Image after = Render();
    EXPECT_EQ(renderer_->LastFrameStats().quads, 0);
    EXPECT_EQ(PixelsNotClear(after), 0);
}

}  // namespace
}  // namespace Vesk
