#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "platform/input/InputEvents.h"

namespace Vesk::platform {

// Hands window events to listeners in priority order: lower numbers first (the keyboard listener
// sits at -1, scene nodes at 0 and above, ordered front to back by their owner). Equal priorities
// keep the order they were added in. Listeners may be added or removed while an event is handed
// out; a removed one gets nothing more, an added one starts with the next event.
class EventDispatcher {
public:
    using ListenerId = int;

    struct TouchListener {
        // True claims the touch: its moves, end or cancel then come to this listener.
        std::function<bool(const InputEvent&)> began;
        std::function<void(const InputEvent&)> moved, ended, cancelled;
        // A claimed touch goes to no listener after this one.
        bool swallow = false;
    };
    struct KeyListener {
        std::function<void(KeyCode)> pressed, released;
    };

    ListenerId AddTouchListener(TouchListener listener, int priority);
    ListenerId AddKeyListener(KeyListener listener, int priority);
    void Remove(ListenerId id);
    void SetEnabled(ListenerId id, bool enabled);
    bool Has(ListenerId id) const;

    // The host's calls: focus lost and gained, and the window closed.
    std::function<void()> onBackground, onForeground, onQuit;

    void Dispatch(const InputEvent& event);
    void Dispatch(const std::vector<InputEvent>& events) {
        for (const auto& e : events) Dispatch(e);
    }

private:
    struct Entry {
        ListenerId id;
        int priority;
        bool enabled = true;
        bool removed = false;
        bool isTouch = false;
        TouchListener touch;
        KeyListener key;
    };
    ListenerId Add(Entry entry);
    std::vector<std::shared_ptr<Entry>> Ordered() const;

    ListenerId nextId_ = 1;
    std::vector<std::shared_ptr<Entry>> entries_;    // in priority order, ties by age
    std::map<int, std::vector<ListenerId>> claims_;  // touch id -> listeners that claimed it
};

}  // namespace Vesk::platform
