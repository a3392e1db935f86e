#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace Vesk::platform {

// The analytics service: what the game tells it about screens, events, timings and errors.
class Analytics {
public:
    virtual ~Analytics() = default;

    virtual void ScreenName(const std::string& name) = 0;
    // A screen name with one custom dimension (the game sends index 1 = the selected character).
    virtual void ScreenNameWithDimension(const std::string& name, int dimensionIndex,
                                         const std::string& dimensionValue) = 0;
    virtual void Event(const std::string& category, const std::string& action, const std::string& label) = 0;
    virtual void UserTiming(const std::string& category, double milliseconds, const std::string& name,
                            const std::string& label) = 0;
    // A script error; `fatal` marks errors that leave the traceback boundary.
    virtual void ScriptError(const std::string& description, bool fatal) = 0;
    // False when the service cannot take error reports (callers then skip them).
    virtual bool OffersExceptionReports() const { return true; }
};

// One recorded call of the in-memory recorder.
struct AnalyticsRecord {
    std::string kind;        // "screen", "event", "timing" or "error"
    std::string name;        // screen name, event category, timing category or error text
    std::string action;      // event action; timing name
    std::string label;       // event and timing label; dimension value of a screen
    int dimensionIndex = 0;  // 0 when the screen has no custom dimension
    double value = 0;        // timing milliseconds
    bool fatal = false;
};

// Keeps every call in memory (tests, tools, and the default until the game sets its own).
class AnalyticsRecorder : public Analytics {
public:
    void ScreenName(const std::string& name) override;
    void ScreenNameWithDimension(const std::string& name, int dimensionIndex,
                                 const std::string& dimensionValue) override;
    void Event(const std::string& category, const std::string& action, const std::string& label) override;
    void UserTiming(const std::string& category, double milliseconds, const std::string& name,
                    const std::string& label) override;
    void ScriptError(const std::string& description, bool fatal) override;

    // A run that never installs a real service keeps only the latest calls.
    static constexpr std::size_t kMaxRecords = 10000;

    const std::vector<AnalyticsRecord>& Records() const { return records_; }
    // Only the records of one kind, in order.
    std::vector<AnalyticsRecord> RecordsOf(const std::string& kind) const;
    void Clear() { records_.clear(); }

private:
    void Add(AnalyticsRecord record);

    std::vector<AnalyticsRecord> records_;
};

// The desktop service: one JSON object per line in "analytics.jsonl" in the given folder.
class FileAnalytics : public Analytics {
public:
    explicit FileAnalytics(const std::filesystem::path& folder);

    void ScreenName(const std::string& name) override;
    void ScreenNameWithDimension(const std::string& name, int dimensionIndex,
                                 const std::string& dimensionValue) override;
    void Event(const std::string& category, const std::string& action, const std::string& label) override;
    void UserTiming(const std::string& category, double milliseconds, const std::string& name,
                    const std::string& label) override;
    void ScriptError(const std::string& description, bool fatal) override;

    const std::filesystem::path& FilePath() const { return path_; }
    // False once the file could not be opened or written (a line was logged).
    bool Good() const { return good_; }

private:
    void WriteLine(const std::string& jsonText);

    std::filesystem::path path_;
    std::ofstream out_;
    bool good_ = true;
};

// The process-wide service. Until SetAnalytics is called it is a recorder, so tests and tools
// need no set-up. Setting null restores a fresh recorder.
Analytics& GetAnalytics();
void SetAnalytics(std::shared_ptr<Analytics> analytics);

}  // namespace Vesk::platform
