/*
 * Checks how an event dispatcher shares input among its listeners: who hears an event, in which
 * order, and what happens when listeners change on the way. Each test feeds hand-made events to a
 * fresh dispatcher and compares a trace of strings, so a missing, extra or misplaced call fails
 * alike. Touch listeners come from a recorder that writes one entry per callback; the key and host
 * tests fill a local trace of their own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/EventDispatcher.h"

namespace Vesk::platform {
namespace {

using T = InputEvent::Type;

InputEvent Touch(T type, int id = 0) {
    InputEvent e;
    e.type = type;
    e.touchId = id;
    return e;
}

InputEvent Key(T type, KeyCode key) {
    InputEvent e;
    e.type = type;
    e.key = key;
    return e;
}

// The listeners capture this recorder by pointer, so it must stay in place while the dispatcher
// can still call them.
struct Recorder {
    std::vector<std::string> trace;
    EventDispatcher::TouchListener Listener(const std::string& name, bool claim, bool swallow = false) {
        EventDispatcher::TouchListener l;
        // The returned bool is the claim that decides whether later events of this touch come
        // here.
        l.began = [this, name, claim](const InputEvent& e) {
            trace.push_back(name + ":began" + std::to_string(e.touchId));
            return claim;
        };
        l.moved = [this, name](const InputEvent&) { trace.push_back(name + ":moved"); };
        l.ended = [this, name](const InputEvent&) { trace.push_back(name + ":ended"); };
        l.cancelled = [this, name](const InputEvent&) { trace.push_back(name + ":cancelled"); };
        l.swallow = swallow;
        return l;
    }
};

TEST(EventDispatcher, TouchesGoByPriorityToTheListenersThatClaimedThem) {
    EventDispatcher d;
    Recorder r;
    d.AddTouchListener(r.Listener("back", true), 10);
    d.AddTouchListener(r.Listener("front", true), 0);
    d.AddTouchListener(r.Listener("ignores", false), 5);
    // Smaller numbers come first: 0, 5, 10, whatever the order of adding. The last move arrives
    // after the end has dropped the claims, so it adds nothing to the trace.
    d.Dispatch({Touch(T::TouchBegan), Touch(T::TouchMoved), Touch(T::TouchEnded), Touch(T::TouchMoved)});
    EXPECT_EQ(r.trace, (std::vector<std::string>{"front:began0", "ignores:began0", "back:began0",
                                                 "front:moved", "back:moved", "front:ended", "back:ended"}));
}

TEST(EventDispatcher, ASwallowingClaimStopsTheTouch) {
    EventDispatcher d;
    Recorder r;
    d.AddTouchListener(r.Listener("button", true, true), 0);
    d.AddTouchListener(r.Listener("race", true), 1);
    d.AddTouchListener(r.Listener("passes", false, true), -5);  // swallows only what it claims
    // The order is -5, 0, 1. The first listener refuses, so its swallow flag has no effect; button
    // claims and swallows, so race never sees touch 3.
    d.Dispatch({Touch(T::TouchBegan, 3), Touch(T::TouchCancelled, 3)});
    EXPECT_EQ(r.trace, (std::vector<std::string>{"passes:began3", "button:began3", "button:cancelled"}));
}

TEST(EventDispatcher, TiesKeepTheirOrderAndKeysReachEveryKeyListener) {
    EventDispatcher d;
    std::vector<std::string> trace;
    auto listener = [&](const std::string& name) {
        EventDispatcher::KeyListener k;
        k.released = [&trace, name](KeyCode key) { trace.push_back(name + ":" + KeyName(key)); };
        return k;
    };
    d.AddKeyListener(listener("scene"), 0);
    d.AddKeyListener(listener("input"), -1);
    d.AddKeyListener(listener("scene2"), 0);
    d.Dispatch(Key(T::KeyPressed, KeyCode::Escape));  // nobody listens to presses
    d.Dispatch(Key(T::KeyReleased, KeyCode::Escape));
    EXPECT_EQ(trace, (std::vector<std::string>{"input:Escape", "scene:Escape", "scene2:Escape"}));
}

TEST(EventDispatcher, RemovingAndAddingWhileDispatching) {
    EventDispatcher d;
    std::vector<std::string> trace;
    EventDispatcher::ListenerId second = 0;
    EventDispatcher::KeyListener first;
    // The id in second is captured by reference because it is known only after this listener has
    // been added.
    first.pressed = [&](KeyCode) {
        trace.push_back("first");
        d.Remove(second);
        EventDispatcher::KeyListener late;
        late.pressed = [&](KeyCode) { trace.push_back("late"); };
        d.AddKeyListener(late, 5);
    };
    EventDispatcher::KeyListener other;
    other.pressed = [&](KeyCode) { trace.push_back("second"); };
    d.AddKeyListener(first, 0);
    second = d.AddKeyListener(other, 1);
    // A listener removed before its turn must be skipped, and one added during the dispatch waits
    // for a later event, even though priority 5 would place it after the running one.
    d.Dispatch(Key(T::KeyPressed, KeyCode::Space));
    EXPECT_EQ(trace, (std::vector<std::string>{"first"}));
    EXPECT_FALSE(d.Has(second));
}

TEST(EventDispatcher, DisabledAndRemovedListenersHearNothing) {
    EventDispatcher d;
    Recorder r;
    auto a = d.AddTouchListener(r.Listener("a", true), 0);
    auto b = d.AddTouchListener(r.Listener("b", true), 1);
    d.Dispatch(Touch(T::TouchBegan, 1));
    // Both claimed touch 1. Neither hears its end, yet the touch is closed all the same, so
    // switching b on again does not revive the claim.
    d.Remove(a);
    d.SetEnabled(b, false);
    d.Dispatch(Touch(T::TouchEnded, 1));
    d.SetEnabled(b, true);
    d.Dispatch(Touch(T::TouchEnded, 1));  // already ended: goes nowhere
    EXPECT_EQ(r.trace, (std::vector<std::string>{"a:began1", "b:began1"}));
}

TEST(EventDispatcher, FocusAndQuitReachTheHost) {
    EventDispatcher d;
    std::vector<std::string> trace;
    d.onBackground = [&] { trace.push_back("background"); };
    d.onForeground = [&] { trace.push_back("foreground"); };
    d.onQuit = [&] { trace.push_back("quit"); };
    d.Dispatch({Touch(T::FocusLost), Touch(T::FocusGained), Touch(T::Quit)});
    EXPECT_EQ(trace, (std::vector<std::string>{"background", "foreground", "quit"}));
}

}  // namespace
}  // namespace Vesk::platform
