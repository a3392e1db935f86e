#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <string>

#include "support/TestSupport.h"

namespace Vesk::testing {
namespace {

// Every text the kitchen looks up is translated in the three languages, and not left empty.
TEST(KitchenTexts, EveryKeyInEveryLanguage) {
    const char* keys[] = {"ibhb87", "u5islx", "9zoeh4", "eifv0y", "pcl5sv", "k6rvgc",
                          "hyeeyn", "xk87ea", "2lscmy", "rjsbts", "0zgiao"};
    for (const char* lang : {"en", "fi", "ja"}) {
        pugi::xml_document doc;
        const std::string path = SourcePath(std::string("data/game/translations/") + lang + ".xml");
        ASSERT_TRUE(doc.load_file(path.c_str())) << path;
        for (const char* key : keys) {
            const pugi::xml_node entry = doc.document_element().child((std::string("guid_") + key).c_str());
            EXPECT_TRUE(entry) << lang << " " << key;
            EXPECT_STRNE(entry.child_value("translation"), "") << lang << " " << key;
        }
    }
}

}  // namespace
}  // namespace Vesk::testing
