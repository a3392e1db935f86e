// The data checks themselves: each fault they exist for is planted in a small copy and must be
// reported, while the sound original passes.
#include <gtest/gtest.h>

#include <fstream>

#include "game/datacheck/DataChecks.h"
#include "support/TestSupport.h"

namespace Vesk::datacheck {
namespace {

// The XML catalogues are read from the source tree, while pictures and sounds come from the build
// tree. Tests that use kGenerated therefore need the game data to have been built first.
const fs::path kSource = fs::path(FENNOK_SOURCE_DIR) / "data" / "game";
const fs::path kGenerated = fs::path(FENNOK_BUILD_DIR) / "data" / "game";

// A substring match on one problem is enough, and further problems do not fail the test. That
// matters because one planted fault may break several rules at once.
bool Mentions(const Problems& problems, const std::string& text) {
    for (const auto& p : problems)
        if (p.find(text) != std::string::npos) return true;
    return false;
}

// Comparing the joined text with "" instead of testing for emptiness makes a failing test print
// every problem found.
std::string Join(const Problems& problems) {
    std::string out;
    for (const auto& p : problems) out += p + "\n";
    return out;
}

// Binary mode keeps newlines and MP3 bytes as given. The temporary stream closes at the end of the
// statement, so the file is complete on disk before a check opens it. An existing file is
// overwritten, which lets loops reuse one name.
void Write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened gives an empty string, not an error, so callers have to assert on
// the content before they rely on it.
std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ReadsAsNumber, MatchesTheTableReaders) {
    // Outer spaces, a 0x prefix, an exponent and a bare leading or trailing point count as
    // numbers. Text that merely starts like one does not: "1qepdf", "1e" and "0x1g" must be read
    // to the end to be refused. The words "inf" and "nan" are refused too, although strtod would
    // take them.
    const std::pair<const char*, bool> cases[] = {
        {"12", true},      {" 7 ", true},     {"0x1f", true},  {"1e3", true},    {"-.5", true},   {"3.", true},
        {"Track1", false}, {"1qepdf", false}, {"inf", false},  {"nan", false},   {"", false},     {"1e", false},
        {"e5", false},     {"0x", false},     {"1 2", false},  {"Hidden", false}, {"0x1g", false},
    };
    // The quotes in the message make the empty and the space-padded texts visible when a case
    // fails.
    for (auto [text, number] : cases) EXPECT_EQ(ReadsAsNumber(text), number) << '"' << text << '"';
}

TEST(Atlas, ParsesPagesAndRegionsAndRefusesBrokenOnes) {
    std::string error;
    // The blank line ends the first page, so "foot" belongs to page index 1. The second page
    // leaves out format, filter and repeat and writes its numbers without spaces, which shows that
    // both forms are accepted.
    auto atlas = ParseAtlas("a.png\n\tsize: 64, 32\n\tformat: RGBA8888\n\tfilter: Linear, Linear\n\trepeat: none\n"
                            "head\n\tbounds: 2, 2, 20, 10\n\nb.png\n\tsize: 16,16\nfoot\n\tbounds: 0,0,16,16\n",
                            error);
    ASSERT_TRUE(atlas) << error;
    ASSERT_EQ(atlas->pages.size(), 2u);
    EXPECT_EQ(atlas->pages[0].width, 64);
    EXPECT_EQ(atlas->pages[1].file, "b.png");
    EXPECT_EQ(atlas->regions.at("foot").page, 1u);
    EXPECT_EQ(atlas->regions.at("head").width, 20);
    const char* broken[] = {
        "a.png\n\tsize: 64, 32\nhead\n",                                      // region without bounds
        "a.png\n\tsize: 64\nhead\n\tbounds: 0,0,1,1\n",                       // page size with one number
        "a.png\n\tsize: 8,8\nhead\n\tbounds: 0,0,1,1\nhead\n\tbounds: 0,0,1,1\n",  // region twice
        "a.png\n\tsize: 8,8\nhead\n\tbounds: 0,0,x,1\n",                      // bounds not numbers
        "",                                                                    // nothing
    };
    // The refusal alone is checked here; the wording left in error is free to change.
    for (const char* text : broken) EXPECT_FALSE(ParseAtlas(text, error)) << text;
}

TEST(Atlas, FileCheckFindsMissingPagesWrongSizesAndRegionsOutside) {
    Vesk::testing::TempDir dir;
    // A real page from the build: 1 x 1 pictures are not needed, any PNG of known size does.
    const fs::path page = kGenerated / "textures/1080/poles.png";
    // The size is read from the picture instead of being written into the test, so the atlas
    // header below matches whatever dimensions the build produced.
    auto size = ReadPngSize(page);
    ASSERT_TRUE(size);
    fs::copy_file(page, dir.Path() / "p.png");
    const std::string head = "p.png\n\tsize: " + std::to_string(size->width) + ", " + std::to_string(size->height) + "\n";
    Write(dir.Path() / "good.atlas", head + "r\n\tbounds: 0, 0, 4, 4\n");
    EXPECT_EQ(Join(CheckAtlasFile(dir.Path() / "good.atlas")), "");
    // The region fits its declared 4x4 page and q.png is not in the directory, so the absent
    // picture is the one thing wrong.
    Write(dir.Path() / "page.atlas", "q.png\n\tsize: 4, 4\nr\n\tbounds: 0, 0, 4, 4\n");
    EXPECT_TRUE(Mentions(CheckAtlasFile(dir.Path() / "page.atlas"), "missing page q.png"));
    Write(dir.Path() / "size.atlas", "p.png\n\tsize: 4, 4\nr\n\tbounds: 0, 0, 4, 4\n");
    EXPECT_TRUE(Mentions(CheckAtlasFile(dir.Path() / "size.atlas"), "is not 4x4"));
    // The region starts two pixels before the right edge and is four wide, so it ends two pixels
    // outside. On a page 64 wide it would run from 62 to 66.
    Write(dir.Path() / "outside.atlas", head + "r\n\tbounds: " + std::to_string(size->width - 2) + ", 0, 4, 4\n");
    EXPECT_TRUE(Mentions(CheckAtlasFile(dir.Path() / "outside.atlas"), "region r lies outside"));
    EXPECT_TRUE(Mentions(CheckAtlasFile(dir.Path() / "none.atlas"), "atlas missing"));
}

// A small skeleton that passes; each case below breaks one thing in a copy.
nlohmann::json GoodSkeleton() {
    // The cases below rely on these links: root stands before its child hip, slot body hangs on
    // hip, and attachment "closed" has a path, so its region is "body-closed", not "closed". The
    // first rotate key has no time and the last attachment key has a null name; both are valid, as
    // is the empty idle animation. Every call parses the text anew, so a caller may damage its
    // result freely.
    return nlohmann::json::parse(R"({
      "skeleton": {"spine": "4.1.24", "width": 10, "height": 20},
      "bones": [{"name": "root"}, {"name": "hip", "parent": "root", "y": 5}],
      "slots": [{"name": "body", "bone": "hip", "attachment": "body"}],
      "skins": [{"name": "default", "attachments": {"body": {
          "body": {"width": 10, "height": 20},
          "closed": {"path": "body-closed", "width": 10, "height": 20}}}}],
      "animations": {
        "run": {"bones": {"hip": {"rotate": [{"value": 0}, {"time": 0.5, "value": 30, "curve": [0.6, 30, 0.8, 0]}, {"time": 1, "value": 0}],
                                  "translate": [{"time": 0, "x": 0, "y": 0}], "scale": [{"x": 1, "y": 1}]}},
                "slots": {"body": {"attachment": [{"time": 0.2, "name": "closed"}, {"time": 0.4, "name": null}],
                                   "rgba": [{"time": 0, "color": "ffffffff"}]}}},
        "idle": {}
      }})");
}

