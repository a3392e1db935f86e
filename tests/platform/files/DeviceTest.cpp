/*
 * Checks that the device language is a two-letter code taken from the locale environment variables
 * unless an override is set. A guard object saves those variables and puts them back, so the tests
 * leave the process's locale settings as they were.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/system/Device.h"

namespace {

using Vesk::platform::DeviceLanguage;
using Vesk::platform::SetDeviceLanguageOverride;

class LocaleEnv {
public:
    LocaleEnv() {
        for (const char* n : kNames) saved_.push_back(Get(n));
    }
    ~LocaleEnv() {
        for (std::size_t i = 0; i < std::size(kNames); ++i) {
            if (saved_[i])
                setenv(kNames[i], saved_[i]->c_str(), 1);
            else
                unsetenv(kNames[i]);
        }
    }
    void SetAll(const char* value) {
        for (const char* n : kNames) setenv(n, value, 1);
    }

private:
    // Keeps unset apart from empty, since the destructor must unset the one and set the other. The
    // value is copied because a later setenv may invalidate getenv's pointer.
    static std::optional<std::string> Get(const char* n) {
        const char* v = std::getenv(n);
        return v ? std::optional<std::string>(v) : std::nullopt;
    }
    static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::optional<std::string>> saved_;
};

TEST(DeviceLanguage, TwoLetterCodeFromTheSystemLocale) {
    LocaleEnv env;
    struct Case {
        const char* locale;
        const char* code;
    } cases[] = {{"fi_FI.UTF-8", "fi"}, {"ja_JP.UTF-8", "ja"}, {"DE_de", "de"}, {"C", "en"}, {"", "en"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        // All four variables get the same value, so the result does not depend on which is read
        // first.
        env.SetAll(c.locale);
        EXPECT_EQ(DeviceLanguage(), c.code);
    }
}

TEST(DeviceLanguage, OverrideWinsUntilCleared) {
    LocaleEnv env;
    env.SetAll("fi_FI.UTF-8");
    SetDeviceLanguageOverride("ja");
    EXPECT_EQ(DeviceLanguage(), "ja");
    SetDeviceLanguageOverride("");
    EXPECT_EQ(DeviceLanguage(), "fi");
}

}  // namespace
