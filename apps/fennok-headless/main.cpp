// The game loop without a window: the real start-up and frames with the null renderer and a fixed
// frame time. Tests and benchmarks drive the game through it.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/Host.h"

namespace {
// Turns the command line into a Vesk::HostOptions and hands it to Vesk::RunHost, whose result
// becomes the exit status. main sets the windowless, offline defaults first, and the options then
// overwrite them; no option turns headless or offline off again. A malformed or unknown argument
// prints the usage to stderr and returns 2 before the game starts, while --help prints it to
// stdout and returns 0.
void Usage(std::FILE* to = stderr) {
    std::fprintf(to,
                 "usage: fennok-headless [--frames N] [--keys FILE] [--delta SECONDS] [--race AREA/TRACK]\n"
                 "                       [--autopilot SKILL] [--help]\n"
                 "  --frames N         run N frames and exit (default 60)\n"
                 "  --keys FILE        timed key presses, \"<frame> <key>\" per line\n"
                 "  --delta SECONDS    fixed frame time (default 0.025)\n"
                 "  --race AREA/TRACK  development: start a single race on that track instead of the title\n"
                 "  --autopilot SKILL  races are flown by the autopilot (skill 0 to 1)\n"
                 "  --help             this text\n");
}
}  // namespace

int main(int argc, char** argv) {
    Vesk::HostOptions options;
    options.headless = true;
    options.offline = true;
    // With 60 frames of 0.025 seconds, a run without options covers 1.5 seconds of game time.
    options.fixedDelta = 0.025;
    options.frames = 60;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Steps i onto the option's value, so the loop's own ++i then moves past it. At the end of
        // the arguments it leaves i alone and returns nullptr, which each caller must test before
        // reading *end.
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--frames") {
            const char* v = next();
            char* end = nullptr;
            long long n = v ? std::strtoll(v, &end, 10) : -1;
            if (!v || *end || n < 0) {
                Usage();
                return 2;
            }
            options.frames = n;
        } else if (arg == "--keys") {
            const char* v = next();
            if (!v) {
                Usage();
                return 2;
            }
            options.keysFile = v;
        } else if (arg == "--delta") {
            const char* v = next();
            char* end = nullptr;
            double d = v ? std::strtod(v, &end) : 0;
            // The range is negated as a whole so that NaN, which fails both comparisons, is
            // refused too.
            if (!v || *end || !(d > 0 && d < 10)) {
                Usage();
                return 2;
            }
            options.fixedDelta = d;
        } else if (arg == "--race") {
            const char* v = next();
            if (!v || std::string(v).find('/') == std::string::npos) {
                Usage();
                return 2;
            }
            options.race = v;
        } else if (arg == "--autopilot") {
            const char* v = next();
            char* end = nullptr;
            double skill = v ? std::strtod(v, &end) : -1;
            // Text without a number parses as 0, which is a valid skill, so end == v is what
            // refuses an empty value.
            if (!v || end == v || *end || !(skill >= 0 && skill <= 1)) {
                Usage();
                return 2;
            }
            options.autopilot = skill;
        } else if (arg == "--help" || arg == "-h") {
            Usage(stdout);
            return 0;
        } else {
            Usage();
            return 2;
        }
    }
    return Vesk::RunHost(options);
}
