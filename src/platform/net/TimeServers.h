#pragma once

// The time servers of the network clock: asked in this order, the preferred ones first. These
// are build settings; tests never contact them.
namespace Vesk::platform::timeservers {

inline constexpr const char* kPreferred[] = {
    "0.pool.ntp.org",
    "1.pool.ntp.org",
};

inline constexpr const char* kFallback[] = {
    "2.pool.ntp.org",        "3.pool.ntp.org",        "time.cloudflare.com",          "time.google.com",
    "0.europe.pool.ntp.org", "1.europe.pool.ntp.org", "0.north-america.pool.ntp.org", "0.asia.pool.ntp.org",
};

inline constexpr unsigned short kPort = 123;

}  // namespace Vesk::platform::timeservers
