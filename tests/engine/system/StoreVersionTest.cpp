/*
 * Runs each store text through both the number parser and the latest-version check, which have to
 * agree on whether the version is known.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "engine/system/Util.h"

namespace Vesk {
namespace {

// The store's text comes from outside: anything that is not three numbered parts is no answer.
TEST(StoreVersion, TextsThatReadAsNoVersionAreUnknown) {
    struct Case {
        const char* text;
        bool known;
        double number;
    };
    // The fields are joined as digits, the later ones padded to two places: "2.10.0" gives 2, 10,
    // 00, hence 21000. A fourth field or a suffix is ignored. The largest accepted text here joins
    // to 15 digits, which a double still holds exactly; one digit more is refused.
    const Case cases[] = {
        {"2.0.3", true, 20003},
        {"2.0.4", true, 20004},
        {"2.10.0", true, 21000},
        {"2.0.3.7", true, 20003},
        {"2.0.3-beta", true, 20003},
        {"123456.0.0", true, 1234560000},
        {"2.0", false, 0},
        {"2", false, 0},
        {"", false, 0},
        {"a.b.c", false, 0},
        {"v2.0.3", false, 0},
        {"2..3", false, 0},
        {"1234567.0.0", false, 0},
        {"999999.999999.999", true, 999999999999999},
        {"999999.999999.9999", false, 0},
        {"...", false, 0},
        {"99999999999999999999.1.1", false, 0},
    };
    for (const Case& c : cases) {
        auto n = Util::StoreVersionNumber(c.text);
        EXPECT_EQ(n.has_value(), c.known) << c.text;
        if (n && c.known) {
            EXPECT_EQ(*n, c.number) << c.text;
        }
        testing::LogCapture log;
        // isLatest is checked only for unknown versions, which must never count as up to date.
        auto check = Util::IsLatestAppVersion([&] { return std::string(c.text); }, 20003);
        EXPECT_EQ(check.storeKnown, c.known) << c.text;
        if (!c.known) {
            EXPECT_FALSE(check.isLatest) << c.text;
        }
    }
}

}  // namespace
}  // namespace Vesk
