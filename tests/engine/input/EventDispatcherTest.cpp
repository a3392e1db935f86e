/*
 * Registers recording listeners with an EventDispatcher, sends touches and keys, and compares the
 * log with the expected order. A touch listener is placed by a number or by a scene node: negative
 * numbers come first, then nodes from the top-most down, then positive numbers. The answer of
 * onBegan decides whether a listener hears the later phases of that touch id and, together with
 * swallowTouches, whether the listeners below hear the touch. The later tests remove or pause
 * listeners, or destroy their node, between and during dispatches.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/EventDispatcher.h"

namespace Vesk {
namespace {

// A stand-in scene node with a fixed draw key.
class Target : public SceneEventTarget {
public:
    Target(std::vector<std::pair<double, double>> path, bool shown = true)
        : shown_(shown), path_(std::move(path)) {}
    bool IsShownInScene() const override { return shown_; }
    // The closing pair places a node among its own children. The parent's key is {0,1},{0,-inf}; a
    // child at z 2 has {2,5} in second place and sorts higher, one at z -1 sorts lower, and a
    // child at z 0 would still sort higher because a finite number is above minus infinity.
    std::vector<std::pair<double, double>> DrawKey() const override {
        auto key = path_;
        key.emplace_back(0, -std::numeric_limits<double>::infinity());
        return key;
    }
    bool shown_;

private:
    std::vector<std::pair<double, double>> path_;
};

struct Recorder {
    std::vector<std::string> log;
    // The callbacks keep `this`, so the Recorder must stay in place for as long as the dispatcher
    // may call them. `claim` becomes the answer of onBegan.
    TouchListener Listener(const std::string& name, bool claim, bool swallow) {
        TouchListener l;
        l.swallowTouches = swallow;
        l.onBegan = [this, name, claim](const TouchEvent&) {
            log.push_back(name + ":began");
            return claim;
        };
        l.onMoved = [this, name](const TouchEvent&) { log.push_back(name + ":moved"); };
        l.onEnded = [this, name](const TouchEvent&) { log.push_back(name + ":ended"); };
        l.onCancelled = [this, name](const TouchEvent&) { log.push_back(name + ":cancelled"); };
        return l;
    }
};

TEST(EventDispatcher, OrderIsNegativePrioritiesThenTopMostNodesThenPositive) {
    EventDispatcher d;
    Recorder r;
    // Draw keys: a child drawn at z 2 is above its parent; a sibling of z -1 is under the parent.
    auto parent = std::make_shared<Target>(std::vector<std::pair<double, double>>{{0, 1}});
    auto above = std::make_shared<Target>(std::vector<std::pair<double, double>>{{0, 1}, {2, 5}});
    auto under = std::make_shared<Target>(std::vector<std::pair<double, double>>{{0, 1}, {-1, 6}});
    d.AddTouchListener(r.Listener("late", false, false), 5);
    d.AddTouchListener(r.Listener("parent", false, false), parent);
    d.AddTouchListener(r.Listener("under", false, false), under);
    d.AddTouchListener(r.Listener("above", false, false), above);
    d.AddTouchListener(r.Listener("early", false, false), -3);
    d.AddTouchListener(r.Listener("keyboardBand", false, false), EventDispatcher::kKeyboardPriority);
    d.DispatchTouch(TouchPhase::Began, {1, 0, 0});
    EXPECT_EQ(r.log, (std::vector<std::string>{"early:began", "keyboardBand:began", "above:began",
                                               "parent:began", "under:began", "late:began"}));
}

TEST(EventDispatcher, SwallowedTouchesStopAndOnlyClaimersHearTheRest) {
    struct Case {
        bool topClaims, topSwallows;
        std::vector<std::string> expected;
    };
    // `top` and `bottom` share z 1 and `top` has the higher second number. Claiming and swallowing
    // keeps the touch from `bottom`; claiming alone lets both follow it; swallowing without a
    // claim holds nothing back, and `top` hears no more after began.
    const std::vector<Case> cases{
        {true, true, {"top:began", "top:moved", "top:ended"}},
        {true,
         false,
         {"top:began", "bottom:began", "top:moved", "bottom:moved", "top:ended", "bottom:ended"}},
        {false, true, {"top:began", "bottom:began", "bottom:moved", "bottom:ended"}},
    };
    for (const auto& c : cases) {
        EventDispatcher d;
        Recorder r;
        auto top = std::make_shared<Target>(std::vector<std::pair<double, double>>{{1, 2}});
        auto bottom = std::make_shared<Target>(std::vector<std::pair<double, double>>{{1, 1}});
        d.AddTouchListener(r.Listener("bottom", true, true), bottom);
        d.AddTouchListener(r.Listener("top", c.topClaims, c.topSwallows), top);
        d.DispatchTouch(TouchPhase::Began, {7, 0, 0});
        d.DispatchTouch(TouchPhase::Moved, {7, 1, 1});
        d.DispatchTouch(TouchPhase::Ended, {7, 1, 1});
        d.DispatchTouch(TouchPhase::Moved, {7, 1, 1});  // after the end nobody hears it
        EXPECT_EQ(r.log, c.expected);
    }
}

TEST(EventDispatcher, GoneNodesAreDroppedHiddenOnesSkipped) {
    EventDispatcher d;
    Recorder r;
    auto kept = std::make_shared<Target>(std::vector<std::pair<double, double>>{{0, 1}});
    auto hidden = std::make_shared<Target>(std::vector<std::pair<double, double>>{{0, 2}}, false);
    auto gone = std::make_shared<Target>(std::vector<std::pair<double, double>>{{0, 3}});
    d.AddTouchListener(r.Listener("kept", true, false), kept);
    d.AddTouchListener(r.Listener("hidden", true, false), hidden);
    d.AddTouchListener(r.Listener("gone", true, false), gone);
    d.DispatchTouch(TouchPhase::Began, {1, 0, 0});
    EXPECT_EQ(r.log, (std::vector<std::string>{"gone:began", "kept:began"}));
    gone.reset();  // its claim must not reach a dead node
    // `gone` had claimed this touch too, yet only `kept` hears the end. The count falls from 3 to
    // 2 because the hidden listener is skipped in dispatch but stays registered.
    d.DispatchTouch(TouchPhase::Ended, {1, 0, 0});
    EXPECT_EQ(r.log.back(), "kept:ended");
    EXPECT_EQ(d.Count(), 2u);
}

TEST(EventDispatcher, ListenersMayRemoveThemselvesAndOthersWhileDispatching) {
    EventDispatcher d;
    std::vector<std::string> log;
    // The ids are declared ahead of the callbacks because `a` captures them by reference; they get
    // their values from the Add calls further down.
    EventDispatcher::ListenerId second = 0;
    EventDispatcher::ListenerId first = 0;
    KeyListener a;
    a.onReleased = [&](const KeyEvent&) {
        log.push_back("a");
        d.RemoveListener(first);
        d.RemoveListener(second);
    };
    KeyListener b;
    b.onReleased = [&](const KeyEvent&) { log.push_back("b"); };
    first = d.AddKeyListener(a, -2);
    second = d.AddKeyListener(b);
    // `a` runs first at priority -2, removes itself while it is being called, and removes `b`
    // before its turn. The second dispatch finds no listener, so the log keeps one entry.
    d.DispatchKey(false, {KeyCode::Escape, 0});
    d.DispatchKey(false, {KeyCode::Escape, 0});
    EXPECT_EQ(log, std::vector<std::string>{"a"});
    EXPECT_EQ(d.Count(), 0u);
}

TEST(EventDispatcher, PausedListenersHearNothing) {
    EventDispatcher d;
    int presses = 0;
    KeyListener k;
    k.onPressed = [&](const KeyEvent& e) { presses += e.key == KeyCode::Back ? 1 : 0; };
    auto id = d.AddKeyListener(k);
    d.SetPaused(id, true);
    d.DispatchKey(true, {KeyCode::Back, 0});
    d.SetPaused(id, false);
    d.DispatchKey(true, {KeyCode::Back, 0});
    d.DispatchKey(false, {KeyCode::Back, 0});
    // Three dispatches, one counted: the first falls in the pause and the last is a release, for
    // which `k` has no callback.
    EXPECT_EQ(presses, 1);
}

}  // namespace
}  // namespace Vesk
