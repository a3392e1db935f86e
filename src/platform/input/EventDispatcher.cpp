/*
 * Routes input events to listeners kept in one list, sorted by ascending priority. A touch belongs
 * to the listeners that accepted its start: claims_ maps the touch id to their ids, and later
 * events of that touch go only to them. Keys go to all enabled key listeners, while focus and quit
 * events call single callbacks. Handlers may add, remove or disable listeners during a dispatch.
 */
#include "platform/input/EventDispatcher.h"

#include <algorithm>

namespace Vesk::platform {

EventDispatcher::ListenerId EventDispatcher::Add(Entry entry) {
    entry.id = nextId_++;
    auto shared = std::make_shared<Entry>(std::move(entry));
    // After every entry of the same or a lower priority.
    auto at = std::upper_bound(entries_.begin(), entries_.end(), shared->priority,
                               [](int p, const std::shared_ptr<Entry>& e) { return p < e->priority; });
    // With priorities 0, 0, 5, a new 0 goes in at index 2, so listeners of equal priority are
    // called in the order they were added.
    entries_.insert(at, shared);
    return shared->id;
}

EventDispatcher::ListenerId EventDispatcher::AddTouchListener(TouchListener listener, int priority) {
    Entry e{};
    e.priority = priority;
    e.isTouch = true;
    e.touch = std::move(listener);
    return Add(std::move(e));
}

EventDispatcher::ListenerId EventDispatcher::AddKeyListener(KeyListener listener, int priority) {
    Entry e{};
    e.priority = priority;
    e.key = std::move(listener);
    return Add(std::move(e));
}

void EventDispatcher::Remove(ListenerId id) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
        if ((*it)->id == id) {
            (*it)->removed = true;  // a dispatch in progress holds its own copy of the list
            entries_.erase(it);
            break;
        }
    for (auto& [touch, ids] : claims_) ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
}

void EventDispatcher::SetEnabled(ListenerId id, bool enabled) {
    for (auto& e : entries_)
        if (e->id == id) e->enabled = enabled;
}

bool EventDispatcher::Has(ListenerId id) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const auto& e) { return e->id == id; });
}

std::vector<std::shared_ptr<EventDispatcher::Entry>> EventDispatcher::Ordered() const {
    // Returns a copy of the pointers, so handlers can change entries_ while the caller loops. A
    // listener added meanwhile misses the current event; one removed or disabled is still in the
    // copy, but its flags are shared and stop the call.
    return entries_;
}

void EventDispatcher::Dispatch(const InputEvent& event) {
    using T = InputEvent::Type;
    switch (event.type) {
        case T::TouchBegan: {
            std::vector<ListenerId> claimed;
            for (const auto& e : Ordered()) {
                if (e->removed || !e->enabled || !e->isTouch || !e->touch.began) continue;
                if (!e->touch.began(event)) continue;
                claimed.push_back(e->id);
                // A swallowing listener ends the search only after it has claimed the touch; those
                // before it that returned true keep their claim.
                if (e->touch.swallow) break;
            }
            claims_[event.touchId] = std::move(claimed);
            break;
        }
        case T::TouchMoved:
        case T::TouchEnded:
        case T::TouchCancelled: {
            auto it = claims_.find(event.touchId);
            if (it == claims_.end()) break;
            // Copied, and for a finished touch the claim is erased before handlers run, because a
            // handler may change claims_ by calling Remove or dispatching again.
            std::vector<ListenerId> claimed = it->second;
            if (event.type != T::TouchMoved) claims_.erase(it);
            for (const auto& e : Ordered()) {
                if (e->removed || !e->enabled || !e->isTouch) continue;
                if (std::find(claimed.begin(), claimed.end(), e->id) == claimed.end()) continue;
                auto& handler = event.type == T::TouchMoved   ? e->touch.moved
                                : event.type == T::TouchEnded ? e->touch.ended
                                                              : e->touch.cancelled;
                if (handler) handler(event);
            }
            break;
        }
        case T::KeyPressed:
        case T::KeyReleased:
            for (const auto& e : Ordered()) {
                // Key events have no claims or swallowing, so one listener cannot hide a key from
                // the next.
                if (e->removed || !e->enabled || e->isTouch) continue;
                auto& handler = event.type == T::KeyPressed ? e->key.pressed : e->key.released;
                if (handler) handler(event.key);
            }
            break;
        case T::FocusLost:
            if (onBackground) onBackground();
            break;
        case T::FocusGained:
            if (onForeground) onForeground();
            break;
        case T::Quit:
            if (onQuit) onQuit();
            break;
    }
}

}  // namespace Vesk::platform
