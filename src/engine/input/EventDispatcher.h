#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/input/InputEvent.h"

namespace Vesk {

// A touch listener's handlers; a missing handler does nothing (a missing onBegan claims nothing).
struct TouchListener {
    // True claims the touch: its moved, ended and cancelled events come to this listener.
    std::function<bool(const TouchEvent&)> onBegan;
    std::function<void(const TouchEvent&)> onMoved;
    std::function<void(const TouchEvent&)> onEnded;
    std::function<void(const TouchEvent&)> onCancelled;
    // A claimed touch is not offered to the listeners after this one.
    bool swallowTouches = false;
};

struct KeyListener {
    std::function<void(const KeyEvent&)> onPressed;
    std::function<void(const KeyEvent&)> onReleased;
};

// Hands touches and keys to listeners. Listeners with a fixed priority below 0 come first (lowest
// first), then the listeners of scene nodes from the top-most drawn node down, then fixed
// priorities above 0. The keyboard listener of the game sits at -1. A listener whose node is gone
// is dropped; one whose node is hidden is skipped. Listeners may be added and removed from inside
// their own handlers.
class EventDispatcher {
public:
    using ListenerId = unsigned;
    static constexpr int kKeyboardPriority = -1;

    // A fixed priority of 0 is taken as 1 (0 is the scene-graph band).
    ListenerId AddTouchListener(TouchListener listener, int fixedPriority);
    ListenerId AddTouchListener(TouchListener listener, std::weak_ptr<const SceneEventTarget> node);
    ListenerId AddKeyListener(KeyListener listener, int fixedPriority = kKeyboardPriority);
    ListenerId AddKeyListener(KeyListener listener, std::weak_ptr<const SceneEventTarget> node);
    // True when there was such a listener.
    bool RemoveListener(ListenerId id);
    // A paused listener gets nothing until it is resumed.
    void SetPaused(ListenerId id, bool paused);
    bool Has(ListenerId id) const;
    // Live listeners (those of nodes that are gone are dropped first).
    std::size_t Count();

    void DispatchTouch(TouchPhase phase, const TouchEvent& touch);
    void DispatchKey(bool pressed, const KeyEvent& key);

private:
    struct Entry {
        ListenerId id = 0;
        int priority = 0;
        bool sceneBound = false;
        bool removed = false;
        bool paused = false;
        std::weak_ptr<const SceneEventTarget> node;
        TouchListener touch;
        KeyListener key;
        bool isTouch = true;
    };
    using EntryPtr = std::shared_ptr<Entry>;

    ListenerId Add(EntryPtr entry);
    void Prune();
    // Live entries of one kind in dispatch order.
    std::vector<EntryPtr> Ordered(bool touch);

    std::vector<EntryPtr> entries_;
    std::map<int, std::vector<std::weak_ptr<Entry>>> claims_;
    ListenerId nextId_ = 1;
};

}  // namespace Vesk
