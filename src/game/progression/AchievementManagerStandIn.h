#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Value.h"

namespace Vesk {

// The achievement manager until the progression screens bring the real one: it keeps every step
// and name it is told, in order, and unlocks nothing. Races and tests read back what was reported.
class AchievementManagerStandIn {
public:
    struct Step {
        std::string first;
        std::string second;
        std::optional<std::string> subKey;
        bool operator==(const Step&) const = default;
    };

    virtual ~AchievementManagerStandIn() = default;

    // One step of "<first>_<second>" (with a sub-key: counted under it). Answers the achievements
    // whose count is now reached, by guid; the stand-in knows none, so always an empty map.
    virtual std::map<std::string, TablePtr> IncrementAchievementByStep(
        const std::string& first, const std::string& second, std::optional<std::string> subKey = {});
    // One step of the achievement with that identifier name; nothing: no such achievement.
    virtual std::optional<bool> IncrementAchievementByName(const std::string& name);

    const std::vector<Step>& Steps() const { return steps_; }
    const std::vector<std::string>& Names() const { return names_; }
    // How many times this step (sub-key included when given) was reported.
    int CountOf(const std::string& first, const std::string& second,
                const std::optional<std::string>& subKey = {}) const;

private:
    std::vector<Step> steps_;
    std::vector<std::string> names_;
};

}  // namespace Vesk