// Built by hand, so the skeleton tests depend neither on ParseAtlas nor on a file. The region
// names are the two that GoodSkeleton resolves to, and their 10 by 20 size equals that of the
// attachments.
Atlas GoodAtlas() {
    Atlas a;
    a.pages.push_back({"p.png", 64, 64});
    a.regions["body"] = {0, 0, 0, 10, 20};
    a.regions["body-closed"] = {0, 10, 0, 10, 20};
    return a;
}

// This is the baseline for the fault cases: if the untouched pair already had problems, a match
// there would not prove that the planted change caused it.
TEST(Skeleton, AGoodSkeletonPasses) {
    EXPECT_EQ(Join(CheckSkeleton(GoodSkeleton(), GoodAtlas(), {"run", "idle"}, "s")), "");
}

TEST(Skeleton, EachPlantedFaultIsReported) {
    struct Case {
        const char* what;
        std::function<void(nlohmann::json&, Atlas&)> breakIt;
        const char* expected;
    };
    // Each row makes one change, to the skeleton or to the atlas, and names a fragment of the
    // message it should cause. Erasing "body-closed" proves that lookup goes by path. Setting the
    // third rotate key to 0.1 gives the times 0, 0.5, 0.1, which breaks the order. The value "30"
    // is a string, so it must be refused although its text is numeric.
    const std::vector<Case> cases = {
        {"missing animation", [](nlohmann::json& s, Atlas&) { s["animations"].erase("idle"); }, "animation missing: idle"},
        {"region not in atlas", [](nlohmann::json&, Atlas& a) { a.regions.erase("body"); }, "region body missing"},
        {"region under path", [](nlohmann::json&, Atlas& a) { a.regions.erase("body-closed"); }, "region body-closed missing"},
        {"old version", [](nlohmann::json& s, Atlas&) { s["skeleton"]["spine"] = "3.8.99"; }, "spine version 4.x"},
        {"no size", [](nlohmann::json& s, Atlas&) { s["skeleton"].erase("height"); }, "width and height"},
        {"parent later", [](nlohmann::json& s, Atlas&) { s["bones"][1]["parent"] = "knee"; }, "no earlier parent"},
        {"slot bone", [](nlohmann::json& s, Atlas&) { s["slots"][0]["bone"] = "knee"; }, "names no bone"},
        {"slot shows unknown", [](nlohmann::json& s, Atlas&) { s["slots"][0]["attachment"] = "ghost"; }, "no skin holds"},
        {"skins as object", [](nlohmann::json& s, Atlas&) { s["skins"] = nlohmann::json::object(); }, "not a list of skins"},
        {"timeline bone", [](nlohmann::json& s, Atlas&) { s["animations"]["run"]["bones"]["knee"] = s["animations"]["run"]["bones"]["hip"]; }, "unknown bone knee"},
        {"keys out of order", [](nlohmann::json& s, Atlas&) { s["animations"]["run"]["bones"]["hip"]["rotate"][2]["time"] = 0.1; }, "out of time order"},
        {"value not number", [](nlohmann::json& s, Atlas&) { s["animations"]["run"]["bones"]["hip"]["rotate"][1]["value"] = "30"; }, "is not a number"},
        {"unknown attachment key", [](nlohmann::json& s, Atlas&) { s["animations"]["run"]["slots"]["body"]["attachment"][0]["name"] = "open"; }, "attachment open that slot body lacks"},
        {"bad colour", [](nlohmann::json& s, Atlas&) { s["animations"]["run"]["slots"]["body"]["rgba"][0]["color"] = "fff"; }, "bad colour"},
        {"bad curve", [](nlohmann::json& s, Atlas&) { s["animations"]["run"]["bones"]["hip"]["rotate"][1]["curve"] = "linearish"; }, "neither"},
        {"attachment size", [](nlohmann::json& s, Atlas&) { s["skins"][0]["attachments"]["body"]["body"]["width"] = 0; }, "has no size"},
    };
    // Skeleton and atlas are made afresh in every round, so a fault from one case cannot satisfy
    // the expectation of the next.
    for (const auto& c : cases) {
        auto s = GoodSkeleton();
        auto a = GoodAtlas();
        c.breakIt(s, a);
        const auto problems = CheckSkeleton(s, a, {"run", "idle"}, "s");
        EXPECT_TRUE(Mentions(problems, c.expected)) << c.what << ":\n" << Join(problems);
    }
    // A root that is a list instead of an object has to come back as a problem, not as an
    // exception from the JSON library.
    EXPECT_FALSE(CheckSkeleton(nlohmann::json::array(), GoodAtlas(), {}, "s").empty());
}

