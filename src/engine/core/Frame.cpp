/*
 * Keeps the process-wide frame time that timers read. SetDelta stores the last frame's duration
 * and, while time is scripted, adds it to the total from which WallSeconds is computed, so
 * SetScriptedTime has to come before the frames that should count.
 */
#include "engine/core/Frame.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace Vesk {

namespace {
double& DeltaMs() {
    static double delta = 0;
    return delta;
}
struct ScriptedClock {
    bool on = false;
    double passedMs = 0;
};

ScriptedClock& Scripted() {
    static ScriptedClock clock;
    return clock;
}

// Where scripted time starts: a fixed moment, so saved timestamps repeat as well.
constexpr double kScriptedEpochSeconds = 1800000000;
constexpr unsigned kScriptedSeed = 20261227;
}  // namespace

double Delta() {
    return DeltaMs();
}
void SetDelta(double ms) {
    DeltaMs() = ms;
    if (Scripted().on) Scripted().passedMs += ms;
}

double WallSeconds() {
    // With 2500 ms passed, this gives the start moment plus 2.
    if (Scripted().on) return kScriptedEpochSeconds + std::floor(Scripted().passedMs / 1000);
    return static_cast<double>(std::time(nullptr));
}

unsigned RunSeed() {
    if (Scripted().on) return kScriptedSeed;
    return static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
}

void SetScriptedTime(bool on) {
    Scripted().on = on;
    Scripted().passedMs = 0;
}

bool IsScriptedTime() {
    return Scripted().on;
}

Task WaitMs(double ms) {
    double passed = 0;
    while (passed < ms) {
        co_await Yield();
        // Added after the yield, so 40 ms at 16 ms a frame ends on the third resumption.
        passed += Delta();
    }
}

}  // namespace Vesk
