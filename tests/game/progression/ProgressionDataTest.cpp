/*
 * Checks the shipped data files against each other and against the names used in code.
 * Achievements, characters, identifiers and translations refer to one another by plain text, so a
 * misspelt name would otherwise surface only during play. The first test follows achievements to
 * their guids, rewards and step keys; the second follows characters to their unlock methods and
 * translated texts.
 */
#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <set>

#include "engine/xml/DataConverter.h"
#include "game/progression/AchievementManager.h"
#include "game/progression/CharacterData.h"
#include "platform/files/FileUtils.h"
#include "support/TestSupport.h"

using Vesk::Table;
using Vesk::TablePtr;
using Vesk::testing::SourcePath;

namespace {

// Turns the identifier file into the table form the game classes take: element name to a table
// holding its guid. A missing attribute gives an empty guid, not an error.
TablePtr GameGuids() {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_file(SourcePath("data/game/guids.xml").c_str()));
    auto guids = Table::Make();
    // Comments and text are children too in pugixml, so anything but an element is skipped.
    for (pugi::xml_node n : doc.document_element().children())
        if (n.type() == pugi::node_element)
            guids->Set(n.name(), Table::Make({{"guid", std::string(n.attribute("guid").value())}}));
    return guids;
}

std::vector<std::shared_ptr<Vesk::CharacterData>> GameCharacters(const TablePtr& guids) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_file(SourcePath("data/game/res/menuItems/character-data.xml").c_str()));
    return Vesk::CharacterData::ListFromXml(doc.document_element(), guids);
}

// Gives each test its own writable directory. The destructor resets the global path before dir_ is
// destroyed, so the path does not point at a removed directory.
class ProgressionData : public ::testing::Test {
protected:
    ProgressionData() { Vesk::platform::SetWritablePath(dir_.Path().string()); }
    ~ProgressionData() override { Vesk::platform::SetWritablePath(""); }
    Vesk::testing::TempDir dir_;
};

}  // namespace

TEST_F(ProgressionData, EveryAchievementTheGameNamesIsDefinedWithItsReward) {
    TablePtr guids = GameGuids();
    Vesk::AchievementManagerDef def;
    def.achievementsFile = SourcePath("data/game/achievements.xml");
    def.guids = guids;
    Vesk::AchievementManager m(def);

    // The ball and jar names come from the manager itself, so a new total added there is checked
    // here without changing the test.
    std::vector<std::string> names = {"achievement_collect_tent"};
    for (const auto& n : Vesk::AchievementManager::BallTotalNames()) names.push_back(n);
    for (const auto& n : Vesk::AchievementManager::JarTotalNames()) names.push_back(n);
    for (const auto& n : names) EXPECT_TRUE(m.GetAchievement(n)) << n;
    EXPECT_EQ(m.GetAchievement("achievement_collect_tent")->GetText("reward"), "tobrick");
    EXPECT_EQ(m.GetAchievement("achievement_100_jars_of_jam")->GetText("reward"), "fennokmamma");

    // Every definition's guid is an identifier's; every reward is a character.
    std::set<std::string> knownGuids, characterIds;
    for (const auto& [key, entry] : guids->Entries()) knownGuids.insert(entry.AsTable()->GetText("guid"));
    for (const auto& c : GameCharacters(guids)) characterIds.insert(c->GetId());
    for (const auto& [guid, definition] : m.GetAchievements()) {
        SCOPED_TRACE(guid);
        EXPECT_EQ(knownGuids.count(guid), 1u);
        if (definition->Has("reward")) {
            EXPECT_EQ(characterIds.count(definition->GetText("reward")), 1u);
        }
        // Steps may mix plain values with tables; only the tables are step definitions, so the
        // rest is passed over.
        for (const auto& [stepKey, value] : definition->GetTable("steps")->Entries()) {
            if (!value.IsTable()) continue;
            const std::string key = stepKey.AsText();
            // Keys that carry a guid name a map character or a track the identifiers know.
            for (const char* prefix : {"buttonGuid_", "trackGuid_"})
                if (key.starts_with(prefix)) {
                    // What follows the prefix must be a known guid, for example trackBeachTrack1
                    // in trackGuid_trackBeachTrack1.
                    EXPECT_EQ(knownGuids.count(key.substr(std::string(prefix).size())), 1u) << key;
                }
        }
    }

    // Every step key the game reports is counted by some achievement.
    std::set<std::string> carried;
    // Keys are gathered in a set, so a count of 1 below means at least one achievement carries the
    // key, not exactly one.
    for (const auto& [guid, definition] : m.GetAchievements())
        for (const auto& [stepKey, value] : definition->GetTable("steps")->Entries())
            if (value.IsTable()) carried.insert(stepKey.AsText());
    for (const char* key :
         {"gotMedal_time", "gotMedal_ingredients", "gotMedal_victory", "winRun_all", "winRun_track",
          "gotMedal_all", "worst_winner", "ballmedal_all", "break_underground", "share_all", "jarOf_jam",
          "unlockFirst_map", "trackGuid_trackBeachTrack1", "buttonGuid_mapCharWandrel",
          "buttonGuid_mapCharPolice"})
        EXPECT_EQ(carried.count(key), 1u) << key;
}

TEST_F(ProgressionData, TheCharacterCatalogueIsCompleteAndTranslated) {
    TablePtr guids = GameGuids();
    auto characters = GameCharacters(guids);
    ASSERT_EQ(characters.size(), 12u);
    std::set<std::string> methods = {"jam", "achievement", "found", "hat", "ruby"};
    // Fixed text keys that must be translated as well; names and some prices of the characters are
    // added in the loop.
    std::vector<std::string> keys = {"ykaocj", "u0emoq", "eqrgqj", "6i9a5w", "zzk6zf",
                                     "8dc905", "34506e", "ykps6d", "bdvrpc", "5ff667"};
    int ruby = 0;
    for (const auto& c : characters) {
        SCOPED_TRACE(c->GetId());
        EXPECT_FALSE(c->GetJsonFile().empty());
        EXPECT_FALSE(c->GetAtlasFile().empty());
        keys.push_back(c->GetName());
        // A character without an unlock method has no price or method to check.
        if (!c->GetUnlockMethod()) continue;
        EXPECT_EQ(methods.count(*c->GetUnlockMethod()), 1u);
        // A ruby character may go without a price. For the others this must stop the test, because
        // the price is dereferenced just below.
        ASSERT_TRUE(c->GetPrice() || *c->GetUnlockMethod() == "ruby");
        // For these two methods the price holds the translation key of a hint rather than an
        // amount, so it must exist in each language.
        if (*c->GetUnlockMethod() == "achievement" || *c->GetUnlockMethod() == "found")
            keys.push_back(*c->GetPrice());
        if (*c->GetUnlockMethod() == "ruby") ++ruby;
    }
    EXPECT_EQ(ruby, 1);
    for (const char* lang : {"en", "fi", "ja"}) {
        TablePtr t =
            Vesk::ReadTableFromXml(SourcePath(std::string("data/game/translations/") + lang + ".xml"));
        ASSERT_TRUE(t) << lang;
        for (const auto& k : keys) {
            // Translation entries are stored under "guid_" plus the key. An entry with empty text
            // counts as missing.
            TablePtr entry = t->GetTable("guid_" + k);
            EXPECT_TRUE(entry && !entry->GetText("translation").empty()) << lang << " " << k;
        }
    }
}
