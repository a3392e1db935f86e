#include "game/save/SaveWriteHold.h"

#include "game/save/DataTable.h"
#include "platform/Log.h"

namespace Vesk {

namespace {
int holds = 0;
TablePtr held;  // the last table a write was asked for while held
}  // namespace

SaveWriteHold::SaveWriteHold() {
    ++holds;
}

SaveWriteHold::~SaveWriteHold() {
    if (--holds > 0) return;
    TablePtr data = std::move(held);
    held.reset();
    if (data && !WriteSaveData(data)) Log("Save data: the held write to data.xml failed");
}

bool SaveWriteHold::Active() {
    return holds > 0;
}

bool SaveWriteHold::Keep(const TablePtr& data) {
    if (holds == 0 || !data) return false;
    held = data;
    return true;
}

}  // namespace Vesk
