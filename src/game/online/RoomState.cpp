/*
 * Gives each room state a fixed text; the results are string literals, so callers may keep the
 * pointer.
 */
#include "game/online/RoomState.h"

namespace Vesk {

const char* RoomStateName(RoomState state) {
    switch (state) {
        case RoomState::NotRace:
            return "notRace";
        case RoomState::CreatingRace:
            return "creatingRace";
        case RoomState::FailedCreatingRace:
            return "failedCreatingRace";
        case RoomState::PreRace:
            return "preRace";
        case RoomState::InRace:
            return "inRace";
        case RoomState::PostRace:
            return "postRace";
        case RoomState::LeavingRace:
            return "leavingRace";
    }
    // Reached only by a value that is none of the enumerators, such as a cast integer.
    return "notRace";
}

}  // namespace Vesk
