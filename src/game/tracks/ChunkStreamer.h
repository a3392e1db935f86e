#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "game/ui/Node.h"

namespace Vesk {

// The one streaming task every depth layer shares. Layers queue visibility changes of their
// chunks; each advance switches at most three nodes (their visibility and bodies), so showing
// a chunk is spread over several updates and never stalls one. The task belongs to no task
// table: only the layers advance it, so it rests whenever tracks are not updated.
class ChunkStreamer {
public:
    static constexpr int kNodesPerAdvance = 3;

    // Drops the task and every queued change (a new track must not receive an old one's).
    static void Reset();
    // Queues a change; starts the task when there is none.
    static void Enqueue(bool visible, const std::vector<NodePtr>& nodes);
    // Resumes the task once; an ended task is dropped. An error inside it is raised again as
    // "(chunkCoroutine) <message>".
    static void Advance();
    static bool HasTask();
    // Changes queued and not yet finished.
    static std::size_t PendingChanges();
    // Nodes switched since the program started (for measuring).
    static std::size_t SwitchedNodes();
};

}  // namespace Vesk
