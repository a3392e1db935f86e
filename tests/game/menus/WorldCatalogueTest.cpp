// The typed view over the world catalogue: order, defaults and conversions, the values that do
// not fit, and the shipped catalogue as the menus see it.
#include <gtest/gtest.h>

#include <functional>
#include <pugixml.hpp>
#include <set>
#include <string>

#include "engine/xml/DataConverter.h"
#include "game/Globals.h"
#include "game/menus/WorldCatalogue.h"
#include "support/TestSupport.h"

namespace Vesk {
namespace {

// Reads a catalogue file into a table as FromTable expects it: the root element is handed to the
// converter, so its children become the entries keyed by world. EXPECT_TRUE does not stop the
// test, so after a failed load the conversion still runs on an empty node and the checks that
// follow fail too, next to the path printed here.
TablePtr ReadCatalogue(const std::string& path) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_file(path.c_str())) << path;
    auto worlds = Table::Make();
    AnyXmlToTable(doc.document_element(), worlds);
    return worlds;
}

// The same conversion for a catalogue written out in the test. On a parse failure the whole text
// is printed, which helps because the cases below glue it together from pieces.
TablePtr ReadCatalogueText(const std::string& xml) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(xml.c_str())) << xml;
    auto worlds = Table::Make();
    AnyXmlToTable(doc.document_element(), worlds);
    return worlds;
}

// Ends each line with a newline, so only an empty list gives "". Comparing the result with ""
// therefore checks that there are no problems, and a failure prints the ones there are.
std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

