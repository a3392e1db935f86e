#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <string>
#include <vector>

#include "game/progression/HatRolls.h"
#include "support/TestSupport.h"

namespace Vesk::testing {
namespace {

// The names of the hat's tracks and worlds and the video count-down texts are translated in the
// three languages, and every hat track has its identifier in the game's GUIDS file.
TEST(HatTexts, EveryKeyInEveryLanguageAndEveryTrackIdentified) {
    std::vector<std::string> keys = {"jspnwj", "eifv0y", "pcl5sv", "k6rvgc", "hyeeyn"};
    for (const auto& t : HatRolls::TrackTable()) {
        keys.push_back(t.name);
        keys.push_back(t.mapName);
    }
    for (const char* lang : {"en", "fi", "ja"}) {
        pugi::xml_document doc;
        const std::string path = SourcePath(std::string("data/game/translations/") + lang + ".xml");
        ASSERT_TRUE(doc.load_file(path.c_str())) << path;
        for (const auto& key : keys) {
            const pugi::xml_node entry = doc.document_element().child(("guid_" + key).c_str());
            EXPECT_TRUE(entry) << lang << " " << key;
            EXPECT_STRNE(entry.child_value("translation"), "") << lang << " " << key;
        }
    }
    pugi::xml_document guids;
    ASSERT_TRUE(guids.load_file(SourcePath("data/game/guids.xml").c_str()));
    for (const auto& t : HatRolls::TrackTable()) {
        const pugi::xml_node id = guids.document_element().find_node(
            [&](const pugi::xml_node& n) { return t.guidName == n.name(); });
        EXPECT_TRUE(id) << t.guidName;
        EXPECT_STRNE(id.attribute("guid").value(), "") << t.guidName;
    }
}

}  // namespace
}  // namespace Vesk::testing
