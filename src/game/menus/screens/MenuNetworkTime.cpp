/*
 * Chooses the clock that the hub's screens read. A valid start time from the environment wins and
 * is advanced by the monotonic clock; only without one is the hub's service asked. A refused value
 * is logged once and then counts as unset.
 */
#include "game/menus/screens/MenuNetworkTime.h"

#include <cmath>
#include <cstdlib>

#include "game/menus/hub/HubServices.h"
#include "platform/Log.h"
#include "platform/system/FrameClock.h"

namespace Vesk {

namespace {

constexpr double kLatestSeconds = 95617584000;  // the year 5000

// Read once per run: the variable is a start-up setting, not something to follow while running.
const std::optional<double>& FixedStart() {
    static const std::optional<double> start = [] {
        const char* text = std::getenv(kFixedNetworkTimeVariable);
        if (!text) return std::optional<double>{};
        auto parsed = ParseFixedNetworkTime(text);
        if (parsed)
            Log(std::string("Network time fixed by ") + kFixedNetworkTimeVariable + " at " + text);
        else
            Log(std::string("Network time: ") + kFixedNetworkTimeVariable + " refused: " + text);
        return parsed;
    }();
    return start;
}

}  // namespace

std::optional<double> ParseFixedNetworkTime(const std::string& text) {
    if (text.empty() || text.size() > 32) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The parse must end exactly where the text ends, so "1.7e9" passes while "1700000000s" is
    // refused.
    if (end != text.c_str() + text.size()) return std::nullopt;
    // strtod also reads "inf" and "nan"; NaN would slip through both range comparisons, so
    // finiteness is tested first.
    if (!std::isfinite(value) || value <= 0 || value >= kLatestSeconds) return std::nullopt;
    return value;
}

double MenuNetworkSeconds(const HubServices& services) {
    if (const auto& start = FixedStart()) return *start + platform::MonotonicMs() / 1000.0;
    return services.networkSeconds ? services.networkSeconds() : 0.0;
}

}  // namespace Vesk
