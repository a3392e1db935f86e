/*
 * Measures durations as start and stop samples in a tree of named timers and prints their means as
 * an indented report. Start() and Stop() pairs fill the samples, GetTime() averages the closed
 * ones, and GetResults() walks the tree through AppendResults(). ReportUpdateTimer() logs that
 * report for the "Update" child and empties its samples for the next round.
 */
#include "engine/system/TimeCop.h"

#include <cstdio>
#include <ctime>

#include "engine/core/Value.h"
#include "platform/Log.h"

namespace Vesk {

double TimeCop::ProcessorClock() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

TimeCop::TimeCop(Clock clock) : clock_(clock ? std::move(clock) : Clock(&TimeCop::ProcessorClock)) {}

TimeCop& TimeCop::Start() {
    samples_.push_back({clock_(), std::nullopt});
    return *this;
}

TimeCop& TimeCop::Start(const std::string& name) {
    // The lookup inserts a null entry for a new name, which the next step fills with a timer on
    // the same clock.
    auto& child = children_[name];
    if (!child) child = std::make_unique<TimeCop>(clock_);
    return child->Start();
}

void TimeCop::Stop(std::optional<double> time) {
    // A second Stop() changes nothing, so the first stop time stands.
    if (samples_.empty() || samples_.back().stop) return;
    samples_.back().stop = time ? *time : clock_();
}

void TimeCop::Stop(const std::string& name, std::optional<double> time) {
    auto it = children_.find(name);
    if (it != children_.end()) it->second->Stop(time);
}

std::optional<double> TimeCop::GetTime() const {
    double total = 0;
    int count = 0;
    for (const auto& s : samples_) {
        if (!s.stop) continue;
        total += *s.stop - s.start;
        ++count;
    }
    if (count == 0) return std::nullopt;
    return total / count;
}

std::optional<double> TimeCop::GetTime(const std::string& name) const {
    auto it = children_.find(name);
    if (it == children_.end()) return std::nullopt;
    return it->second->GetTime();
}

void TimeCop::Reset(bool recursive) {
    samples_.clear();
    if (!recursive) return;
    for (auto& [name, child] : children_) child->Reset(true);
}

TimeCop* TimeCop::Child(const std::string& name) {
    auto it = children_.find(name);
    return it == children_.end() ? nullptr : it->second.get();
}

std::string TimeCop::GetResults(const std::string& name) const {
    std::string out;
    AppendResults(out, name, 0, std::nullopt);
    return out;
}

void TimeCop::AppendResults(std::string& out, const std::string& name, int depth,
                            std::optional<double> parentMean) const {
    out.append(static_cast<std::size_t>(depth) * 4, ' ');
    out += name + ": ";
    const auto mean = GetTime();
    if (mean) {
        // Puts the means of one level in one column: name, ": " and blanks fill 27 characters, so
        // "Update" gets 19 blanks. Longer names get none.
        const long pad = 27 - static_cast<long>(name.size()) - 2;
        if (pad > 0) out.append(static_cast<std::size_t>(pad), ' ');
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.6f", *mean);
        out += buf;
        // A parent that took no measurable time gives no meaningful share.
        if (parentMean && *parentMean > 0) {
            // A mean of 0.002 s under a parent mean of 0.008 s shows as 25.0 %.
            std::snprintf(buf, sizeof buf, " (%.1f %%)", *mean / *parentMean * 100.0);
            out += buf;
        }
    }
    out += '\n';
    // Without a closed sample here `mean` is empty, and the children print no percentage.
    for (const auto& [childName, child] : children_) child->AppendResults(out, childName, depth + 1, mean);
}

bool ReportUpdateTimer(TimeCop& root, double lastDeltaMs, std::size_t samples) {
    TimeCop* update = root.Child("Update");
    if (!update || update->SampleCount() < samples) return false;
    Log("Delta: " + FormatNumber(lastDeltaMs / 1000.0));
    Log("");
    const std::string results = update->GetResults("Update");
    std::size_t start = 0;
    while (start < results.size()) {
        const auto end = results.find('\n', start);
        Log(std::string_view(results).substr(start, end - start));
        // Each report line ends in a line break, so `end` is found on every pass.
        start = end + 1;
    }
    Log("");
    update->Reset(true);
    return true;
}

namespace {
std::unique_ptr<TimeCop>& Current() {
    static std::unique_ptr<TimeCop> current;
    return current;
}
}  // namespace

TimeCop* GetTimeCop() {
    return Current().get();
}

void SetTimeCop(std::unique_ptr<TimeCop> timeCop) {
    // Destroys the previous timer, so pointers taken from GetTimeCop() before this call are no
    // longer valid.
    Current() = std::move(timeCop);
}

}  // namespace Vesk
