#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/runs/RunStore.h"

namespace Vesk::testing {

// The save folder in memory. It can fail every change from a chosen one on (a full disk) or stop
// dead at one (the game killed there): from then on nothing it holds changes.
class MemoryRunStore : public RunStore {
public:
    struct Killed : std::runtime_error {
        Killed() : std::runtime_error("store killed") {}
    };

    std::map<std::string, std::string> files;
    TablePtr index;                // as on disk; null: no index file
    std::vector<std::string> ops;  // every change, in order
    int changes = 0;               // changes attempted so far
    int failFrom = 0;              // 0: never; n: the n-th change and every later one fail
    int killAt = 0;                // 0: never; n: the n-th change throws and nothing changes again
    bool failIndexOnly = false;    // with failFrom: only index writes fail

    TablePtr oldIndex;  // the index of the earlier format

    TablePtr ReadOldIndex() override { return oldIndex ? oldIndex->DeepCopy() : nullptr; }
    bool DeleteOldIndex() override {
        if (!Change("delete old index", false)) return false;
        bool had = oldIndex != nullptr;
        oldIndex = nullptr;
        return had;
    }

    TablePtr ReadIndex() override { return index ? index->DeepCopy() : nullptr; }

    bool WriteIndex(const TablePtr& table) override {
        if (!Change("index", true)) return false;
        index = table->DeepCopy();
        return true;
    }

    bool WriteRunFile(const std::string& name, const std::string& bytes, std::string& error) override {
        if (!Change("write " + name, false)) {
            error = "disk full";
            return false;
        }
        files[name] = bytes;
        return true;
    }

    bool ReadRunFile(const std::string& name, std::string& bytes) override {
        auto it = files.find(name);
        if (it == files.end()) return false;
        bytes = it->second;
        return true;
    }

    bool DeleteRunFile(const std::string& name) override {
        if (!Change("delete " + name, false)) return false;
        return files.erase(name) != 0;
    }

private:
    bool Change(const std::string& op, bool isIndex) {
        if (dead_) throw Killed();
        ++changes;
        if (killAt != 0 && changes >= killAt) {
            dead_ = true;
            throw Killed();
        }
        if (failFrom != 0 && changes >= failFrom && (!failIndexOnly || isIndex)) return false;
        ops.push_back(op);
        return true;
    }
    bool dead_ = false;
};

}  // namespace Vesk::testing
