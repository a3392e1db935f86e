/*
 * Keeps listeners as shared entries in one list and builds a fresh sorted snapshot of them for
 * each touch start and each key. The start of a touch walks the snapshot and notes which entries
 * claimed it; later phases with the same touch id go to those claimers alone, without sorting
 * again. Handlers may change the list while they run, because the passes loop over copies and
 * check the removed flag before each call.
 */
#include "engine/input/EventDispatcher.h"

#include <algorithm>

namespace Vesk {

namespace {
bool NodeGone(const std::weak_ptr<const SceneEventTarget>& node) {
    return node.expired();
}
}  // namespace

// Ids count up from 1 in the order of adding; removing a listener does not free its id for the
// next one.
EventDispatcher::ListenerId EventDispatcher::Add(EntryPtr entry) {
    entry->id = nextId_++;
    entries_.push_back(entry);
    return entry->id;
}

EventDispatcher::ListenerId EventDispatcher::AddTouchListener(TouchListener listener, int fixedPriority) {
    auto e = std::make_shared<Entry>();
    e->priority = fixedPriority == 0 ? 1 : fixedPriority;
    e->touch = std::move(listener);
    return Add(e);
}

EventDispatcher::ListenerId EventDispatcher::AddTouchListener(TouchListener listener,
                                                              std::weak_ptr<const SceneEventTarget> node) {
    auto e = std::make_shared<Entry>();
    e->sceneBound = true;
    e->node = std::move(node);
    e->touch = std::move(listener);
    return Add(e);
}

EventDispatcher::ListenerId EventDispatcher::AddKeyListener(KeyListener listener, int fixedPriority) {
    auto e = std::make_shared<Entry>();
    e->isTouch = false;
    e->priority = fixedPriority == 0 ? 1 : fixedPriority;
    e->key = std::move(listener);
    return Add(e);
}

EventDispatcher::ListenerId EventDispatcher::AddKeyListener(KeyListener listener,
                                                            std::weak_ptr<const SceneEventTarget> node) {
    auto e = std::make_shared<Entry>();
    e->isTouch = false;
    e->sceneBound = true;
    e->node = std::move(node);
    e->key = std::move(listener);
    return Add(e);
}

// Sets the flag as well as erasing, because a running pass may still hold the entry and looks at
// the flag, not at this list.
bool EventDispatcher::RemoveListener(ListenerId id) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if ((*it)->id == id) {
            (*it)->removed = true;
            entries_.erase(it);
            return true;
        }
    }
    return false;
}

void EventDispatcher::SetPaused(ListenerId id, bool paused) {
    for (auto& e : entries_)
        if (e->id == id) e->paused = paused;
}

bool EventDispatcher::Has(ListenerId id) const {
    return std::any_of(entries_.begin(), entries_.end(), [id](const EntryPtr& e) { return e->id == id; });
}

// Marks the entries of expired nodes before erasing them, so a snapshot that still holds one skips
// it too.
void EventDispatcher::Prune() {
    for (auto& e : entries_)
        if (e->sceneBound && NodeGone(e->node)) e->removed = true;
    entries_.erase(
        std::remove_if(entries_.begin(), entries_.end(), [](const EntryPtr& e) { return e->removed; }),
        entries_.end());
}

std::size_t EventDispatcher::Count() {
    Prune();
    return entries_.size();
}

// The shared pointers keep an entry alive until the pass ends, even when a handler removes it.
// With fixed priorities 5, -1 and -3 and one shown node, the result is -3, -1, the node, 5.
std::vector<EventDispatcher::EntryPtr> EventDispatcher::Ordered(bool touch) {
    Prune();
    std::vector<EntryPtr> before, scene, after;
    std::vector<std::pair<std::vector<std::pair<double, double>>, EntryPtr>> keyed;
    for (auto& e : entries_) {
        if (e->isTouch != touch || e->paused) continue;
        if (!e->sceneBound) {
            (e->priority < 0 ? before : after).push_back(e);
            continue;
        }
        auto node = e->node.lock();
        if (!node || !node->IsShownInScene()) continue;
        // Keys compare level by level: against a parent at {(0,1), (0,-inf)}, a child at {(0,1),
        // (0,2), (0,-inf)} is larger and comes first, while a child with local z -1 comes after
        // its parent.
        keyed.emplace_back(node->DrawKey(), e);
    }
    // The sorts are stable, so listeners of equal priority keep the order they were added in.
    auto byPriority = [](const EntryPtr& a, const EntryPtr& b) { return a->priority < b->priority; };
    std::stable_sort(before.begin(), before.end(), byPriority);
    std::stable_sort(after.begin(), after.end(), byPriority);
    // Top-most first; listeners of one node keep the order they were added in.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<EntryPtr> out = std::move(before);
    for (auto& [key, e] : keyed) out.push_back(e);
    out.insert(out.end(), after.begin(), after.end());
    return out;
}

void EventDispatcher::DispatchTouch(TouchPhase phase, const TouchEvent& touch) {
    if (phase == TouchPhase::Began) {
        // Drops claims left over from an earlier touch with this id, which would otherwise receive
        // the new touch's events.
        claims_[touch.id].clear();
        for (auto& e : Ordered(true)) {
            if (e->removed) continue;  // removed by an earlier handler of this pass
            if (e->sceneBound) {
                // An earlier handler of this pass may have destroyed the node since the snapshot
                // was taken.
                auto node = e->node.lock();
                if (!node) continue;
            }
            if (!e->touch.onBegan) continue;
            if (e->touch.onBegan(touch)) {
                claims_[touch.id].push_back(e);
                // If A claims without swallowing, B claims and swallows, and C follows, then A and
                // B both get the later phases and C is never asked.
                if (e->touch.swallowTouches) break;
            }
        }
        return;
    }
    auto found = claims_.find(touch.id);
    if (found == claims_.end()) return;
    // Works on a copy, since a handler may dispatch another touch or restart this one and so
    // change the claims.
    std::vector<std::weak_ptr<Entry>> claimers = found->second;
    // An ended or cancelled touch loses its claims before the handlers run, so further events with
    // this id reach nobody until it begins again.
    if (phase != TouchPhase::Moved) claims_.erase(found);
    for (auto& weak : claimers) {
        auto e = weak.lock();
        // A paused claimer misses this event but keeps its claim, so it gets later moves once
        // resumed. The locked pointer keeps the entry alive if its handler removes it.
        if (!e || e->removed || e->paused) continue;
        if (e->sceneBound && NodeGone(e->node)) continue;
        const auto& handler = phase == TouchPhase::Moved   ? e->touch.onMoved
                              : phase == TouchPhase::Ended ? e->touch.onEnded
                                                           : e->touch.onCancelled;
        if (handler) handler(touch);
    }
}

// Keys have no claims: each listener in the snapshot that is still live gets the key, and none can
// stop it from reaching the next.
void EventDispatcher::DispatchKey(bool pressed, const KeyEvent& key) {
    for (auto& e : Ordered(false)) {
        if (e->removed) continue;
        if (e->sceneBound && NodeGone(e->node)) continue;
        const auto& handler = pressed ? e->key.onPressed : e->key.onReleased;
        if (handler) handler(key);
    }
}

}  // namespace Vesk
