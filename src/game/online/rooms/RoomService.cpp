/*
 * Turns a room state into a fixed camel-case name. The switch has no default, so a value outside
 * its cases ends at "?"; the results are literals that no caller frees.
 */
#include "game/online/rooms/RoomService.h"

namespace Vesk {

const char* RoomService::StateName(RoomState state) {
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
    return "?";
}

}  // namespace Vesk
