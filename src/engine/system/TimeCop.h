#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Vesk {

// A hierarchical profiling timer: a list of {start, stop} samples in processor-clock seconds and
// named child timers, created by the first Start with their name. Development versions keep one
// for the whole run (GetTimeCop).
class TimeCop {
public:
    using Clock = std::function<double()>;

    // Processor time of this process in seconds.
    static double ProcessorClock();

    // Children share the clock; tests pass one they control.
    explicit TimeCop(Clock clock = &TimeCop::ProcessorClock);

    // Opens a new sample now.
    TimeCop& Start();
    // Starts the child `name`, creating it when missing; gives the child.
    TimeCop& Start(const std::string& name);

    // Closes the last sample when it is open, at `time` (default now).
    void Stop(std::optional<double> time = std::nullopt);
    // Stops the child `name` when it exists.
    void Stop(const std::string& name, std::optional<double> time = std::nullopt);

    // Mean duration in seconds of the closed samples; nothing when there is none.
    std::optional<double> GetTime() const;
    // The child's mean; nothing when the child does not exist or has no closed sample.
    std::optional<double> GetTime(const std::string& name) const;

    // Removes all samples; with `recursive`, those of every child too.
    void Reset(bool recursive = false);

    // The report: this timer's line, then its children in name order, four blanks deeper each.
    std::string GetResults(const std::string& name = "TimeCop") const;

    std::size_t SampleCount() const { return samples_.size(); }
    // The child `name`, or null.
    TimeCop* Child(const std::string& name);

private:
    struct Sample {
        double start = 0;
        std::optional<double> stop;
    };
    void AppendResults(std::string& out, const std::string& name, int depth,
                       std::optional<double> parentMean) const;

    Clock clock_;
    std::vector<Sample> samples_;
    std::map<std::string, std::unique_ptr<TimeCop>> children_;
};

// The frame loop's report: once the child "Update" of `root` holds `samples` samples, logs
// "Delta: " with the last frame's seconds, an empty line, the "Update" results and an empty line,
// then resets "Update" with its children. Returns true when it reported.
bool ReportUpdateTimer(TimeCop& root, double lastDeltaMs, std::size_t samples = 1000);

// The run's profiling timer: null unless the game made one (development versions only).
TimeCop* GetTimeCop();
void SetTimeCop(std::unique_ptr<TimeCop> timeCop);

}  // namespace Vesk
