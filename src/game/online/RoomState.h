#pragma once

#include <string>

namespace Vesk {

// Where the service's real-time race is; exactly one holds at a time.
enum class RoomState { NotRace, CreatingRace, FailedCreatingRace, PreRace, InRace, PostRace, LeavingRace };

// "notRace", "creatingRace", ... as the room flags are named.
const char* RoomStateName(RoomState state);

}  // namespace Vesk