TEST(Mp3, RealFramesPassAndBrokenFilesAreRefused) {
    const std::string mp3 = Slurp(kGenerated / "sounds/jump1.mp3");
    // The size guard covers an unreadable file and also makes the byte edits at 1 and 2 and the
    // 100-byte cut below valid.
    ASSERT_GT(mp3.size(), 100u);
    Vesk::testing::TempDir dir;
    // An ID3v2 header is ten bytes, and its last four hold the tag size with seven bits each: 0,
    // 0, 0, 0x0a means ten bytes, which the zero padding supplies. The explicit length is needed
    // because the literal contains zero bytes that would otherwise end the string.
    const std::string id3 = std::string("ID3\x04\x00\x00\x00\x00\x00\x0a", 10) + std::string(10, '\0');
    struct Case {
        const char* name;
        std::string bytes;
        bool good;
    };
    std::string layer2 = mp3;
    // Bits 1 and 2 of the second header byte give the layer: 01 is layer three, 10 is layer two. A
    // byte 0xfb thus becomes 0xfd. The edit works because the sound starts directly with a frame
    // header, without a tag.
    layer2[1] = static_cast<char>((layer2[1] & ~0x06) | 0x04);
    std::string badRate = mp3;
    // The high four bits of the third byte are the bitrate index, and 15 is not a permitted value.
    // A byte 0x90, for example, becomes 0xf0.
    badRate[2] = static_cast<char>(badRate[2] | 0xf0);
    std::string badSecond = mp3;
    // The last row's tag claims 127 * 128 + 127 = 16383 bytes, while the real frames follow right
    // after its header. A reader that skips the claimed size jumps past the first frame. In "no
    // sync" the frames are intact but do not come first, so searching forward for them would
    // wrongly accept the file.
    const Case cases[] = {
        {"real", mp3, true},
        {"tagged", id3 + mp3, true},
        {"empty", "", false},
        {"three bytes", mp3.substr(0, 3), false},
        {"one frame cut", mp3.substr(0, 100), false},
        {"no sync", std::string("RIFF") + mp3, false},
        {"layer two", layer2, false},
        {"bitrate 15", badRate, false},
        {"tag hides frame", std::string("ID3\x04\x00\x00\x00\x00\x7f\x7f", 10) + mp3, false},
    };
    for (const auto& c : cases) {
        Write(dir.Path() / "s.mp3", c.bytes);
        EXPECT_EQ(CheckMp3(dir.Path() / "s.mp3").empty(), c.good) << c.name;
    }
    EXPECT_FALSE(CheckMp3(dir.Path() / "none.mp3").empty());
}

