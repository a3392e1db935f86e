// The desktop game: a window, sound and the frame loop until the game ends itself or the window
// is closed.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "game/Host.h"
#include "platform/Log.h"

namespace {
// Fills a Vesk::HostOptions from the command line, lets Vesk::RunHost play the whole game, and
// logs the peak memory afterwards. Options that are not given keep the defaults of HostOptions.
// Each option is tested together with its value, so a missing, malformed or out-of-range value
// falls through to the same error as an unknown option and returns 2 before the game starts.
void Usage(std::FILE* to) {
    std::fprintf(
        to,
        "usage: fennok [--frames N] [--screenshot FILE.png] [--keys FILE] [--delta SECONDS]\n"
        "              [--autopilot SKILL] [--race AREA/TRACK] [--log-frames]\n"
        "              [--online-quick AREA/TRACK] [--frames-after-go N]\n"
        "              [--window WIDTHxHEIGHT] [--help]\n"
        "  --frames N           stop after N frames\n"
        "  --frames-after-go N  test tool: stop N frames after a race's start signal\n"
        "  --screenshot FILE    keep a picture of the last frame (PNG)\n"
        "  --keys FILE          a script of \"<frame> <key>\", \"<frame> touch X Y\", \"<frame> shot FILE\"\n"
        "  --delta SECONDS      a fixed frame time instead of the measured one\n"
        "  --autopilot SKILL    races are flown by the autopilot (skill 0 to 1)\n"
        "  --race AREA/TRACK    development: start a single race on that track instead of the title\n"
        "  --window WxH         open the window at that size (e.g. 1280x720)\n"
        "  --log-frames         start every log line with the frame it was written in\n"
        "  --online-quick AREA/TRACK  test tool: a quick online race on that track through the room\n"
        "                       service (FENNOK_ROOMS=host:port, FENNOK_PLAYER_NAME, FENNOK_PLAYER_ID)\n"
        "  --help               this text\n");
}

// The most resident memory the process ever held, in KiB: the kernel's high-water mark, or what
// getrusage says where /proc is not there.
long long PeakResidentKiB() {
    // Where /proc is missing the stream fails to open, the loop reads nothing and getrusage takes
    // over. In a line such as "VmHWM:   123456 kB" the number starts after the 6 characters of the
    // label; atoll skips the blanks and stops at the unit, giving 123456.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atoll(line.c_str() + 6);
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) == 0) return usage.ru_maxrss;
    // Tells main that neither source answered, and the memory line is then left out.
    return -1;
}

// The whole text must be a number. strtod also reads "nan", but the range tests in main refuse it,
// since every comparison with NaN is false.
bool Number(const char* text, double& out) {
    if (!text) return false;
    char* end = nullptr;
    out = std::strtod(text, &end);
    return end != text && *end == '\0';
}
}  // namespace

int main(int argc, char** argv) {
    Vesk::HostOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        double n = 0;
        if (arg == "--help" || arg == "-h") {
            Usage(stdout);
            return 0;
        } else if (arg == "--log-frames") {
            options.logFrames = true;
            // Skips the ++i at the end of the loop, which is for options with a value. Without it,
            // "--log-frames --frames 10" would jump over --frames and then refuse 10 as an unknown
            // option.
            continue;
        } else if (arg == "--frames" && Number(value, n) && n >= 0) {
            // A fraction is cut off, so 10.7 runs 10 frames.
            options.frames = static_cast<long long>(n);
        } else if (arg == "--frames-after-go" && Number(value, n) && n >= 0) {
            options.framesAfterGo = static_cast<long long>(n);
        } else if (arg == "--screenshot" && value) {
            options.screenshot = value;
        } else if (arg == "--keys" && value) {
            options.keysFile = value;
        } else if (arg == "--delta" && Number(value, n) && n >= 0 && n < 10) {
            options.fixedDelta = n;
        } else if (arg == "--autopilot" && Number(value, n) && n >= 0 && n <= 1) {
            options.autopilot = n;
        } else if (arg == "--window" && value &&
                   Vesk::ParseWindowSize(value, options.windowWidth, options.windowHeight)) {
        } else if (arg == "--race" && value && std::string(value).find('/') != std::string::npos) {
            options.race = value;
        } else if (arg == "--online-quick" && value && std::string(value).find('/') != std::string::npos) {
            options.race = value;
            // The track goes into the same field that --race uses; only this flag tells the two
            // apart.
            options.onlineQuick = true;
        } else {
            std::fprintf(stderr, "fennok: bad or unknown option: %s\n", arg.c_str());
            Usage(stderr);
            return 2;
        }
        ++i;
    }
    // The status is kept so that the memory line can be logged after the game has ended without
    // changing the exit code. Its KiB are rounded up to whole MiB: 1025 KiB gives (1025 + 1023) /
    // 1024 = 2.
    const int status = Vesk::RunHost(options);
    // Long window runs are watched for what the GL driver queues up; the figure ends every run.
    if (const long long peak = PeakResidentKiB(); peak >= 0)
        Vesk::Log("Peak memory: " + std::to_string((peak + 1023) / 1024) + " MiB");
    return status;
}
