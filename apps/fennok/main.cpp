// The desktop game: a window, sound and the frame loop until the game ends itself or the window
// is closed.
#include <string>

#include "game/Host.h"

int main(int argc, char** argv) {
    Vesk::HostOptions options;
    for (int i = 1; i + 1 < argc; ++i) {
        // Development aids: stop after N frames, keep a picture of the last one, play a script of
        // keys, taps and pictures ("<frame> space", "<frame> touch X Y", "<frame> shot FILE"),
        // and a fixed frame time in seconds.
        std::string arg = argv[i];
        if (arg == "--frames") options.frames = std::stoll(argv[++i]);
        else if (arg == "--screenshot") options.screenshot = argv[++i];
        else if (arg == "--keys") options.keysFile = argv[++i];
        else if (arg == "--delta") options.fixedDelta = std::stod(argv[++i]);
    }
    return Vesk::RunHost(options);
}
