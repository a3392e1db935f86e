#pragma once

#include <functional>
#include <string>
#include <vector>

#include "game/race/PlayerEntry.h"

namespace Vesk {

// How the start task hands over to the race. The race's own code fills it.
struct RaceLauncher {
    // Whether a race state is loaded under "PlayState".
    std::function<bool()> isRaceLoaded;
    // Constructs and loads the race state; a failure raises.
    std::function<void(const std::string& gameType, const std::vector<PlayerEntry>& players)> constructRace;
    std::function<void()> pushRace;
    // Pops the running race state and deletes it (restart and rematch).
    std::function<void()> dropRunningRace;
    // The race could not be built: the player is back where the race was asked for.
    std::function<void(const std::string& error)> onFailed;
};

}  // namespace Vesk