TEST(Guids, EachBrokenRuleIsReported) {
    // The google rows isolate their rules: 80000000 is one above the largest allowed value,
    // 0000ABCD has the right length and range but the wrong case, and abcdef is lower-case but two
    // digits short. A guid shared by two names and a name with two guids are separate problems
    // with separate messages.
    const std::pair<const char*, const char*> cases[] = {
        {R"(<g><a guid="x_y"/></g>)", "holds \"_\""},
        {R"(<g><a guid="123"/></g>)", "reads as a number"},
        {R"(<g><a guid="x"/><b guid="x"/></g>)", "used twice"},
        {R"(<g><a guid="x"/><a guid="y"/></g>)", "named twice"},
        {R"(<g><a/></g>)", "has no guid"},
        {R"(<g><a guid="x" google="80000000"/></g>)", "from 1 to 7fffffff"},
        {R"(<g><a guid="x" google="0000ABCD"/></g>)", "lower-case"},
        {R"(<g><a guid="x" google="abcdef"/></g>)", "eight"},
        {R"(<g><a guid="x" google="00000000"/></g>)", "from 1"},
        {R"(<g><a guid="x" google="00000001"/><b guid="y" google="00000001"/></g>)", "google 00000001"},
        {R"(<g><a guid="x">text</a></g>)", "has content"},
    };
    for (auto [xml, expected] : cases) {
        pugi::xml_document doc;
        // Asserting the parse ensures that a row tests a guid rule and not a slip in its XML.
        ASSERT_TRUE(doc.load_string(xml));
        EXPECT_TRUE(Mentions(CheckGuids(doc), expected)) << xml;
    }
    pugi::xml_document good;
    // Both ends of the google range, 1 and 7fffffff, must be accepted, which catches an off-by-one
    // in either limit.
    ASSERT_TRUE(good.load_string(R"(<g><a guid="x" google="7fffffff"/><b guid="y" google="00000001"/></g>)"));
    EXPECT_EQ(Join(CheckGuids(good)), "");
}

