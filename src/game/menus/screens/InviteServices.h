#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/TaskTable.h"
#include "game/race/PlayerEntry.h"
#include "game/race/RaceLauncher.h"

namespace Vesk {

class RealTimeRooms;

// What the invitation screens ask of the world around them: the sign-in, the real-time rooms, the
// characters, the inbox badge and how a friend race is started. The game wires its own; tests
// hand in rooms over the in-process broker and record the race starts.
struct InviteServices {
    std::function<bool()> signedIn;
    // Starts a sign-in with the hub's update dialog; the hub's content task follows it.
    std::function<void(TaskTable&)> signIn;
    // The player's rooms, made on first use; null: no rooms can be made.
    std::function<std::shared_ptr<RealTimeRooms>()> rooms;
    // Whether an invitation waits in the inbox.
    std::function<bool()> newInvitations;
    // The shared character list that the handshake shuffles.
    std::function<std::vector<std::shared_ptr<const CharacterData>>()> characters;
    // Builds and starts the friend race on the selected track; null: the hub's own start.
    std::function<void(const std::string& gameType, const std::vector<PlayerEntry>& players,
                       std::shared_ptr<RealTimeRooms> rooms)>
        startRace;
    // Whether a picture exists under that texture name.
    std::function<bool(const std::string&)> pictureExists;
    // Where the screen's tasks run; null: the hub's task table. (A second screen on one hub, as
    // tests make them, needs a table of its own: the task names are fixed.)
    TaskTable* tasks = nullptr;

    // The game's own: the game-service layer, the broker named by FENNOK_ROOMS, the race behind
    // the hub's loading screen.
    static InviteServices FromGlobals();
    // The player's rooms over the broker named by FENNOK_ROOMS, with the desktop's friend picker;
    // FENNOK_INBOX=decline makes the inbox say no.
    static std::shared_ptr<RealTimeRooms> MakeDesktopRooms();
    // Builds the friend race on the selected track with these rooms and pushes it.
    static RaceLauncher FriendRaceLauncher(std::shared_ptr<RealTimeRooms> rooms);
};

}  // namespace Vesk
