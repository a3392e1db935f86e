/*
 * Checks how character records are built from catalogue elements, an optional parameter table and
 * the identifier table. Parameters go before the attributes of the element, except for the
 * coordinates, which only the element gives. The constructor turns guidName into a guid through
 * the identifier table and throws if it cannot. Messages about destruction and unreadable
 * coordinates are checked through the captured log.
 */
#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <string>

#include "engine/core/Error.h"
#include "game/progression/CharacterData.h"
#include "support/TestSupport.h"

using Vesk::CharacterData;
using Vesk::Table;
using Vesk::TablePtr;

namespace {

// The elements differ in what they leave out. Coordinates are split at "x" and empty pieces
// dropped, so "x0.3" gives 0.3 and 0, not 0 and 0.3; a lone "0.07" gets 0 as its second value, and
// a third piece is ignored. noBotSpawn works by being there: "false" and an empty value both keep
// the character from the bots.
const char* kFile = R"(<characters>
  <wandrel labelname="char_wandrel" json="wandrel.json" atlas="wandrel.atlas" guidName="pc_wandrel"
           indicatorCoordinates="0.05x0.2"/>
  <gorsel json="gorsel.json" atlas="gorsel.atlas" unlock="jam" price="1200" guidName="pc_gorsel"
          indicatorCoordinates="0.07"/>
  <whimpet labelname="char_whimpet" unlock="hat" price="epic" noBotSpawn="false" guidName="pc_whimpet"
           indicatorCoordinates="x0.3"/>
  <magrel unlock="found" price="hint_magrel" noBotSpawn="" guidName="pc_magrel"
          indicatorCoordinates="-0.01x-0.15xjunk"/>
</characters>)";

TablePtr Guids() {
    auto g = Table::Make();
    for (const char* n : {"pc_wandrel", "pc_gorsel", "pc_whimpet", "pc_magrel", "pc_pirra"})
        g->Set(n, Table::Make({{"guid", std::string("G") + (n + 3)}}));
    return g;
}

}  // namespace

TEST(CharacterData, RecordsFromTheCatalogueFile) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(kFile));
    auto list = CharacterData::ListFromXml(doc.document_element(), Guids());
    // Has to stop the test on a mismatch, as the loop below uses one index for both the list and
    // the four expected entries.
    ASSERT_EQ(list.size(), 4u);

    struct Expect {
        std::string id, name, json, atlas;
        // A missing unlock or price is nullopt, while a missing json or atlas is an empty string.
        // The price stays text, even for "1200".
        std::optional<std::string> unlock, price;
        std::string guid;
        double x, y;
        bool bots;
    } expected[] = {
        {"wandrel", "char_wandrel", "wandrel.json", "wandrel.atlas", std::nullopt, std::nullopt, "Gwandrel",
         0.05, 0.2, true},
        {"gorsel", "gorsel", "gorsel.json", "gorsel.atlas", "jam", "1200", "Ggorsel", 0.07, 0, true},
        {"whimpet", "char_whimpet", "", "", "hat", "epic", "Gwhimpet", 0.3, 0, false},
        {"magrel", "magrel", "", "", "found", "hint_magrel", "Gmagrel", -0.01, -0.15, false},
    };
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto& e = expected[i];
        const auto& c = *list[i];
        SCOPED_TRACE(e.id);
        EXPECT_EQ(c.GetId(), e.id);
        EXPECT_EQ(c.GetName(), e.name);
        EXPECT_EQ(c.GetJsonFile(), e.json);
        EXPECT_EQ(c.GetAtlasFile(), e.atlas);
        EXPECT_EQ(c.GetUnlockMethod(), e.unlock);
        EXPECT_EQ(c.GetPrice(), e.price);
        EXPECT_EQ(c.GetGuid(), e.guid);
        EXPECT_DOUBLE_EQ(c.GetIndicatorCoordinates().x, e.x);
        EXPECT_DOUBLE_EQ(c.GetIndicatorCoordinates().y, e.y);
        EXPECT_EQ(c.SpawnForBots(), e.bots);
    }
}