// Breaks one rule in a copy of the shipped world catalogue.
TEST(Worlds, EachBrokenRuleInACopyIsReported) {
    pugi::xml_document guidsDoc;
    ASSERT_TRUE(guidsDoc.load_file((kSource / "guids.xml").c_str()));
    // The names come from the shipped guids.xml, because the catalogue's medals, requirements and
    // unlocks are checked against them.
    const auto ids = IdentifierNames(guidsDoc);
    const std::string worlds = Slurp(kSource / "worlds.xml");
    {
        // The shipped catalogue has to pass unchanged first; otherwise the cases below could match
        // a problem that was already there.
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(worlds.c_str()));
        EXPECT_EQ(Join(CheckWorlds(doc, ids)), "");
    }
    // With no such track this returns a null node, and pugixml ignores edits to one. Renaming a
    // track in worlds.xml therefore shows up as an expected problem that is not reported, not as a
    // crash.
    auto track = [](pugi::xml_document& d, const char* area, const char* uid) {
        return d.select_node(("//areas/" + std::string(area) + "/tracks/" + uid).c_str()).node();
    };
    struct Case {
        const char* what;
        std::function<void(pugi::xml_document&, std::set<std::string>&)> breakIt;
        const char* expected;
    };
    // The "number key" and "list key" rows change the uid together with the element name, so the
    // key rule is tested without also causing a uid mismatch. Two rows erase a name from the
    // identifier set instead of editing the XML, which leaves the catalogue pointing at nothing.
    const std::vector<Case> cases = {
        {"index repeated", [&](auto& d, auto&) { track(d, "Beach", "Track2").attribute("index") = 1; }, "repeats index 1"},
        {"index gap", [&](auto& d, auto&) { track(d, "Beach", "Track2").attribute("index") = 99; }, "indices break"},
        {"no whole index", [&](auto& d, auto&) { track(d, "Beach", "Track2").attribute("index") = "2.5"; }, "no whole index"},
        {"underscore key", [&](auto& d, auto&) { track(d, "Beach", "Track2").set_name("Track_2"); }, "holds \"_\""},
        {"number key", [&](auto& d, auto&) { auto t = track(d, "Beach", "Track2"); t.set_name("0x12"); t.attribute("uid") = "0x12"; }, "reads as a number"},
        {"list key", [&](auto& d, auto&) { auto t = track(d, "Beach", "Track2"); t.set_name("track"); t.attribute("uid") = "track"; }, "list entry"},
        {"uid differs", [&](auto& d, auto&) { track(d, "Beach", "Track2").attribute("uid") = "Track9"; }, "uid other than its key"},
        {"identifier missing", [&](auto&, auto& i) { i.erase("medal_Beach_Track3_ball"); }, "lacks identifier medal_Beach_Track3_ball"},
        {"unknown requirement", [&](auto& d, auto&) { track(d, "Beach", "Track2").child("requirements").child("all").attribute("m1") = "medal_Moon_Track1_win"; }, "unknown identifier medal_Moon_Track1_win"},
        {"no open track", [&](auto& d, auto&) {
             // The added requirement closes this track. The case works as long as no other track
             // of the area is open without requirements, so opening a second one there means
             // changing this row.
             auto t = track(d, "ZappelsIsland", "Track1");
             t.append_child("requirements").append_child("all").append_attribute("m1") = "medal_Beach_Track1_win";
         }, "no track open"},
        {"bad rect", [&](auto& d, auto&) { track(d, "Beach", "Track2").attribute("rect") = "0 0.5 0.25"; }, "rect of four numbers"},
        {"ball difficulty", [&](auto& d, auto&) { track(d, "Beach", "Track2").attribute("ballDifficulty") = 5; }, "ballDifficulty"},
        {"map position", [&](auto& d, auto&) { track(d, "Beach", "Track2").child("map").child("position").attribute("x") = 1.5; }, "map position"},
        {"world uid", [&](auto& d, auto&) { d.document_element().first_child().attribute("uid") = "Elsewhere"; }, "uid other than its key"},
        {"unknown world unlock", [&](auto&, auto& i) { i.erase("world_ZappelsIsland"); }, "unlock names unknown identifier"},
        {"root attribute", [&](auto& d, auto&) { d.document_element().append_attribute("version") = 2; }, "root element has attributes"},
    };
    for (const auto& c : cases) {
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(worlds.c_str()));
        // Some cases erase identifiers, so the set is copied for each round just as the document
        // is parsed again.
        auto copy = ids;
        c.breakIt(doc, copy);
        const auto problems = CheckWorlds(doc, copy);
        EXPECT_TRUE(Mentions(problems, c.expected)) << c.what << ":\n" << Join(problems);
    }
}

