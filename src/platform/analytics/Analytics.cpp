/*
 * Reports screens, events, timings and script errors to one process-wide service, which either
 * keeps them in memory or appends them to a file. The recorder flattens a report into one record
 * type and passes it through Add, which bounds the memory used. The file service stamps a JSON
 * object with type and time, fills in its fields, then sends it through Dump and WriteLine.
 */
#include "platform/analytics/Analytics.h"

#include <chrono>
#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/Log.h"

namespace Vesk::platform {

void AnalyticsRecorder::ScreenName(const std::string& name) {
    Add({"screen", name, "", "", 0, 0, false});
}

void AnalyticsRecorder::ScreenNameWithDimension(const std::string& name, int dimensionIndex,
                                                const std::string& dimensionValue) {
    // The dimension value goes into the label slot, since the record has no separate field for it.
    Add({"screen", name, "", dimensionValue, dimensionIndex, 0, false});
}

void AnalyticsRecorder::Event(const std::string& category, const std::string& action,
                              const std::string& label) {
    Add({"event", category, action, label, 0, 0, false});
}

void AnalyticsRecorder::UserTiming(const std::string& category, double milliseconds, const std::string& name,
                                   const std::string& label) {
    Add({"timing", category, name, label, 0, milliseconds, false});
}

void AnalyticsRecorder::ScriptError(const std::string& description, bool fatal) {
    Add({"error", description, "", "", 0, 0, fatal});
}

void AnalyticsRecorder::Add(AnalyticsRecord record) {
    // At the limit the oldest half goes in one step: 10000 records become 5000, then 5001 after
    // the push. Dropping one per call instead would shift the whole vector each time.
    if (records_.size() >= kMaxRecords)
        records_.erase(records_.begin(), records_.begin() + static_cast<std::ptrdiff_t>(kMaxRecords / 2));
    records_.push_back(std::move(record));
}

std::vector<AnalyticsRecord> AnalyticsRecorder::RecordsOf(const std::string& kind) const {
    std::vector<AnalyticsRecord> out;
    for (const auto& r : records_)
        if (r.kind == kind) out.push_back(r);
    return out;
}

namespace {
nlohmann::json Stamped(const char* type) {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    return nlohmann::json{{"type", type}, {"timeMs", ms}};
}

// Texts from the game may hold bytes that are not UTF-8 (player names from a peer); replace them
// rather than letting the JSON writer throw.
std::string Dump(const nlohmann::json& j) {
    // Indent -1 writes the object on one line, and line breaks inside strings are escaped, which
    // keeps one record per line.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
}  // namespace

FileAnalytics::FileAnalytics(const std::filesystem::path& folder) : path_(folder / "analytics.jsonl") {
    std::error_code ec;
    // The error code is ignored: if the folder is missing, opening the file fails just below and
    // is reported there.
    std::filesystem::create_directories(folder, ec);
    out_.open(path_, std::ios::app | std::ios::binary);
    if (!out_) {
        good_ = false;
        Log("ANALYTICS: cannot open " + path_.string());
    }
}

void FileAnalytics::WriteLine(const std::string& jsonText) {
    if (!good_) return;
    out_ << jsonText << '\n';
    out_.flush();
    if (!out_) {
        // The first failure switches the service off for good, so a full disk logs one line and
        // not one per report.
        good_ = false;
        Log("ANALYTICS: cannot write " + path_.string());
    }
}

void FileAnalytics::ScreenName(const std::string& name) {
    auto j = Stamped("screen");
    j["name"] = name;
    WriteLine(Dump(j));
}

void FileAnalytics::ScreenNameWithDimension(const std::string& name, int dimensionIndex,
                                            const std::string& dimensionValue) {
    auto j = Stamped("screen");
    j["name"] = name;
    j["dimension"] = {{"index", dimensionIndex}, {"value", dimensionValue}};
    WriteLine(Dump(j));
}

void FileAnalytics::Event(const std::string& category, const std::string& action, const std::string& label) {
    auto j = Stamped("event");
    j["category"] = category;
    j["action"] = action;
    j["label"] = label;
    WriteLine(Dump(j));
}

void FileAnalytics::UserTiming(const std::string& category, double milliseconds, const std::string& name,
                               const std::string& label) {
    auto j = Stamped("timing");
    j["category"] = category;
    j["valueMs"] = milliseconds;
    j["name"] = name;
    j["label"] = label;
    WriteLine(Dump(j));
}

void FileAnalytics::ScriptError(const std::string& description, bool fatal) {
    auto j = Stamped("error");
    j["description"] = description;
    j["fatal"] = fatal;
    WriteLine(Dump(j));
}

namespace {
std::shared_ptr<Analytics>& Current() {
    static std::shared_ptr<Analytics> current = std::make_shared<AnalyticsRecorder>();
    return current;
}
}  // namespace

Analytics& GetAnalytics() {
    return *Current();
}

void SetAnalytics(std::shared_ptr<Analytics> analytics) {
    // The old service is released here, so a reference taken from GetAnalytics before this call
    // stays valid only if someone else still shares ownership.
    Current() = analytics ? std::move(analytics) : std::make_shared<AnalyticsRecorder>();
}

}  // namespace Vesk::platform
