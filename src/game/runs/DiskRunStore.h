#pragma once

#include <string>

#include "game/runs/RunStore.h"

namespace Vesk {

// The player's runs in the save folder: the index ":savedruns.xml" (XML table format, root
// "tracks", previous content kept as a backup, which is read when the index itself cannot be) and the run
// files ":<name>", each written whole to a temporary file and renamed. Only plain names inside the save
// folder are read, written or deleted; anything else is refused with a log line.
class DiskRunStore : public RunStore {
public:
    static constexpr const char* INDEX_PATH = ":savedruns.xml";
    static constexpr const char* INDEX_ROOT = "tracks";
    static constexpr const char* OLD_INDEX_PATH = ":recordedPlayerRuns.xml";

    TablePtr ReadIndex() override;
    bool WriteIndex(const TablePtr& index) override;
    bool WriteRunFile(const std::string& name, const std::string& bytes, std::string& error) override;
    bool ReadRunFile(const std::string& name, std::string& bytes) override;
    bool DeleteRunFile(const std::string& name) override;
    TablePtr ReadOldIndex() override;
    bool DeleteOldIndex() override;
    std::string Describe(const std::string& name) const override;
    bool RunFileExists(const std::string& name) override;
    std::vector<std::string> ListRunFiles() override;
    bool IndexUnreadable() override { return indexUnreadable_; }

private:
    bool indexUnreadable_ = false;
    static TablePtr ReadTableFile(const char* path);
    static bool Refuse(const std::string& what, const std::string& name);
};

}  // namespace Vesk