TEST(Characters, EachBrokenRuleIsReported) {
    const std::set<std::string> ids = {"pc_fennoktroll", "pc_pirra"};
    // These attributes are shared by the rows that are not about them, so that json and atlas do
    // not add problems of their own. The row for "lacks json or atlas" leaves them out.
    const std::string ok = R"(json="j" atlas="a")";
    // The first row holds a valid pirra alone, which shows that fennoktroll is required whatever
    // else is listed. The coordinates "0.1,0.2" fail on their separator: the accepted form would
    // be "0.1x0.2".
    const std::pair<std::string, const char*> cases[] = {
        {"<c><pirra " + ok + R"( guidName="pc_pirra"/></c>)", "fennoktroll is missing"},
        {"<c><fennoktroll " + ok + R"(/></c>)", "has no guidName"},
        {"<c><fennoktroll " + ok + R"( guidName="pc_nobody"/></c>)", "unknown identifier pc_nobody"},
        {"<c><fennoktroll " + ok + R"( guidName="pc_fennoktroll" unlock="gift"/></c>)", "unknown unlock method gift"},
        {"<c><fennoktroll " + ok + R"( guidName="pc_fennoktroll" unlock="jam" price="lots"/></c>)", "no whole number of jam"},
        {"<c><fennoktroll " + ok + R"( guidName="pc_fennoktroll" unlock="found"/></c>)", "no hint key"},
        {"<c><fennoktroll " + ok + R"( guidName="pc_fennoktroll" indicatorCoordinates="0.1,0.2"/></c>)", "<x>x<y>"},
        {R"(<c><fennoktroll guidName="pc_fennoktroll"/></c>)", "lacks json or atlas"},
        {"<c><fennoktroll " + ok + R"( guidName="pc_fennoktroll"/><fennoktroll )" + ok + R"( guidName="pc_fennoktroll"/></c>)", "appears twice"},
    };
    for (const auto& [xml, expected] : cases) {
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(xml.c_str()));
        EXPECT_TRUE(Mentions(CheckCharacters(doc, ids), expected)) << xml;
    }
}

TEST(TextureSets, MissingMarkersFilesAndUpscalesAreReported) {
    Vesk::testing::TempDir dir;
    const fs::path big = kGenerated / "textures/1080/ui/star.png", mid = kGenerated / "textures/720/ui/star.png",
                   small = kGenerated / "textures/540/ui/star.png";
    // Builds a complete tree of three sets, with switches for leaving out the 540 marker, leaving
    // out the 540 picture, or putting the 1080 picture into the 720 set.
    auto make = [&](bool marker540, bool file540, bool swapped) {
        // Clearing the tree first is necessary: a marker or picture from the previous call would
        // hide its planned absence, and copy_file throws when the target exists.
        fs::remove_all(dir.Path() / "t");
        for (auto [set, src] : std::vector<std::pair<const char*, fs::path>>{{"1080", big}, {"720", swapped ? big : mid}, {"540", small}}) {
            // The directory is made even when the picture is left out, so the check sees an
            // incomplete set and not an absent one.
            fs::create_directories(dir.Path() / "t" / set / "ui");
            if (std::string(set) != "540" || file540) fs::copy_file(src, dir.Path() / "t" / set / "ui/star.png");
            if (std::string(set) != "540" || marker540) Write(dir.Path() / "t" / set / "_", "");
        }
    };
    make(true, true, false);
    EXPECT_EQ(Join(CheckTextureSets(dir.Path() / "t")), "");
    make(false, true, false);
    EXPECT_TRUE(Mentions(CheckTextureSets(dir.Path() / "t"), "without its marker"));
    make(true, false, false);
    EXPECT_TRUE(Mentions(CheckTextureSets(dir.Path() / "t"), "540 lacks ui/star.png"));
    make(true, true, true);
    // The expected text contains the pixel size of the 1080 star, so it has to change along with
    // that picture.
    EXPECT_TRUE(Mentions(CheckTextureSets(dir.Path() / "t"), "720/ui/star.png is 128x128"));
    // Here the whole set goes, marker included, which must be reported as a missing set and not as
    // a list of missing pictures.
    fs::remove_all(dir.Path() / "t" / "720");
    EXPECT_TRUE(Mentions(CheckTextureSets(dir.Path() / "t"), "texture set missing"));
}

}  // namespace
}  // namespace Vesk::datacheck
