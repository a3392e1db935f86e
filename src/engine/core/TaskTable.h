#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Task.h"

namespace Vesk {

// Named tasks resumed once per frame by the table's owner.
//
// Starting a task under a name in use replaces it. A task ends by removing its own entry (an entry
// whose task has ended by itself is removed too). Entries may be removed while the table is being
// resumed, the running one included: its coroutine frame is destroyed only after its resume returns.
// Waiting code polls `Has`.
class TaskTable {
public:
    TaskTable() = default;
    TaskTable(const TaskTable&) = delete;
    TaskTable& operator=(const TaskTable&) = delete;

    // Keeps the task under the name, replacing (and ending) one already there.
    void Start(const std::string& name, Task task);
    // Removes the entry; true when there was one.
    bool Remove(const std::string& name);
    bool Has(const std::string& name) const { return tasks_.count(name) != 0; }
    // Whether the entry exists and its task has not ended.
    bool IsLive(const std::string& name) const;
    std::size_t Size() const { return tasks_.size(); }
    std::vector<std::string> Names() const;
    void Clear();

    // Resumes every live task once. A task that fails ends (its entry stays, skipped from then on)
    // and its error is raised as "(coroutine id: <name>) <message>" after it.
    // Tasks started during the pass are first resumed in the next pass.
    void ResumeAll();

    // Whether some table is in ResumeAll right now (nested tables included).
    static bool Resuming();

private:
    struct Slot {
        Task task;
        bool failed = false;
    };
    std::map<std::string, std::shared_ptr<Slot>> tasks_;
};

}  // namespace Vesk
