// The world catalogue's rules over a small catalogue of our own: the sound one passes, and each
// fault planted in a copy of it is named by the check.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "game/datacheck/DataChecks.h"
#include "support/TestSupport.h"

namespace Vesk::datacheck {
namespace {

// Binary mode passes line ends through unchanged. That matters because some cases search for text
// that runs over a line break and expect a plain \n there. A file that can't be opened gives an
// empty string, which Check then reports as "not XML".
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// One line per problem, so an empty string stands for a sound catalogue and a search can look
// through all the problems at once.
std::string Joined(const Problems& problems) {
    std::string out;
    for (const auto& p : problems) out += p + "\n";
    return out;
}

// Keeps the catalogue as text, not as a parsed document, so that a test can plant a fault by
// editing a copy. The identifiers are held apart from it, because some faults lie in a missing
// identifier while the catalogue stays as it is.
struct Fixture {
    std::string worlds = Slurp(testing::SourcePath("tests/game/datacheck/fixtures/worlds.xml"));
    std::set<std::string> ids;
    Fixture() {
        pugi::xml_document guids;
        // A constructor can't use the ASSERT macros, which return from the function, so a failed
        // load is recorded and construction goes on with whatever was read.
        EXPECT_TRUE(guids.load_file(testing::SourcePath("tests/game/datacheck/fixtures/guids.xml").c_str()));
        ids = IdentifierNames(guids);
    }
    // Parses the text anew on each call and takes the identifiers as a parameter, so a case can
    // pass a reduced set without touching the fixture's own.
    Problems Check(const std::string& text, const std::set<std::string>& identifiers) const {
        pugi::xml_document doc;
        // An edit that breaks the markup comes back as this problem. It doesn't hold the text a
        // case looks for, so such a case fails and doesn't pass by accident.
        if (!doc.load_string(text.c_str())) return {"not XML"};
        return CheckWorlds(doc, identifiers);
    }
};

// Replaces the one occurrence of `from`; an empty result when there is none, so that a case whose
// text went stale fails instead of passing unbroken.
std::string Replaced(const std::string& text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    // A second occurrence is refused as well as none: the fault would otherwise land in whichever
    // element comes first, perhaps not the one the case names. The second search starts one
    // character on, so overlapping matches count too.
    if (at == std::string::npos || text.find(from, at + 1) != std::string::npos) return "";
    std::string out = text;
    out.replace(at, from.size(), to);
    return out;
}

TEST(WorldRules, TheSoundCatalogueNamesNothing) {
    Fixture f;
    // Pins the size of the identifier fixture, so that an entry added or lost there shows up here
    // and not as a puzzling failure in a later case.
    EXPECT_EQ(f.ids.size(), 25u);
    EXPECT_EQ(Joined(f.Check(f.worlds, f.ids)), "");
    // The textures it names, for the reference check.
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(f.worlds.c_str()));
    std::vector<std::string> textures;
    // The optional third argument collects the texture paths. The returned problems are ignored
    // because the same catalogue was found sound just above.
    CheckWorlds(doc, f.ids, &textures);
    // Asks only that these paths are among those collected; order, repeats and further paths don't
    // matter.
    for (const char* t :
         {"map/isle-unlock.png", "map/Home/piece1.png", "ingredients/Isle.png", "postcards/cove.png",
          "tracks/Garden/tracks.png", "tracks/Cove/tracks.png", "map/track-buttons.png"})
        EXPECT_NE(std::find(textures.begin(), textures.end(), t), textures.end()) << t;
}

// A case edits the text, drops an identifier, or could do both, and passes when the expected words
// occur somewhere in the problems. Other problems are allowed beside them, since one edit can
// break several rules: a renamed key, for instance, no longer matches the identifiers, which are
// left unchanged.
TEST(WorldRules, EachPlantedFaultIsNamed) {
    struct Case {
        const char* what;
        // Unless everywhere is set, from must occur exactly once in the fixture. Where similar
        // elements repeat, it takes in the following line up to something distinctive, such as the
        // transition's x of 50, so the fixture's indentation is part of the match. Left empty, it
        // means the catalogue is not edited.
        std::string from, to;
        const char* named;
        // The members are filled in by position, so a case that sets everywhere has to write
        // nullptr here first.
        const char* dropIdentifier = nullptr;
        // Needed for keys because a key stands in its opening and closing tags, in its uid and in
        // the names built from it. Changing the opening tag alone would leave text that doesn't
        // parse.
        bool everywhere = false;  // replace every occurrence (a renamed key: its tags and its mentions)
    };
    // The values sit just past a limit or break one form. Index 4 turned into 5 leaves 3 and 5
    // with a gap between them; ten map pieces exceed the nine allowed, and removing the only piece
    // falls below the one required.
    const std::vector<Case> cases = {
        // Indices.
        {"index repeated", "index=\"2\"", "index=\"1\"", "track Garden_Shed repeats index 1 of Garden_Lawn"},
        {"index repeated across worlds", "index=\"3\"", "index=\"2\"", "track Cove_Rock repeats index 2"},
        {"indices broken", "index=\"4\"", "index=\"5\"", "world Isle indices break between 3 and 5"},
        {"index not whole", "index=\"2\"", "index=\"2.5\"", "track Garden_Shed has no whole index"},
        {"index missing", " index=\"3\"", "", "track Cove_Rock has no whole index"},
        {"no index 1", "index=\"1\"", "index=\"0\"", "no track has index 1"},
        // Keys.
        {"track key with an underscore", "Shed", "She_d", "track key She_d holds \"_\"", nullptr, true},
        {"area key with an underscore", "Cove", "Co_ve", "area key Co_ve holds \"_\"", nullptr, true},
        {"track key read as a list entry", "Rock", "track",
         "track key track would be read as a list entry of tracks", nullptr, true},
        {"track uid other than its key", "uid=\"Reef\"", "uid=\"Reefs\"",
         "track Cove_Reef has a uid other than its key"},
        {"world uid other than its key", "<Isle uid=\"Isle\">", "<Isle uid=\"Island\">",
         "world Isle has a uid other than its key"},
        {"name key that reads as a number", "name=\"rockKey\"", "name=\"1e5\"",
         "track Cove_Rock name key 1e5 reads as a number"},
        {"area name key that reads as a flag", "name=\"coveKey\"", "name=\"true\"",
         "area Cove name key true"},
        {"track without a name", " name=\"shedKey\"", "", "track Garden_Shed has no name"},
        {"area without a name", " name=\"gardenKey\"", "", "area Garden has no name"},
        // Identifiers.
        {"track identifier missing", "", "", "track Cove_Reef lacks identifier Cove_Reef", "Cove_Reef"},
        {"time medal missing", "", "", "lacks identifier medal_Garden_Lawn_time", "medal_Garden_Lawn_time"},
        {"ingredients medal missing", "", "", "lacks identifier medal_Cove_Rock_ingredients",
         "medal_Cove_Rock_ingredients"},
        {"win medal missing", "", "", "lacks identifier medal_Garden_Shed_win", "medal_Garden_Shed_win"},
        {"ball medal missing", "", "", "lacks identifier medal_Cove_Reef_ball", "medal_Cove_Reef_ball"},
        {"ball unlock missing", "", "", "lacks identifier Garden_Lawn_ballUnlock", "Garden_Lawn_ballUnlock"},
        {"world purchase missing", "", "", "world Isle unlock names unknown identifier world_Isle",
         "world_Isle"},
        {"requirement attribute unknown", "m1=\"medal_Garden_Lawn_win\"", "m1=\"medal_Garden_Lawn_won\"",
         "track Garden_Shed requires unknown identifier medal_Garden_Lawn_won"},
        {"requirement element unknown", "<m1>medal_Cove_Rock_win</m1>", "<m1>medal_Cove_Stone_win</m1>",
         "track Cove_Reef requires unknown identifier medal_Cove_Stone_win"},
        {"way in unknown", "<any Garden_Shed=\"1\"/>", "<any Garden_Hut=\"1\"/>",
         "track Cove_Reef lists unknown identifier Garden_Hut"},
        // One open track per world.
        {"no open track in a world", "<Rock uid=\"Rock\" index=\"3\" name=\"rockKey\" rect=\"0 0 0.25 0.5\">",
         "<Rock uid=\"Rock\" index=\"3\" name=\"rockKey\" rect=\"0 0 0.25 0.5\"><requirements><all "
         "m1=\"medal_Garden_Shed_win\"/></requirements>",
         "world Isle has no track open when it is entered"},
        // Cells.
        {"rect as an element", "rect=\"0 0 0.25 0.5\" ballDifficulty=\"1\">",
         "ballDifficulty=\"1\"><rect>0 0 0.25 0.5</rect>",
         "Home/areas/Garden/tracks/Lawn has a rect element; a rect must be an attribute"},
        {"rect of three parts", "rect=\"0.25 0 0.25 0.5\" isLong", "rect=\"0.25 0 0.25\" isLong",
         "track Garden_Shed has no rect of four numbers"},
        {"rect with a word",
         "rect=\"0.25 0 0.25 0.5\">\n                        <requirements>\n                            "
         "<all>",
         "rect=\"0.25 0 half 0.5\">\n                        <requirements>\n                            "
         "<all>",
         "track Cove_Reef has no rect of four numbers"},
        {"map image without rect",
         "<image file=\"map/track-buttons.png\" rect=\"0 0 0.25 1\"/>\n                            "
         "<transition x=\"50\"",
         "<image file=\"map/track-buttons.png\"/>\n                            <transition x=\"50\"",
         "track Cove_Rock map image has no rect"},
        {"loading picture rect broken", "<image file=\"postcards/cove.png\" rect=\"0 0 1 1\"/>",
         "<image file=\"postcards/cove.png\" rect=\"0 0 1\"/>",
         "area Cove loading image has no rect of four numbers"},
        // Fields.
        {"ball difficulty out of range", "ballDifficulty=\"1\"", "ballDifficulty=\"5\"",
         "track Garden_Lawn ballDifficulty is not 1 to 4"},
        {"isLong not a flag", "isLong=\"true\"", "isLong=\"yes\"",
         "track Garden_Shed isLong is neither true nor false"},
        {"enabled not a flag", "enabled=\"false\"", "enabled=\"no\"",
         "area Cove enabled is neither true nor false"},
        {"spawn not numbers", "<spawn x=\"0\" y=\"20\"/>", "<spawn x=\"left\" y=\"20\"/>",
         "track Garden_Lawn spawn x and y are not numbers"},
        {"map position outside the map", "<position x=\"0.6\" y=\"0.5\"/>", "<position x=\"1.6\" y=\"0.5\"/>",
         "track Cove_Reef map position is not a fraction of the map"},
        {"map transition not percent", "<transition x=\"20\" y=\"30\"/>", "<transition x=\"20\" y=\"300\"/>",
         "track Garden_Lawn map transition is not in percent"},
        {"map image without file",
         "<image file=\"map/track-buttons.png\" rect=\"0 0 0.25 1\"/>\n                            "
         "<transition x=\"60\"",
         "<image rect=\"0 0 0.25 1\"/>\n                            <transition x=\"60\"",
         "track Cove_Reef map image names no texture"},
        {"tracks without loading",
         "<loading>\n                    <image file=\"postcards/garden.png\" rect=\"0 0 1 1\"/>\n           "
         "     </loading>",
         "", "area Garden has tracks but no loading"},
        // Worlds.
        {"world without price", "price=\"40\" ", "", "world Isle unlock lacks price or emerald"},
        {"free world without emerald", "price=\"0\" emerald=\"0\"", "price=\"0\"",
         "world Home unlock lacks price or emerald"},
        {"bought world without banner", " image=\"map/isle-unlock.png\"", "",
         "world Isle unlock image names no texture"},
        {"world without unlock", "<unlock guidId=\"none\" price=\"0\" emerald=\"0\"/>", "",
         "world Home has no unlock"},
        {"world without pieces", "<piece file=\"map/Home/piece1.png\"/>", "",
         "world Home has 0 map pieces (1 to 9)"},
        {"ten pieces", "<piece file=\"map/Home/piece1.png\"/>",
         "<piece file=\"a\"/><piece file=\"a\"/><piece file=\"a\"/><piece file=\"a\"/><piece file=\"a\"/>"
         "<piece file=\"a\"/><piece file=\"a\"/><piece file=\"a\"/><piece file=\"a\"/><piece file=\"a\"/>",
         "world Home has 10 map pieces (1 to 9)"},
        {"world without map characters",
         "<mapCharacters path=\"data/game/res/menuItems/map-characters-isle.xml\"/>", "",
         "world Isle has no mapCharacters path"},
        {"world without ingredients", "<ingredients file=\"ingredients/Home.png\"/>", "",
         "world Home ingredients names no texture"},
        {"root with an attribute", "<worlds>", "<worlds version=\"2\">", "the root element has attributes"},
    };
    Fixture f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, so that faults don't pile up.
        std::string text = f.worlds;
        if (c.everywhere) {
            // The search resumes behind the inserted text, so a replacement that contained the
            // searched word would not be found again and loop forever. A word that is no longer in
            // the fixture changes nothing here and is caught below, where the problems must not be
            // empty.
            for (auto at = text.find(c.from); at != std::string::npos;
                 at = text.find(c.from, at + c.to.size()))
                text.replace(at, c.from.size(), c.to);
        } else if (!c.from.empty()) {
            text = Replaced(f.worlds, c.from, c.to);
            // Tells a stale case apart from a rule that no longer works. Being an ASSERT, it ends
            // the whole test, so the cases after it don't run.
            ASSERT_FALSE(text.empty()) << "the case's text is not once in the fixture: " << c.from;
        }
        // The identifiers are copied too, as dropping one must not affect the following cases.
        auto ids = f.ids;
        if (c.dropIdentifier) {
            // The erase has to remove exactly one name; a misspelt or outdated one would otherwise
            // leave the set whole and the case without its fault.
            ASSERT_EQ(ids.erase(c.dropIdentifier), 1u);
        }
        const Problems problems = f.Check(text, ids);
        ASSERT_FALSE(problems.empty());
        EXPECT_NE(Joined(problems).find(c.named), std::string::npos) << Joined(problems);
    }
}

