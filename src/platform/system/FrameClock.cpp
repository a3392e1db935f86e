/*
 * Measures how long each frame lasted and, when pacing, sleeps until the interval has passed. The
 * first call after a start or restart has nothing to measure from, so it answers the interval.
 */
#include "platform/system/FrameClock.h"

#include <thread>

namespace Vesk::platform {

MonotonicFrameClock::MonotonicFrameClock(double intervalSeconds, bool pace)
    : interval_(intervalSeconds), pace_(pace) {}

double MonotonicFrameClock::NextFrame() {
    auto now = Clock::now();
    if (!started_) {
        started_ = true;
        last_ = now;
        return interval_;
    }
    if (pace_) {
        auto target = last_ + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(interval_));
        if (now < target) {
            // The sleep can end late, so the clock is read again.
            std::this_thread::sleep_until(target);
            now = Clock::now();
        }
    }
    double delta = std::chrono::duration<double>(now - last_).count();
    // Stored before the cap, so the rest of a 2 s stall is dropped, not carried over.
    last_ = now;
    // A stall (debugger, window drag) must not turn into one giant step.
    if (delta > 0.25) delta = 0.25;
    return delta;
}

double MonotonicMs() {
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace Vesk::platform
