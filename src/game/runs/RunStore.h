#pragma once

#include <string>
#include <vector>

#include "engine/core/Value.h"

namespace Vesk {

// Where the player's runs live: the run index and the run files, all in the save folder. Names
// are plain file names inside that folder. The game's store reads and writes ":savedruns.xml"
// and ":<name>" (writes go to a temporary file that is renamed, so a file is either whole or
// untouched); tests keep everything in memory.
class RunStore {
public:
    virtual ~RunStore() = default;
    // The whole index; null when there is none or it cannot be read.
    virtual TablePtr ReadIndex() = 0;
    // Writes the whole index; false when it could not be written.
    virtual bool WriteIndex(const TablePtr& index) = 0;
    // Writes a whole run file; false and the reason when it could not be written.
    virtual bool WriteRunFile(const std::string& name, const std::string& bytes, std::string& error) = 0;
    // Reads a whole run file; false when it is missing or cannot be read.
    virtual bool ReadRunFile(const std::string& name, std::string& bytes) = 0;
    // Deletes a run file; false when there was none.
    virtual bool DeleteRunFile(const std::string& name) = 0;
    // The run index of the earlier format (":recordedPlayerRuns.xml"); null when there is none.
    virtual TablePtr ReadOldIndex() { return nullptr; }
    // Deletes that old index; false when there was none.
    virtual bool DeleteOldIndex() { return false; }
    // Whether a file of this name is there, listed or not (a new run never takes such a name).
    virtual bool RunFileExists(const std::string& name) {
        std::string bytes;
        return ReadRunFile(name, bytes);
    }
    // The names of every run file there ("savedruns_" ... ".run"), listed in the index or not.
    virtual std::vector<std::string> ListRunFiles() { return {}; }
    // Whether an index is there that could not be read, neither it nor its backup.
    virtual bool IndexUnreadable() { return false; }
    // How a run file is named in log lines.
    virtual std::string Describe(const std::string& name) const { return ":" + name; }
};

}  // namespace Vesk
