/*
 * Appends each reported step or name to its own list and answers with an empty result, so callers
 * go on as if nothing was unlocked, while CountOf counts over the step list.
 */
#include "game/progression/AchievementManagerStandIn.h"

#include <algorithm>

namespace Vesk {

std::map<std::string, TablePtr> AchievementManagerStandIn::IncrementAchievementByStep(
    const std::string& first, const std::string& second, std::optional<std::string> subKey) {
    steps_.push_back({first, second, std::move(subKey)});
    return {};
}

std::optional<bool> AchievementManagerStandIn::IncrementAchievementByName(const std::string& name) {
    names_.push_back(name);
    return std::nullopt;
}

int AchievementManagerStandIn::CountOf(const std::string& first, const std::string& second,
                                       const std::optional<std::string>& subKey) const {
    return static_cast<int>(std::count_if(steps_.begin(), steps_.end(), [&](const Step& s) {
        // A null sub-key matches reports under any sub-key or none: after one plain report and one
        // under "k", asking without a sub-key gives 2 and asking for "k" gives 1.
        return s.first == first && s.second == second && (!subKey || s.subKey == subKey);
    }));
}

}  // namespace Vesk