// The table wins for the id, labelname and guidName; it has no json, so that value comes from the
// element.
TEST(CharacterData, ParametersComeBeforeTheElement) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(R"(<c><pirra labelname="xml_name" json="a.json" guidName="pc_wandrel"
                                      indicatorCoordinates="1x2"/></c>)"));
    auto params = Table::Make({{"id", "other"},
                               {"labelname", "table_name"},
                               {"guidName", "pc_pirra"},
                               {"indicatorCoordinates", "9x9"},
                               {"noBotSpawn", true}});
    CharacterData c(params, doc.document_element().first_child(), Guids());
    EXPECT_EQ(c.GetId(), "other");
    EXPECT_EQ(c.GetName(), "table_name");
    EXPECT_EQ(c.GetJsonFile(), "a.json");
    EXPECT_EQ(c.GetGuid(), "Gpirra");
    // Only the element gives the coordinates.
    EXPECT_DOUBLE_EQ(c.GetIndicatorCoordinates().x, 1);
    EXPECT_DOUBLE_EQ(c.GetIndicatorCoordinates().y, 2);
    EXPECT_FALSE(c.SpawnForBots());

    // With no id and a null node the id becomes "unnamed", and the name, lacking a labelname,
    // falls back to the id.
    CharacterData bare(Table::Make({{"guidName", "pc_pirra"}}), pugi::xml_node(), Guids());
    EXPECT_EQ(bare.GetId(), "unnamed");
    EXPECT_EQ(bare.GetName(), "unnamed");
    EXPECT_TRUE(bare.SpawnForBots());
}

TEST(CharacterData, MissingOrUnknownIdentifierStopsTheConstruction) {
    struct Case {
        const char* xml;
        const char* message;
    } cases[] = {
        {R"(<pirra json="p.json"/>)", "character data parameter `guidName` is nil"},
        {R"(<pirra guidName="pc_nobody"/>)",
         "character data `guidName` pc_nobody of pirra names no identifier with a guid"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.xml);
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(k.xml));
        // If the constructor returns, ADD_FAILURE reports it and the loop still goes on to the
        // next case.
        try {
            CharacterData c(nullptr, doc.document_element(), Guids());
            ADD_FAILURE() << "built without a valid guidName";
        } catch (const Vesk::Error& e) {
            EXPECT_STREQ(e.what(), k.message);
        }
    }
}

// The inner scope ends the object's life while the log is still being captured, so the line can be
// checked as absent before and present after.
TEST(CharacterData, DestructionIsLogged) {
    Vesk::testing::LogCapture log;
    {
        CharacterData c(Table::Make({{"guidName", "pc_pirra"}}), pugi::xml_node(), Guids());
        EXPECT_FALSE(log.Contains("~~~~~~~~~ CharacterData.__destructor ~~~~~~~~~"));
    }
    EXPECT_TRUE(log.Contains("~~~~~~~~~ CharacterData.__destructor ~~~~~~~~~"));
}

// Unlike an empty piece, "abc" keeps its place as 0, so 0.25 stays the second coordinate.
TEST(CharacterData, IndicatorPiecesThatAreNotNumbersCountAsZero) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(R"(<pirra guidName="pc_pirra" indicatorCoordinates="abcx0.25"/>)"));
    Vesk::testing::LogCapture log;
    CharacterData c(nullptr, doc.document_element(), Guids());
    EXPECT_DOUBLE_EQ(c.GetIndicatorCoordinates().x, 0);
    EXPECT_DOUBLE_EQ(c.GetIndicatorCoordinates().y, 0.25);
    EXPECT_TRUE(
        log.Contains("CharacterData: indicatorCoordinates of pirra has a piece that is not a number: abc"));
}
