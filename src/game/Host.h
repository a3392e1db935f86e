#pragma once

#include <string>

namespace Vesk {

// How a program runs the game.
struct HostOptions {
    bool headless = false;  // null renderer, no window, fixed frame time
    double fixedDelta = 0;  // seconds per frame; 0: measured with the monotonic clock
    long long frames = -1;  // stop after this many frames (-1: until the game ends)
    // Stop this many frames after a race on top has given its start signal (-1: never). Runs of
    // several processes that meet in wall-clock time leave a race at a known point this way.
    long long framesAfterGo = -1;
    std::string keysFile;      // timed key presses: "<frame> <key>" per line
    bool offline = false;      // no network time
    std::string screenshot;    // save the last frame here (PNG) when the renderer can read it back
    std::string race;          // "AREA/TRACK": a single race on that track straight from start-up
    double autopilot = -1;     // 0..1: races are flown by the autopilot with this skill
    bool logFrames = false;    // every log line starts with "[frame N] " (comparing scripted runs)
    bool onlineQuick = false;  // `race` is a quick online race through the room service
    int windowWidth = 0, windowHeight = 0;  // the window's size (0: the development default)
};

// Where the screens' layout (the visible area they were built for, in design pixels) lands on a
// target of the given size: scaled uniformly to fit whole and centred, so a window reshaped after
// the screens were built still shows every one of them entire.
struct LayoutFit {
    double scale = 1, offsetX = 0, offsetY = 0;
};
LayoutFit FitLayout(double layoutWidth, double layoutHeight, double targetWidth, double targetHeight);
// Parses "WIDTHxHEIGHT" (each 1 to 8192); false for anything else.
bool ParseWindowSize(const std::string& text, int& width, int& height);

// Starts the game, runs frames until it ends or the frame limit is reached, and shuts it down.
// Returns the process exit status.
int RunHost(const HostOptions& options);

}  // namespace Vesk
