#pragma once

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/progression/AchievementManager.h"

namespace Vesk::testing {

// An achievement manager without definitions that keeps every step and name it is told, in order,
// so that race tests can read back what was reported. It counts and unlocks nothing.
class RecordingAchievementManager : public AchievementManager {
public:
    struct Step {
        std::string first;
        std::string second;
        std::optional<std::string> subKey;
        bool operator==(const Step&) const = default;
    };

    std::map<std::string, TablePtr> IncrementAchievementByStep(
        const std::string& first, const std::string& second,
        std::optional<std::string> subKey = {}) override {
        steps_.push_back({first, second, std::move(subKey)});
        return {};
    }
    std::optional<bool> IncrementAchievementByName(const std::string& name) override {
        names_.push_back(name);
        return std::nullopt;
    }

    const std::vector<Step>& Steps() const { return steps_; }
    void Clear() {
        steps_.clear();
        names_.clear();
    }
    const std::vector<std::string>& Names() const { return names_; }
    // How many times this step (sub-key included when given) was reported.
    int CountOf(const std::string& first, const std::string& second,
                const std::optional<std::string>& subKey = {}) const {
        return static_cast<int>(std::count_if(steps_.begin(), steps_.end(), [&](const Step& s) {
            return s.first == first && s.second == second && (!subKey || s.subKey == subKey);
        }));
    }

private:
    std::vector<Step> steps_;
    std::vector<std::string> names_;
};

}  // namespace Vesk::testing
