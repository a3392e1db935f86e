#pragma once

#include <chrono>

namespace Vesk::platform {

// Gives each frame's duration. The desktop clock measures it; tests use a fixed step.
class FrameClock {
public:
    virtual ~FrameClock() = default;
    // Waits for the next frame when the clock paces frames, then returns the frame's duration (s).
    virtual double NextFrame() = 0;
    virtual void SetInterval(double seconds) = 0;
    // Forgets when the last frame was: the next one lasts one interval.
    virtual void Restart() {}
};

// Variable frame time at a target rate, measured with the monotonic clock.
class MonotonicFrameClock : public FrameClock {
public:
    explicit MonotonicFrameClock(double intervalSeconds = 1.0 / 40.0, bool pace = true);
    double NextFrame() override;
    void SetInterval(double seconds) override { interval_ = seconds; }
    void Restart() override { started_ = false; }

private:
    using Clock = std::chrono::steady_clock;
    double interval_;
    bool pace_;
    Clock::time_point last_;
    bool started_ = false;
};

// A fixed step per frame, never waits.
class FixedFrameClock : public FrameClock {
public:
    explicit FixedFrameClock(double stepSeconds) : step_(stepSeconds) {}
    double NextFrame() override { return step_; }
    void SetInterval(double) override {}

private:
    double step_;
};

// Milliseconds of the monotonic clock since the process started.
double MonotonicMs();

}  // namespace Vesk::platform
