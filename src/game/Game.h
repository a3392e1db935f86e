#pragma once

#include <functional>
#include <string>

namespace Vesk::Game {

// Options of a run that the program gives before `Load`.
struct RunOptions {
    bool headless = false;  // no window: the view assumes a 1024x768 display
    bool offline = false;   // no network time (headless runs and tests)
    // Seconds per frame of a fixed frame clock (0: measured): the start-up's 3-second wait then
    // counts frames, so scripted runs see the same frames whatever the machine's speed.
    double fixedFrameSeconds = 0;
    std::string race;  // development: "AREA/TRACK" starts that single race instead of the title
    bool onlineQuick = false;  // the race is a quick online race through the room service
    int windowWidth = 0, windowHeight = 0;  // the window's size (0: the default)
    // Called by `Load` as soon as the view (and with it the window) exists: the host makes its
    // renderer and fills the scene services there, before any state builds its screen.
    std::function<void()> onViewReady;
};

// The start-up script: seeds the random generator, creates the global task table and installs the
// engine services every screen needs.
void StartUp(const RunOptions& options);
// The game's entry: reads the save data, creates every global object in a fixed order, pushes the
// start-up state and schedules `Update` on every frame. Runs under the traceback boundary.
void Load();
// One frame: the console, the global tasks, then the game-state stack.
void Update();
// Host life cycle.
void ApplicationEnteredBackground();
void ApplicationEnteredForeground();
// Ends the run: the globals go and the director forgets its schedule.
void ShutDown();

}  // namespace Vesk::Game
