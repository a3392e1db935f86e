#pragma once

#include <string>

#include "engine/core/TaskTable.h"
#include "game/race/RaceLauncher.h"

namespace Vesk {

class LoadingScreen;

// How the menus start a single race: behind the pre-race loading screen, on the selected track
// (`global.selectedTrack`; the loading screen draws one when none is selected), and back to the
// state that asked when the race ends.
class MenuRace {
public:
    // Builds the race on the selected track and registers it under "PlayState"; raises when the
    // track cannot be built.
    static void ConstructSelectedRace();
    static RaceLauncher Launcher();
    // Shows the postcard and stores the start task under "startPlayState" in `tasks`; false (with
    // a logged line) when there is no postcard or the start is refused.
    static bool Start(LoadingScreen* screen, TaskTable& tasks, const std::string& gameType);
    static constexpr const char* kStartTask = "startPlayState";
    // Whether the last race was left for a rematch (asked once: the answer is cleared).
    static bool TakeRematch();
    // Selects the next open track after the selected one (the race's "next"); false when none
    // follows.
    static bool SelectNextTrack();
};

}  // namespace Vesk
