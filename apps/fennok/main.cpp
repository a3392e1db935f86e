// The desktop game: a window, sound and the frame loop until the game ends itself or the window
// is closed.
#include <cstdio>
#include <exception>
#include <string>

#include "game/Host.h"

int main(int argc, char** argv) {
    Vesk::HostOptions options;
    // Development aids: stop after N frames, keep a picture of the last one, play a script of
    // keys, taps and pictures ("<frame> space", "<frame> touch X Y", "<frame> shot FILE"), a fixed
    // frame time in seconds, and races flown by the autopilot (skill 0 to 1).
    try {
        for (int i = 1; i + 1 < argc; ++i) {
            std::string arg = argv[i];
            if (arg == "--frames") options.frames = std::stoll(argv[++i]);
            else if (arg == "--screenshot") options.screenshot = argv[++i];
            else if (arg == "--keys") options.keysFile = argv[++i];
            else if (arg == "--delta") options.fixedDelta = std::stod(argv[++i]);
            else if (arg == "--autopilot") options.autopilot = std::stod(argv[++i]);
        }
    } catch (const std::exception&) {
        std::fprintf(stderr,
                     "usage: fennok [--frames N] [--screenshot FILE.png] [--keys FILE] [--delta SECONDS] "
                     "[--autopilot SKILL]\n");
        return 2;
    }
    if (!(options.fixedDelta >= 0 && options.fixedDelta < 10)) options.fixedDelta = 0;
    return Vesk::RunHost(options);
}
