// The desktop room service: a broker over ENet that forms quick and friend rooms for game
// processes and carries their messages. Bound to loopback unless told otherwise.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/online/rooms/EnetRoomLink.h"
#include "game/online/rooms/EnetRoomServer.h"
#include "platform/Log.h"

namespace {
// Runs a Vesk::EnetRoomServer in a single-threaded polling loop until a signal or a time limit
// ends it. main checks the options into a RoomBroker::Def, a host and a port, installs the signal
// handlers, opens the server and then polls it. The handlers and the loop share only the stop
// flag. The exit status is 2 for a bad command line, 1 when the server cannot listen and 0 after a
// normal stop.
volatile std::sig_atomic_t stop = 0;
// Only sets the flag, since little else is allowed inside a signal handler; the loop in main sees
// it after the current Poll returns.
void OnSignal(int) {
    stop = 1;
}

void Usage(std::FILE* to) {
    std::fprintf(to,
                 "usage: fennok-rooms [--bind HOST] [--port N] [--fill-wait MS] [--drop-unreliable SHARE]\n"
                 "                    [--seconds N] [--help]\n"
                 "  --bind HOST             the address to listen on (default 127.0.0.1)\n"
                 "  --port N                the port (default %u)\n"
                 "  --fill-wait MS          how long a room with its fewest players waits for more (3000)\n"
                 "  --drop-unreliable SHARE drop this share (0 to 1) of the run frames it relays\n"
                 "  --seconds N             stop after N seconds (default: on a signal)\n"
                 "  --help                  this text\n",
                 static_cast<unsigned>(Vesk::EnetRoomLink::DEFAULT_PORT));
}

// Accepts text only if all of it is a number: "1500ms" stops at the m and is refused. A null
// pointer, meaning the option came last, is refused as well, so callers need no separate check.
bool Number(const char* text, double& out) {
    if (!text) return false;
    char* end = nullptr;
    out = std::strtod(text, &end);
    return end != text && *end == '\0';
}
}  // namespace

int main(int argc, char** argv) {
    std::string bind = "127.0.0.1";
    double port = Vesk::EnetRoomLink::DEFAULT_PORT;
    // Negative means no time limit; --seconds takes only values above 0, so it cannot produce this
    // by accident.
    double seconds = -1;
    Vesk::RoomBroker::Def def;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        double n = 0;
        if (arg == "--help" || arg == "-h") {
            Usage(stdout);
            return 0;
        } else if (arg == "--bind" && value) {
            bind = value;
        } else if (arg == "--port" && Number(value, n) && n >= 1 && n <= 65535 && n == static_cast<int>(n)) {
            // The range test runs before the cast to int in the condition, so the cast stays in
            // range; it refuses fractions such as 80.5.
            port = n;
        } else if (arg == "--fill-wait" && Number(value, n) && n >= 0 && n <= 600000) {
            def.fillWaitMs = n;
        } else if (arg == "--drop-unreliable" && Number(value, n) && n >= 0 && n <= 1) {
            def.dropUnreliable = n;
        } else if (arg == "--seconds" && Number(value, n) && n > 0) {
            seconds = n;
        } else {
            std::fprintf(stderr, "fennok-rooms: bad or unknown option: %s\n", arg.c_str());
            Usage(stderr);
            return 2;
        }
        // Every branch that gets here has used a value, so this skips it. A new option without a
        // value must not reach this line.
        ++i;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    Vesk::EnetRoomServer server(bind, static_cast<std::uint16_t>(port), def);
    if (!server.IsListening()) return 1;
    Vesk::Log("ROOMS: listening on " + bind + ":" + std::to_string(static_cast<int>(port)));
    std::fflush(stdout);
    const auto started = std::chrono::steady_clock::now();
    auto elapsed = [&started] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    };
    // The limit is checked between polls, so a run can last slightly longer than asked.
    while (!stop && (seconds < 0 || elapsed() < seconds)) {
        server.Poll(5);
        std::fflush(stdout);
    }
    // The counters live in the server's broker, so they are read while the server still exists.
    Vesk::Log("ROOMS: stopped; " + std::to_string(server.Broker().DroppedFrames()) + " frames dropped, " +
              std::to_string(server.Broker().RefusedCount()) + " messages refused");
    return 0;
}
