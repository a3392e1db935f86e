#include "engine/core/TaskTable.h"

#include <utility>

#include "engine/core/Error.h"

namespace Vesk {

namespace {
int& ResumeDepth() {
    static int depth = 0;
    return depth;
}

std::string MessageOf(const std::exception_ptr& e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return ex.what();
    } catch (...) {
        return "unknown error";
    }
}
}  // namespace

void TaskTable::Start(const std::string& name, Task task) {
    auto slot = std::make_shared<Slot>();
    slot->task = std::move(task);
    // The replaced slot may be the one running now; the resume pass still holds it.
    tasks_[name] = std::move(slot);
}

bool TaskTable::Remove(const std::string& name) { return tasks_.erase(name) != 0; }

bool TaskTable::IsLive(const std::string& name) const {
    auto it = tasks_.find(name);
    return it != tasks_.end() && !it->second->failed && !it->second->task.Done();
}

std::vector<std::string> TaskTable::Names() const {
    std::vector<std::string> names;
    names.reserve(tasks_.size());
    for (const auto& kv : tasks_) names.push_back(kv.first);
    return names;
}

void TaskTable::Clear() { tasks_.clear(); }

bool TaskTable::Resuming() { return ResumeDepth() > 0; }

void TaskTable::ResumeAll() {
    // A snapshot keeps every slot of this pass alive until its resume has returned.
    std::vector<std::pair<std::string, std::shared_ptr<Slot>>> pass(tasks_.begin(), tasks_.end());
    struct DepthGuard {
        DepthGuard() { ++ResumeDepth(); }
        ~DepthGuard() { --ResumeDepth(); }
    } guard;
    for (auto& [name, slot] : pass) {
        auto it = tasks_.find(name);
        if (it == tasks_.end() || it->second != slot) continue;  // removed or replaced earlier in the pass
        if (slot->failed || slot->task.Done()) continue;
        slot->task.Resume();
        if (auto error = slot->task.Error()) {
            slot->failed = true;
            std::string message = "(coroutine id: " + name + ") " + MessageOf(error);
            Vesk::Error framed(message);
            try {
                std::rethrow_exception(error);
            } catch (const Vesk::Error& original) {
                framed.reported = original.reported;
            } catch (...) {
            }
            throw framed;
        }
        if (slot->task.Done()) {
            // Ended by itself without removing its entry: take the entry away so waiters go on.
            auto again = tasks_.find(name);
            if (again != tasks_.end() && again->second == slot) tasks_.erase(again);
        }
    }
}

}  // namespace Vesk