// Looks for the part anywhere within a line, so a test can name just the telling fragment of a
// message. An empty list mentions nothing.
bool Mentions(const std::vector<std::string>& lines, const std::string& part) {
    for (const auto& l : lines)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

// Reads the fixture anew on each call, so no test depends on what another did with its catalogue.
WorldCatalogue Small() {
    return WorldCatalogue::FromTable(
        ReadCatalogue(testing::SourcePath("tests/game/menus/fixtures/worlds-small.xml")));
}

TEST(WorldCatalogueOrder, WorldsAreasAndTracksFollowTheTrackIndices) {
    const WorldCatalogue c = Small();
    // Checked before the order because an index that does not fit is replaced by 0, which could
    // move a track, its area and its world.
    EXPECT_EQ(Joined(c.Problems()), "");
    // An ASSERT, since the lines below index into the list and must not run when it is shorter.
    ASSERT_EQ(c.Worlds().size(), 2u);
    // The world of index 1 comes first whatever the file's order.
    EXPECT_EQ(c.Worlds()[0].key, "Home");
    EXPECT_EQ(c.Worlds()[1].key, "Bay");
    const auto& home = c.Worlds()[0];
    ASSERT_EQ(home.areas.size(), 3u);
    EXPECT_EQ(home.areas[0].key, "Garden");
    EXPECT_EQ(home.areas[1].key, "Pond");
    EXPECT_EQ(home.areas[2].key, "Attic");  // no tracks: last
    ASSERT_EQ(home.areas[1].tracks.size(), 2u);
    EXPECT_EQ(home.areas[1].tracks[0].uid, "Lily");
    EXPECT_EQ(home.areas[1].tracks[1].uid, "Reeds");
    // Home spans 1 to 3: Lawn is 1, Lily 2 and Reeds 3. Attic has no tracks and must not pull the
    // first index down to 0.
    EXPECT_EQ(home.FirstIndex(), 1);
    EXPECT_EQ(home.LastIndex(), 3);
    EXPECT_EQ(c.Worlds()[1].FirstIndex(), 4);

    std::vector<int> indices;
    // Tracks() runs through both worlds in one list. Comparing the gathered indices checks the
    // order and also that none is missing or listed twice.
    for (const CatalogueTrack* t : c.Tracks()) indices.push_back(t->index);
    EXPECT_EQ(indices, (std::vector<int>{1, 2, 3, 4}));
}

TEST(WorldCatalogueFields, WorldAreaAndTrackFieldsAreTyped) {
    const WorldCatalogue c = Small();
    const CatalogueWorld* home = c.FindWorld("Home");
    const CatalogueWorld* bay = c.FindWorld("Bay");
    ASSERT_TRUE(home && bay);
    EXPECT_TRUE(home->IsFree());
    EXPECT_EQ(home->price, 0);
    EXPECT_EQ(home->pieces, (std::vector<std::string>{"map/Home/piece1.png", "map/Home/piece2.png"}));
    EXPECT_EQ(home->mapCharactersPath, "data/game/res/menuItems/map-characters-home.xml");
    EXPECT_EQ(home->ingredientsFile, "ingredients/Home.png");
    EXPECT_FALSE(bay->IsFree());
    EXPECT_EQ(bay->unlockGuidId, "world_Bay");
    EXPECT_EQ(bay->price, 40);
    EXPECT_EQ(bay->emerald, 5);
    EXPECT_EQ(bay->unlockImage, "map/bay-unlock.png");
    // An unknown key gives a null pointer and not an empty world, so callers have to test the
    // result.
    EXPECT_EQ(c.FindWorld("Moon"), nullptr);

    const CatalogueArea* pond = c.FindArea("Pond");
    ASSERT_TRUE(pond);
    EXPECT_EQ(pond->worldKey, "Home");
    EXPECT_EQ(pond->nameKey, "pondKey");
    EXPECT_TRUE(pond->enabled);
    ASSERT_TRUE(pond->loadingImage);
    EXPECT_EQ(pond->loadingImage->file, "postcards/pond.png");
    EXPECT_FALSE(c.FindArea("Attic")->enabled);
    EXPECT_FALSE(c.FindArea("Attic")->loadingImage);
    EXPECT_FALSE(c.FindArea("Garden")->loadingImage);  // a loading element without a picture

    const CatalogueTrack* reeds = c.FindTrack("Pond", "Reeds");
    ASSERT_TRUE(reeds);
    EXPECT_EQ(reeds->index, 3);
    EXPECT_EQ(reeds->nameKey, "reedsKey");
    EXPECT_TRUE(reeds->isLong);  // written as a child element
    // This 4 and the spawn below differ from the defaults, 2 and {0, 20}, so the checks fail if
    // the values are not read from the file.
    EXPECT_EQ(reeds->ballDifficulty, 4);
    EXPECT_EQ(reeds->rect, (Rect{0.5, 0, 0.25, 1}));  // the missing height is the whole sheet
    EXPECT_EQ(reeds->spawn, (CataloguePoint{2, 18}));
    // Vectors compare element by element, so the order of the requirements counts here as well as
    // their names.
    EXPECT_EQ(reeds->requiresAll,
              (std::vector<std::string>{"medal_Garden_Lawn_win", "medal_Pond_Lily_time"}));
    EXPECT_EQ(reeds->requiresAny, (std::vector<std::string>{"Pond_Lily"}));
    EXPECT_TRUE(reeds->HasRequirements());
    EXPECT_EQ(reeds->mapPosition, (CataloguePoint{0.75, 0.5}));
    EXPECT_EQ(reeds->mapTransition, (CataloguePoint{75, 50}));
    EXPECT_EQ(reeds->mapImage.file, "map/track-buttons.png");
    EXPECT_EQ(reeds->mapImage.rect, (Rect{0.5, 0, 0.25, 1}));
    // Compares pointers: the track must refer to the very table inside its area's record, not to a
    // copy with equal contents.
    EXPECT_EQ(reeds->record, c.FindArea("Pond")->record->GetTable("tracks")->GetTable("Reeds"));

    EXPECT_TRUE(c.FindTrack("Pond", "Lily")->isLong);  // written as an attribute: the same

    const CatalogueTrack* lawn = c.TrackByIndex(1);
    ASSERT_TRUE(lawn);
    EXPECT_EQ(lawn->uid, "Lawn");
    EXPECT_FALSE(lawn->HasRequirements());
    EXPECT_EQ(lawn->Identifier(), "Garden_Lawn");
    // The same form as the entries of requiresAll, such as the one Reeds asks for above. If the
    // two drift apart, a requirement no longer matches the medal it names.
    EXPECT_EQ(lawn->MedalIdentifier("win"), "medal_Garden_Lawn_win");
    EXPECT_EQ(lawn->BallUnlockIdentifier(), "Garden_Lawn_ballUnlock");
    EXPECT_EQ(lawn->SheetFile(), "tracks/Garden/tracks.png");
    EXPECT_EQ(lawn->Folder(), "data/game/tracks/Garden/Lawn/");
    // The fixture's indices end at 4, so 5 is the first one past the end.
    EXPECT_EQ(c.TrackByIndex(5), nullptr);
    // Lawn exists, but in Garden: the area and the uid must both match.
    EXPECT_EQ(c.FindTrack("Pond", "Lawn"), nullptr);
}

TEST(WorldCatalogueFields, DefaultsOfTheOptionalFields) {
    const WorldCatalogue c = Small();
    const CatalogueTrack* pier = c.FindTrack("Harbour", "Pier");
    ASSERT_TRUE(pier);
    EXPECT_FALSE(pier->isLong);
    // The same value that an out-of-range difficulty falls back to in EachUnusableValueIsNamed.
    EXPECT_EQ(pier->ballDifficulty, 2);
    EXPECT_EQ(pier->spawn, (CataloguePoint{0, 20}));
    EXPECT_TRUE(pier->requiresAll.empty());
    EXPECT_TRUE(pier->requiresAny.empty());
}

TEST(WorldCatalogueFields, NinePiecesOrOne) {
    std::string nine;
    for (int i = 1; i <= 9; ++i) nine += "<piece file=\"p" + std::to_string(i) + ".png\"/>";
    // Runs once with nine pieces and once with one. The first and last names show that the file's
    // order is kept; with a single piece both are p1.png.
    for (const auto& [pieces, count] :
         std::vector<std::pair<std::string, std::size_t>>{{nine, 9}, {"<piece file=\"p1.png\"/>", 1}}) {
        const auto c = WorldCatalogue::FromTable(ReadCatalogueText(
            "<w><A uid=\"A\"><unlock guidId=\"none\" price=\"0\" emerald=\"0\"/><pieces>" + pieces +
            "</pieces><mapCharacters path=\"m.xml\"/><ingredients file=\"i.png\"/><areas/></A></w>"));
        ASSERT_EQ(c.Worlds().size(), 1u);
        ASSERT_EQ(c.Worlds()[0].pieces.size(), count);
        EXPECT_EQ(c.Worlds()[0].pieces.front(), "p1.png");
        EXPECT_EQ(c.Worlds()[0].pieces.back(), "p" + std::to_string(count) + ".png");
    }
}

// Values that do not fit take their defaults and are named.
TEST(WorldCatalogueProblems, EachUnusableValueIsNamed) {
    // The text around each case's track: one world A with one area R, complete in itself, so that
    // a reported problem can only come from the track put between head and tail.
    const std::string head =
        "<w><A uid=\"A\"><unlock guidId=\"none\" price=\"0\" emerald=\"0\"/><pieces><piece "
        "file=\"p.png\"/></pieces>"
        "<mapCharacters path=\"m.xml\"/><ingredients file=\"i.png\"/><areas><R name=\"r\"><loading/><tracks>";
    const std::string tail = "</tracks></R></areas></A></w>";
    // Kept apart from head so that the "no map" case can leave it out.
    const std::string map =
        "<map><position x=\"0.5\" y=\"0.5\"/><image file=\"b.png\" rect=\"0 0 1 1\"/><transition x=\"1\" "
        "y=\"2\"/></map>";
    // One faulty track: a label for the failure trace, the track's element, a fragment its problem
    // must contain, and a check of the value that took the bad one's place.
    struct Case {
        const char* what;
        std::string track;
        const char* named;
        // Null where only the message matters. The loop tests it before the call, since calling an
        // empty std::function throws.
        std::function<void(const CatalogueTrack&)> check;
    };
    const std::vector<Case> cases = {
        {"ball difficulty out of range",
         "<T uid=\"T\" index=\"1\" name=\"n\" rect=\"0 0 1 1\" ballDifficulty=\"5\">" + map + "</T>",
         "ballDifficulty", [](const CatalogueTrack& t) { EXPECT_EQ(t.ballDifficulty, 2); }},
        {"index not whole", "<T uid=\"T\" index=\"1.5\" name=\"n\" rect=\"0 0 1 1\">" + map + "</T>", "index",
         [](const CatalogueTrack& t) { EXPECT_EQ(t.index, 0); }},
        {"index missing", "<T uid=\"T\" name=\"n\" rect=\"0 0 1 1\">" + map + "</T>", "no index",
         [](const CatalogueTrack& t) { EXPECT_EQ(t.index, 0); }},
        {"rect as a child element",
         "<T uid=\"T\" index=\"1\" name=\"n\"><rect>0 0 0.5 0.5</rect>" + map + "</T>",
         "must be an attribute", [](const CatalogueTrack& t) { EXPECT_EQ(t.rect, Rect{}); }},
        {"rect missing", "<T uid=\"T\" index=\"1\" name=\"n\">" + map + "</T>", "no rect", nullptr},
        {"rect part not a number", "<T uid=\"T\" index=\"1\" name=\"n\" rect=\"0 zero 1 1\">" + map + "</T>",
         "rect part y", nullptr},
        {"uid differs", "<T uid=\"U\" index=\"1\" name=\"n\" rect=\"0 0 1 1\">" + map + "</T>", "differs",
         [](const CatalogueTrack& t) { EXPECT_EQ(t.uid, "T"); }},
        {"no name", "<T uid=\"T\" index=\"1\" rect=\"0 0 1 1\">" + map + "</T>", "no name", nullptr},
        {"isLong neither true nor false",
         "<T uid=\"T\" index=\"1\" name=\"n\" rect=\"0 0 1 1\" isLong=\"yes\">" + map + "</T>", "isLong",
         [](const CatalogueTrack& t) { EXPECT_FALSE(t.isLong); }},
        {"no map", "<T uid=\"T\" index=\"1\" name=\"n\" rect=\"0 0 1 1\"/>", "no map", nullptr},
        {"spawn without y",
         "<T uid=\"T\" index=\"1\" name=\"n\" rect=\"0 0 1 1\"><spawn x=\"3\"/>" + map + "</T>",
         "spawn: no y",
         [](const CatalogueTrack& t) {
             // Only the missing part falls back: x keeps the 3 that was written, y takes 20 from
             // the default {0, 20}.
             EXPECT_EQ(t.spawn, (CataloguePoint{3, 20}));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto view = WorldCatalogue::FromTable(ReadCatalogueText(head + c.track + tail));
        EXPECT_TRUE(Mentions(view.Problems(), c.named)) << Joined(view.Problems());
        // The message must also say where the fault is, as area and track. The track goes by its
        // element name T, even in the case whose uid says U.
        EXPECT_TRUE(Mentions(view.Problems(), "track R/T")) << Joined(view.Problems());
        // A faulty value does not remove its track: it can still be found, with the default in
        // place.
        const CatalogueTrack* t = view.FindTrack("R", "T");
        ASSERT_TRUE(t);
        if (c.check) c.check(*t);
    }
    // And the sound one names nothing.
    const auto good = WorldCatalogue::FromTable(ReadCatalogueText(
        head + "<T uid=\"T\" index=\"1\" name=\"n\" rect=\"0 0 1 1\">" + map + "</T>" + tail));
    EXPECT_EQ(Joined(good.Problems()), "");
}

TEST(WorldCatalogueProblems, WorldFieldsThatAreMissing) {
    // A has nothing but a uid that contradicts its element name, and N holds text where a record
    // belongs, so one catalogue brings out all the messages below.
    const auto c = WorldCatalogue::FromTable(ReadCatalogueText("<w><A uid=\"B\"/><N>text</N></w>"));
    const auto& p = c.Problems();
    for (const char* named :
         {"world A: uid B differs", "world A: no unlock", "world A: no map pieces",
          "world A mapCharacters: no path", "world A: no areas", "world N: not a world record"})
        EXPECT_TRUE(Mentions(p, named)) << named << "\n" << Joined(p);
    // A stays in spite of its problems, while N is reported and left out.
    ASSERT_EQ(c.Worlds().size(), 1u);
    // Without an unlock element a world counts as free.
    EXPECT_TRUE(c.Worlds()[0].IsFree());
    // With no tracks the first index is 0, which lies below the real indices, as those start at 1.
    EXPECT_EQ(c.Worlds()[0].FirstIndex(), 0);
}

TEST(WorldCatalogueProblems, ALockedWorldNeedsItsBannerAFreeOneDoesNot) {
    // Shared by both catalogues, so they differ only in the unlock element. Neither gives an
    // image.
    const std::string rest =
        "<pieces><piece file=\"p.png\"/></pieces><mapCharacters path=\"m\"/><ingredients "
        "file=\"i\"/><areas/>";
    const auto locked = WorldCatalogue::FromTable(ReadCatalogueText(
        "<w><A uid=\"A\"><unlock guidId=\"world_A\" price=\"3\" emerald=\"1\"/>" + rest + "</A></w>"));
    EXPECT_TRUE(Mentions(locked.Problems(), "world A unlock: no image")) << Joined(locked.Problems());
    // The guidId "none" is what makes the world free: a price of 7 does not lock it, and the
    // absent image is no problem.
    const auto free = WorldCatalogue::FromTable(ReadCatalogueText(
        "<w><A uid=\"A\"><unlock guidId=\"none\" price=\"7\" emerald=\"2\"/>" + rest + "</A></w>"));
    EXPECT_EQ(Joined(free.Problems()), "");
    EXPECT_EQ(free.Worlds()[0].price, 7);  // read for a free world too
    EXPECT_EQ(free.Worlds()[0].emerald, 2);
}

TEST(WorldCatalogueTable, NoTableGivesAnEmptyCatalogue) {
    // A null table is accepted, and the lookups on the resulting catalogue answer null as for any
    // unknown key.
    const auto c = WorldCatalogue::FromTable(nullptr);
    EXPECT_TRUE(c.Empty());
    EXPECT_TRUE(c.Tracks().empty());
    EXPECT_EQ(c.TrackByIndex(1), nullptr);
    EXPECT_EQ(c.FindArea("Beach"), nullptr);
}

TEST(WorldCatalogueTable, FromGlobalsReadsTheGameCatalogue) {
    Globals& g = G();
    // The globals are shared with the other tests in the process, so the table is put back at the
    // end. The checks in between are EXPECTs, which do not return early; a failed ASSERT would
    // skip the restoring line.
    const TablePtr saved = g.global;
    g.global = Table::Make(
        {{"worlds", ReadCatalogue(testing::SourcePath("tests/game/menus/fixtures/worlds-small.xml"))}});
    const auto c = WorldCatalogue::FromGlobals();
    EXPECT_EQ(c.Tracks().size(), 4u);
    // First a global table without a worlds entry, then no global table at all: both must give an
    // empty catalogue.
    g.global = Table::Make();
    EXPECT_TRUE(WorldCatalogue::FromGlobals().Empty());
    g.global = nullptr;
    EXPECT_TRUE(WorldCatalogue::FromGlobals().Empty());
    g.global = saved;
}

// The shipped catalogue as the menus read it.
TEST(WorldCatalogueShipped, TwoWorldsFiveAreasTwentyEightTracks) {
    const auto c = WorldCatalogue::FromTable(ReadCatalogue(testing::SourcePath("data/game/worlds.xml")));
    // A value in the shipped file that does not fit shows up here with its message. Adding or
    // moving worlds, areas or tracks means changing the expectations below along with the file.
    EXPECT_EQ(Joined(c.Problems()), "");
    ASSERT_EQ(c.Worlds().size(), 2u);
    EXPECT_EQ(c.Worlds()[0].key, "Verururezodu");
    EXPECT_TRUE(c.Worlds()[0].IsFree());
    EXPECT_EQ(c.Worlds()[1].key, "ZappelsIsland");
    EXPECT_FALSE(c.Worlds()[1].IsFree());
    std::vector<std::string> areas;
    for (const auto& w : c.Worlds())
        for (const auto& a : w.areas) areas.push_back(a.key);
    EXPECT_EQ(areas,
              (std::vector<std::string>{"Fennokhouse", "Beach", "Hat", "ZappelsIsland", "ZappelsIslandHat"}));
    const auto tracks = c.Tracks();
    ASSERT_EQ(tracks.size(), 28u);
    // Position i must hold index i + 1, so the 28 tracks carry 1 to 28 with no gap and no
    // duplicate.
    for (std::size_t i = 0; i < tracks.size(); ++i) EXPECT_EQ(tracks[i]->index, static_cast<int>(i) + 1);
    // Each world's tracks hold one unbroken run, and each world has a track without requirements.
    for (const auto& w : c.Worlds()) {
        int count = 0, open = 0;
        for (const auto& a : w.areas)
            for (const auto& t : a.tracks) count += 1, open += t.HasRequirements() ? 0 : 1;
        // A gap would make the span larger than the count: tracks 1, 2 and 4 span 4 places but are
        // only 3.
        EXPECT_EQ(w.LastIndex() - w.FirstIndex() + 1, count) << w.key;
        EXPECT_GE(open, 1) << w.key;
    }
    const CatalogueTrack* beach1 = c.FindTrack("Beach", "Track1");
    ASSERT_TRUE(beach1);
    // The requirement reaches into another area: Beach opens with a win on Fennokhouse's fourth
    // track, and from there Track2 asks for a win on Track1.
    EXPECT_EQ(beach1->requiresAll, (std::vector<std::string>{"medal_Fennokhouse_Track4_win"}));
    EXPECT_EQ(c.FindTrack("Beach", "Track2")->requiresAll,
              (std::vector<std::string>{"medal_Beach_Track1_win"}));
    EXPECT_TRUE(c.FindTrack("Beach", "Hidden")->isLong);
    EXPECT_EQ(c.TrackByIndex(1)->Identifier(), "Fennokhouse_Track1");
}

}  // namespace
}  // namespace Vesk
