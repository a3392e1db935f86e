#pragma once

#include <string>

#include "engine/core/Value.h"

namespace Vesk {

// The save data: one table of settings and progress kept in ":data.xml".
class DataTable {
public:
    // Reads the save table at `path` (path rule applies) and fills every missing key with its
    // default. Raises Vesk::Error when the file is missing ("File does not exist!"), unreadable,
    // has no `player` table (unless `repair` creates an empty one) or holds a non-table where
    // `player`, `player.hat`, `player.kitchen`, `player.tutorials` or `guids` belong.
    static TablePtr Create(const std::string& path, bool repair = false);
};

// The template a new player starts from.
inline constexpr const char* kSaveDataTemplate = "data/game/templates/data.xml";

// The start-up read: ":data.xml", then its backup, then a repair of it, then the template. A main
// file that fails is first kept as ":data.xml.damaged"; when the backup is what saved the day it
// is also copied over the main file, so the next write cannot push the last good data out of
// the backup. Once an attempt succeeds, one line per failed attempt says why it failed (missing,
// unreadable and the cause, or damaged and how). Raises Vesk::Error when all four fail.
TablePtr ReadSaveData();

// Writes the whole save table to ":data.xml" (the previous file becomes ":data.xml.bak"). While a
// SaveWriteHold lives the table is kept for the hold's one write instead, and true is answered.
// After a start-up that found data.xml or its backup present but unreadable, nothing is written
// (false, logged once): the player's progress may still be in them.
bool WriteSaveData(const TablePtr& data);

// Whether this run's writes of the save data are refused (see WriteSaveData).
bool SaveDataWritesRefused();

// How many writes of ":data.xml" this process has made (benchmarks count start-up's writes).
long long SaveDataWriteCount();

}  // namespace Vesk
