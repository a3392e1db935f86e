#pragma once

#include <memory>
#include <string>

#include "engine/core/Task.h"
#include "game/online/rooms/RoomClient.h"

namespace Vesk {

class RealTimeRooms;

// A quick online race on one track, straight from start-up (a development and test tool until the
// menus start online races): joins the room service named by FENNOK_ROOMS ("host:port", loopback
// by default) as the player FENNOK_PLAYER_NAME / FENNOK_PLAYER_ID, asks for a match on the
// track's variant and pushes the race, which waits for the room itself.
class OnlineQuickRace {
public:
    // This process's player on the room service named by FENNOK_ROOMS: the link, the name and id,
    // and the characters a peer may race with; `where` gets "host:port".
    static RoomClient::Def DesktopRoomDef(std::string& where);
    // The rooms of this process's player over the broker's network connection.
    static std::shared_ptr<RealTimeRooms> MakeRooms();
    // The track's room variant: its `google` identifier read in base 16; 0 when it has none or
    // it does not fit a room.
    static double VariantOf(const std::string& areaUid, const std::string& trackUid);
    // Asks for the match, waits until it is under way and pushes the race.
    static Task Run(std::string areaUid, std::string trackUid);
};

}  // namespace Vesk
