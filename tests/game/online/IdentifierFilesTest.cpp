/*
 * Checks the shipped achievement and leaderboard XML against guids.xml. NameToGuid loads the names
 * and guids once, and the test then walks both service files twice over: forwards, so that each
 * mapping points to a known guid, and backwards, so that no track or achievement guid is left
 * without a mapping. The files are read from the source tree, so an edit to the data alone can
 * fail the test.
 */
#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <set>

#include "game/online/DesktopGameService.h"
#include "support/TestSupport.h"

namespace Vesk {
namespace {

using testing::SourcePath;

// A failed load is recorded but does not stop the run: the map comes back empty and each guid
// looked up later counts as unknown. Where a name occurs twice, the later element wins.
std::map<std::string, std::string> NameToGuid() {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_file(SourcePath("data/game/guids.xml").c_str()));
    std::map<std::string, std::string> out;
    for (pugi::xml_node e : doc.document_element().children())
        if (e.type() == pugi::node_element) out[e.name()] = e.attribute("guid").value();
    return out;
}

// The game's own identifier files: every element maps a guid that guids.xml gives to a service id,
// each guid and each id once, every track has a board and the most-jam board is the one where more
// is better.
TEST(IdentifierFiles, EveryMappingResolvesAndEveryTrackHasABoard) {
    const auto guids = NameToGuid();
    std::set<std::string> known;
    for (const auto& [name, guid] : guids) known.insert(guid);
    for (const char* file : {"data/game/res/gss/achievements.xml", "data/game/res/gss/leaderboards.xml"}) {
        SCOPED_TRACE(file);
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file(SourcePath(file).c_str()));
        // Both sets start afresh for each file, so an id is unique within its file, not across the
        // two.
        std::set<std::string> seenGuids, seenIds;
        int elements = 0;
        for (pugi::xml_node e : doc.document_element().children()) {
            if (e.type() != pugi::node_element) continue;
            ++elements;
            // pugixml gives an empty string for an absent attribute, so the empty check below also
            // catches a missing gpgsId.
            const std::string guid = e.attribute("guid").value(), id = e.attribute("gpgsId").value();
            EXPECT_TRUE(known.count(guid)) << e.name() << " " << guid;
            EXPECT_FALSE(id.empty()) << e.name();
            EXPECT_TRUE(seenGuids.insert(guid).second) << guid << " twice";
            EXPECT_TRUE(seenIds.insert(id).second) << id << " twice";
            if (guids.count(e.name())) {
                EXPECT_EQ(guids.at(e.name()), guid) << "the tag names its identifier";
            }
        }
        // Without this an empty file would pass, as the loop would have checked nothing.
        EXPECT_GT(elements, 0);
        if (std::string(file).find("leaderboards") != std::string::npos) {
            for (const auto& [name, guid] : guids)
                if (guid.rfind("track", 0) == 0) {
                    EXPECT_TRUE(seenGuids.count(guid)) << name << " has no board";
                }
            pugi::xml_node jam = doc.document_element().child("most_jam");
            EXPECT_STREQ(jam.attribute("gpgsId").value(), DesktopGameService::kMostJamBoardId);
        } else {
            for (const auto& [name, guid] : guids)
                if (name.rfind("achievement_", 0) == 0) {
                    EXPECT_TRUE(seenGuids.count(guid)) << name << " has no id";
                }
        }
    }
}

}  // namespace
}  // namespace Vesk
