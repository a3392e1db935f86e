#include "game/tracks/ChunkStreamer.h"

#include <deque>
#include <optional>

#include "engine/core/Error.h"
#include "engine/core/Task.h"

namespace Vesk {

namespace {

struct Change {
    bool visible = true;
    // Weak: a track torn down with changes still queued keeps none of its nodes alive.
    std::vector<std::weak_ptr<Node>> nodes;
};

struct StreamState {
    std::deque<Change> queue;
    std::size_t current = 0;  // index of the change being switched
    std::optional<Task> task;
    std::size_t switched = 0;
};

StreamState& State() {
    static StreamState state;
    return state;
}

Task StreamChunks() {
    StreamState& s = State();
    while (s.current < s.queue.size()) {
        // A copy: later changes may be queued while this one is switched.
        Change change = s.queue[s.current];
        int count = 0;
        for (const auto& weak : change.nodes) {
            if (NodePtr node = weak.lock()) {
                node->SetVisible(change.visible);
                node->SetBodyEnable(change.visible);
            }
            ++s.switched;
            if (++count % ChunkStreamer::kNodesPerAdvance == 0) co_await Yield();
        }
        co_await Yield();
        ++s.current;
    }
    s.queue.clear();
    s.current = 0;
}

}  // namespace

void ChunkStreamer::Reset() {
    StreamState& s = State();
    s.task.reset();
    s.queue.clear();
    s.current = 0;
}

void ChunkStreamer::Enqueue(bool visible, const std::vector<NodePtr>& nodes) {
    StreamState& s = State();
    Change change;
    change.visible = visible;
    change.nodes.assign(nodes.begin(), nodes.end());
    s.queue.push_back(std::move(change));
    if (!s.task) s.task.emplace(StreamChunks());
}

void ChunkStreamer::Advance() {
    StreamState& s = State();
    if (!s.task) return;
    if (!s.task->Done()) s.task->Resume();
    if (std::exception_ptr error = s.task->Error()) {
        Reset();
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            throw Error(std::string("(chunkCoroutine) ") + e.what());
        } catch (...) {
            throw Error("(chunkCoroutine) unknown error");
        }
    }
    if (s.task->Done()) {
        s.task.reset();
        // A finished task has emptied the queue; nothing is left half-done.
        s.queue.clear();
        s.current = 0;
    }
}

bool ChunkStreamer::HasTask() {
    return State().task.has_value();
}

std::size_t ChunkStreamer::PendingChanges() {
    const StreamState& s = State();
    return s.queue.size() - s.current;
}

std::size_t ChunkStreamer::SwitchedNodes() {
    return State().switched;
}

}  // namespace Vesk
