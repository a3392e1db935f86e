#pragma once

#include <string>

namespace Vesk::platform {

// The device's preferred language as a lower-case two-letter code ("en" when none is known).
std::string DeviceLanguage();

// Makes DeviceLanguage answer `code` (tests imitate devices with it); "" asks the system again.
void SetDeviceLanguageOverride(const std::string& code);

}  // namespace Vesk::platform
