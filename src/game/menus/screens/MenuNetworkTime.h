#pragma once

#include <optional>
#include <string>

namespace Vesk {

struct HubServices;

// The environment variable that fixes the network time of a desktop run: seconds since 1970 at
// the start of the run, carried on by the monotonic clock. Window tests use it to move the
// kitchen's and the hat's clocks forward across restarts without a time server.
inline constexpr const char* kFixedNetworkTimeVariable = "FENNOK_NETWORK_TIME";

// The fixed start time a text gives: a finite number of seconds above 0 and below the year 5000;
// anything else is refused.
std::optional<double> ParseFixedNetworkTime(const std::string& text);

// The network time in seconds for the hub's screens, 0 while none is known: the fixed time of
// the environment when it is set and valid, otherwise the hub's network-time service.
double MenuNetworkSeconds(const HubServices& services);

}  // namespace Vesk
