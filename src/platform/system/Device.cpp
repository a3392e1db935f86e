#include "platform/system/Device.h"

#include <SDL.h>

#include <cctype>

namespace Vesk::platform {

namespace {
std::string& Override() {
    static std::string code;
    return code;
}

// The first two letters of a locale name such as "fi_FI" or "ja", lower-cased; "" when unusable.
std::string TwoLetterCode(const char* language) {
    if (!language) return "";
    std::string code;
    for (int i = 0; i < 2; ++i) {
        unsigned char c = static_cast<unsigned char>(language[i]);
        if (!std::isalpha(c)) return "";
        code += static_cast<char>(std::tolower(c));
    }
    return code;
}
}  // namespace

std::string DeviceLanguage() {
    if (!Override().empty()) return Override();
    std::string code;
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        for (SDL_Locale* l = locales; l->language && code.empty(); ++l) code = TwoLetterCode(l->language);
        SDL_free(locales);
    }
    return code.empty() ? "en" : code;
}

void SetDeviceLanguageOverride(const std::string& code) {
    Override() = code;
}

}  // namespace Vesk::platform