TEST(WorldRules, KeysThatReadAsNumbersAreNamed) {
    // No XML tag reads as a number, but a catalogue made by a program can hold one.
    Fixture f;
    // A plain number, a hexadecimal one, one with an exponent, and one with a sign and no digit
    // before the point: each form has to be recognised.
    for (const char* key : {"12", "0x1f", "1e3", "-.5"}) {
        SCOPED_TRACE(key);
        pugi::xml_document doc;
        // Parsed again for every key, because the lookups below go by the names Rock and Garden,
        // which the previous round has overwritten.
        ASSERT_TRUE(doc.load_string(f.worlds.c_str()));
        auto rock = doc.select_node("//areas/Cove/tracks/Rock").node();
        rock.set_name(key);
        // The uid follows the new key, so that the track doesn't also break the rule that the two
        // are equal.
        rock.attribute("uid") = key;
        auto garden = doc.select_node("//areas/Garden").node();
        // The added 0 keeps the area's key a number but makes it differ from the track's: 12
        // becomes 120, 1e3 becomes 1e30, and -.5 becomes -.50. The two messages can then be told
        // apart.
        garden.set_name((std::string(key) + "0").c_str());
        // Calls CheckWorlds on the changed tree directly; Fixture::Check takes text, and tags with
        // such names would not parse.
        const std::string problems = Joined(CheckWorlds(doc, f.ids));
        EXPECT_NE(problems.find(std::string("track key ") + key + " reads as a number"), std::string::npos)
            << problems;
        EXPECT_NE(problems.find(std::string("area key ") + key + "0 reads as a number"), std::string::npos)
            << problems;
    }
}

TEST(WorldRules, NoWorldAtAll) {
    Fixture f;
    // Here the root element exists but is empty, which is a different problem from the missing
    // root below.
    EXPECT_NE(Joined(f.Check("<worlds/>", f.ids)).find("no world"), std::string::npos);
    pugi::xml_document empty;
    // A document that was never loaded has no root. The exact comparison shows that the check
    // reports this and nothing further.
    EXPECT_EQ(Joined(CheckWorlds(empty, f.ids)), "worlds: no root element\n");
}

}  // namespace
}  // namespace Vesk::datacheck
