#pragma once

#include "engine/core/Value.h"

namespace Vesk {

// While one of these lives, WriteSaveData only keeps the table it was given; when the last hold
// ends, that table is written once. Start-up sets the version, the sound setting and the repairs
// one after the other, each asking for a write; one synced write serves them all.
class SaveWriteHold {
public:
    SaveWriteHold();
    // Writes the held table (the whole save data, the previous file kept as ".bak") if a write
    // was asked for; a failed write is logged.
    ~SaveWriteHold();
    SaveWriteHold(const SaveWriteHold&) = delete;
    SaveWriteHold& operator=(const SaveWriteHold&) = delete;

    // True while any hold lives.
    static bool Active();
    // While a hold lives: keeps `data` for its write and answers true. Otherwise (or for a null
    // table, which WriteSaveData refuses itself) false.
    static bool Keep(const TablePtr& data);
};

}  // namespace Vesk
