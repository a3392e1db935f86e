// The data check over the shipped data, and over copies of it with one fault planted each: the
// check must name the broken reference and where it is, the original must pass.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "game/datacheck/DataCheck.h"
#include "platform/files/FileUtils.h"
#include "platform/render/Renderer.h"
#include "support/TestSupport.h"

namespace Vesk::datacheck {
namespace {

namespace fs = std::filesystem;

// The tests leave this folder alone and plant faults in copies. Skeletons that a fault has to
// change are read from the generated folder and written into the copy.
const fs::path kShipped = fs::path(FENNOK_SOURCE_DIR) / "data" / "game";
const fs::path kGenerated = fs::path(FENNOK_BUILD_DIR) / "data" / "game";

// Gives an empty string for a file that cannot be opened, so a wrong path in Replace shows up as
// text that was not found.
std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Creates missing folders, because some faults add files where the copy has no folder yet. The
// stream is a temporary, so the file is flushed and closed before the check reads it.
void Write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Replaces the one occurrence of `from` in a file of the copy; the test fails if there is none.
void Replace(const fs::path& file, const std::string& from, const std::string& to) {
    std::string text = Slurp(file);
    // Takes the first match, so `from` must hold enough of the surrounding text to hit the
    // intended element. Several patterns below include neighbouring attributes for this.
    const auto at = text.find(from);
    // Leaves this function only. The calling case goes on with an unchanged file, but the test is
    // already marked as failed.
    ASSERT_NE(at, std::string::npos) << from << " not in " << file;
    text.replace(at, from.size(), to);
    Write(file, text);
}

// Used both for failure messages and for searching through all findings at once.
std::string Lines(const std::vector<Finding>& findings) {
    std::string out;
    for (const auto& f : findings) out += f.Line() + "\n";
    return out;
}

// A copy of the shipped hand-written data, laid out as <tmp>/data/game.
struct DataCopy {
    // Must be declared before `dir`: members are initialised in this order, and `dir` is built
    // from the path of `tmp`.
    Vesk::testing::TempDir tmp;
    fs::path dir;
    DataCopy() : dir(tmp.Path() / "data" / "game") {
        // Only the parent is made here. The recursive copy creates the last folder itself and puts
        // the contents of the shipped one in it.
        fs::create_directories(dir.parent_path());
        fs::copy(kShipped, dir, fs::copy_options::recursive);
    }
};

struct ToolRun {
    // Stays -1 unless a real exit status replaces it, so a run that never happened cannot look
    // like success.
    int status = -1;
    std::string out;
};

// Runs the real program in a folder; stdout is kept, warnings on stderr are dropped.
ToolRun RunTool(const std::string& args, const std::string& folder = ".") {
    // Folder and program are quoted for the shell but `args` is not, so callers quote paths
    // themselves and can pass several arguments. Changing folder first lets a test use the
    // program's default path.
    auto run = Vesk::testing::RunCommand("cd '" + folder + "' && '" + std::string(FENNOK_BIN_DIR) +
                                         "/fennok-datacheck' " + args + " 2>/dev/null");
    return {run.status, run.output};
}

// Counts line ends, so a last line without one is not counted.
std::size_t LineCount(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(ShippedData, PassesTheWholeCheck) {
    CheckOptions options;
    // The other options keep their defaults, so the test covers the check as a plain caller gets
    // it.
    options.dataDir = kShipped;
    const Report report = CheckGameData(options);
    // The counts below matter as much as this result: a check that skipped a table would also
    // report no problems.
    EXPECT_TRUE(report.Ok()) << Lines(report.problems);
    // It looked at all of it: the catalogue the game names, both map-character descriptions, the
    // runners and their skeletons in every set, the loading screen and its texts.
    EXPECT_EQ(report.Count("tracks"), 28);
    // Exact counts pin the parts of the catalogue that are complete. The lower bounds further down
    // leave room for data that is still being added.
    EXPECT_EQ(report.Count("characters"), 12);
    EXPECT_EQ(report.Count("map-character descriptions"), 2);
    EXPECT_GE(report.Count("screens"), 1);
    EXPECT_GE(report.Count("skeletons"), 12);
    // At least one key for each track, area and character: 28 + 5 + 12 = 45.
    EXPECT_GE(report.Count("translation keys"), 28 + 5 + 12);
    // At least two picture cells per track, so 56 or more.
    EXPECT_GE(report.Count("cells"), 28 * 2);
    // The only things missing are the parts of the menus that are not built yet.
    for (const auto& w : report.warnings)
        EXPECT_NE(w.what.find("not yet built"), std::string::npos) << w.Line();
}

TEST(ShippedData, TheProgramPassesOnIt) {
    const ToolRun run = RunTool("'" + kShipped.string() + "'");
    EXPECT_EQ(run.status, 0) << run.out;
    // Success is a single summary line; a second line would mean that a finding had been printed
    // as well.
    EXPECT_EQ(LineCount(run.out), 1u) << run.out;
    EXPECT_NE(run.out.find("all references resolve"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("28 tracks"), std::string::npos) << run.out;
}

TEST(ShippedData, TheProgramChecksTheDefaultFolder) {
    // In the source folder data/game is the shipped data.
    const ToolRun run = RunTool("", FENNOK_SOURCE_DIR);
    EXPECT_EQ(run.status, 0) << run.out;
    // Searching back from position 0 matches only at the start, so the output must begin with the
    // relative default path.
    EXPECT_EQ(run.out.rfind("data/game: all references resolve", 0), 0u) << run.out;
}

// The three faults the program must name, each planted in a fresh copy and run through the program.
struct ToolCase {
    // `name` goes into the failure trace, and `plant` changes the copy it is given. It returns
    // void, which lets the lambdas use ASSERT.
    const char* name;
    std::function<void(const fs::path& dir)> plant;
    std::vector<std::string> named;  // every one of these is in the one line
};

TEST(DataCopies, TheProgramNamesEachPlantedFault) {
    const std::vector<ToolCase> cases = {
        {"dangling identifier",
         [](const fs::path& dir) {
             // The new identifier has the right form but does not exist. The finding must give
             // both the bad name and the track whose requirement uses it.
             Replace(dir / "worlds.xml", "<all m1=\"medal_Beach_Track2_win\"/>",
                     "<all m1=\"medal_Beach_Track7_win\"/>");
         },
         {"worlds.xml", "Beach_Track3", "medal_Beach_Track7_win"}},
        {"missing animation",
         [](const fs::path& dir) {
             // The copy brings its own pirra skeleton, found before the generated one.
             auto json = nlohmann::json::parse(Slurp(kGenerated / "res/pirra.json"));
             // erase returns how many keys it removed. If the animation were already gone, nothing
             // would have been planted, and the case stops here.
             ASSERT_TRUE(json["animations"].erase("doubleJump"));
             Write(dir / "res/pirra.json", json.dump());
         },
         {"character-data.xml", "pirra", "doubleJump"}},
        {"missing translation",
         [](const fs::path& dir) {
             // Removes the whole element from one language and leaves the key in the others. The
             // pattern contains line breaks and indents, so a new layout of ja.xml needs a new
             // pattern.
             Replace(dir / "translations/ja.xml",
                     "<guid_wczlz1>\n    <translation type=\"string\">しおだまり</translation>\n  "
                     "</guid_wczlz1>\n",
                     "");
         },
         {"worlds.xml", "Beach/Track3", "wczlz1", "translations/ja.xml"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new copy for each case keeps one fault from showing up in the next.
        DataCopy copy;
        {
            // Running the untouched copy first shows that the later failure comes from the planted
            // fault and not from the copying.
            const ToolRun before = RunTool("'" + copy.dir.string() + "'");
            ASSERT_EQ(before.status, 0) << "the unchanged copy passes: " << before.out;
        }
        c.plant(copy.dir);
        const ToolRun run = RunTool("'" + copy.dir.string() + "'");
        // Status 1 stands for problems in the data; a wrong command line gives 2.
        EXPECT_EQ(run.status, 1) << run.out;
        // One fault must give one line, without a trail of follow-on findings.
        EXPECT_EQ(LineCount(run.out), 1u) << run.out;
        for (const auto& n : c.named)
            EXPECT_NE(run.out.find(n), std::string::npos) << n << " not in: " << run.out;
    }
}

TEST(DataCopies, TheProgramRefusesABadCommandLine) {
    EXPECT_EQ(RunTool("--no-such-option").status, 2);
    // Passed without quotes, so the shell makes two arguments of it, and more than one folder is
    // refused.
    EXPECT_EQ(RunTool("a b").status, 2);
    // A well-formed command line with a missing folder counts as a data problem, hence 1 and not
    // 2. The message has to be on stdout, since that is what RunTool keeps.
    const ToolRun run = RunTool("/no/such/folder");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("no such data folder"), std::string::npos) << run.out;
}

// More faults, checked in this process: the first problem must name the reference.
struct Case {
    // Looser than the cases run through the program: a fault may cause further problems as long as
    // the first one names the cause.
    const char* name;
    std::function<void(const fs::path& dir)> plant;
    std::vector<std::string> named;  // all in the first problem's line
};

TEST(DataCopies, TheCheckNamesEveryKindOfFault) {
    const std::vector<Case> cases = {
        {"world unlock names no identifier",
         [](const fs::path& d) {
             // Cuts the end off the identifier, which leaves valid XML with a reference that
             // resolves to nothing.
             Replace(d / "worlds.xml", "guidId=\"world_ZappelsIsland\"", "guidId=\"world_Zappels\"");
         },
         {"worlds.xml", "ZappelsIsland", "world_Zappels"}},
        {"character guidName names no identifier",
         [](const fs::path& d) {
             Replace(d / "res/menuItems/character-data.xml", "guidName=\"pc_sulo\"", "guidName=\"pc_suloo\"");
         },
         {"character-data.xml", "sulo", "pc_suloo"}},
        {"character without guidName",
         [](const fs::path& d) {
             // The pattern starts with the space before the attribute, so the tag stays tidy and
             // only the attribute is gone.
             Replace(d / "res/menuItems/character-data.xml", " guidName=\"pc_ruska\"", "");
         },
         {"character-data.xml", "ruska", "guidName"}},
        {"character skeleton missing",
         [](const fs::path& d) {
             Replace(d / "res/menuItems/character-data.xml", "data/game/res/kipuna.json",
                     "data/game/res/kipunaa.json");
         },
         {"character-data.xml", "kipuna", "kipunaa.json"}},
        {"character atlas missing",
         [](const fs::path& d) {
             // The skeleton file stays right and only its atlas is wrong, which separates this
             // case from the one before.
             Replace(d / "res/menuItems/character-data.xml",
                     "res/nuppu.json\" atlas=\"character-atlas.atlas\"",
                     "res/nuppu.json\" atlas=\"characters.atlas\"");
         },
         {"character-data.xml", "nuppu", "characters.atlas"}},
        {"hint key untranslated",
         [](const fs::path& d) {
             // The key is still in the file but its text is blank, and that has to count as
             // untranslated.
             Replace(d / "translations/fi.xml", "Keitä keittiössä 100 purkkia hilloa.", " ");
         },
         {"fennokmamma", "ndjcbw", "untranslated", "translations/fi.xml"}},
        {"character name key missing in every language",
         [](const fs::path& d) {
             // The new key is in no language at all; the first finding is expected to name the
             // English file.
             Replace(d / "res/menuItems/character-data.xml", "labelname=\"etez0t\"", "labelname=\"etez0x\"");
         },
         {"sulo labelname", "etez0x", "translations/en.xml"}},
        {"map texture missing",
         [](const fs::path& d) {
             Replace(d / "worlds.xml", "map/ZappelsIsland/piece4.png", "map/ZappelsIsland/piece7.png");
         },
         {"worlds.xml ZappelsIsland", "piece7.png", "not found"}},
        {"cell outside its sheet",
         [](const fs::path& d) {
             // The cell starts at 0.75 of the height and is 0.5 high, so it ends at 1.25, beyond
             // the sheet's edge at 1.
             Replace(d / "worlds.xml",
                     "<Track4 uid=\"Track4\" index=\"19\" name=\"uriaiu\" rect=\"0.75 0 0.25 0.5\"",
                     "<Track4 uid=\"Track4\" index=\"19\" name=\"uriaiu\" rect=\"0.75 0.75 0.25 0.5\"");
         },
         {"ZappelsIsland/Track4", "tracks/ZappelsIsland/tracks.png", "outside"}},
        {"cell cut from an empty part of a sheet",
         [](const fs::path& d) {
             // The copy's own 540 picture of the track buttons, as large as the real one but blank.
             platform::Image blank;
             blank.width = 512;
             blank.height = 128;
             // 512 x 128 x 4 = 262144 zero bytes, so all pixels are fully transparent. The size
             // has to match the real sheet, or the case could fail for another reason than
             // emptiness.
             blank.rgba.assign(static_cast<std::size_t>(blank.width * blank.height * 4), 0);
             // The hand-written data may have no such folder, and it must exist before the picture
             // is saved.
             fs::create_directories(d / "textures/540/map");
             ASSERT_TRUE(blank.SavePng((d / "textures/540/map/track-buttons.png").string()));
         },
         {"worlds.xml Fennokhouse/Track1 map image", "map/track-buttons.png", "empty"}},
        {"cell written as an element",
         [](const fs::path& d) {
             // Keeps the same four numbers but moves them from the attribute to a child element,
             // so only the way they are written is wrong.
             Replace(d / "worlds.xml", "name=\"wus07w\" rect=\"0 0 0.25 0.5\" ballDifficulty=\"1\">",
                     "name=\"wus07w\" ballDifficulty=\"1\"><rect>0 0 0.25 0.5</rect>");
         },
         {"worlds.xml", "Beach/tracks/Track1", "rect must be an attribute"}},
        {"track name key that reads as a number",
         [](const fs::path& d) { Replace(d / "worlds.xml", "name=\"dw1lii\"", "name=\"1e5\""); },
         {"worlds.xml", "Beach_Track2", "1e5", "reads as a number"}},
        {"index repeated",
         [](const fs::path& d) { Replace(d / "worlds.xml", "index=\"17\"", "index=\"16\""); },
         {"worlds.xml", "repeats index 16"}},
        {"indices broken",
         [](const fs::path& d) { Replace(d / "worlds.xml", "index=\"28\"", "index=\"29\""); },
         {"worlds.xml", "break between 27 and 29"}},
        {"track key with an underscore",
         [](const fs::path& d) {
             // The start and end tags are changed in two steps. With just one of them the file
             // would not parse, and the fault would be a different one.
             Replace(d / "worlds.xml", "<Pumpkin uid=\"Pumpkin\"", "<Pump_kin uid=\"Pump_kin\"");
             Replace(d / "worlds.xml", "</Pumpkin>", "</Pump_kin>");
         },
         {"worlds.xml", "Pump_kin", "\"_\""}},
        {"world without an open track",
         [](const fs::path& d) {
             // Adds a requirement to the track that was open from the start, so every track of the
             // world now waits for another one.
             Replace(d / "worlds.xml",
                     "index=\"16\" name=\"hvslnb\" rect=\"0 0 0.25 0.5\" ballDifficulty=\"1\">",
                     "index=\"16\" name=\"hvslnb\" rect=\"0 0 0.25 0.5\" ballDifficulty=\"1\">"
                     "<requirements><all m1=\"medal_ZappelsIsland_Track6_win\"/></requirements>");
         },
         {"worlds.xml", "ZappelsIsland", "no track", "open"}},
        {"track folder without its description",
         [](const fs::path& d) { fs::remove(d / "tracks/Fennokhouse/Track1/track.xml"); },
         {"tracks/Fennokhouse/Track1/track.xml"}},
        {"recording missing and not marked pending",
         [](const fs::path& d) { fs::remove(d / "tracks/Beach/Track1/bots/bot_01"); },
         {"tracks/Beach/Track1/track.xml", "bot_01", "missing"}},
        {"recording whose header differs from its entry",
         [](const fs::path& d) {
             // The description keeps its value while the recording's own header is changed, so the
             // two disagree.
             const fs::path file = d / "tracks/Hat/River/bots/bot_02";
             std::string text = Slurp(file);
             const auto at = text.find("score         = ");
             ASSERT_NE(at, std::string::npos);
             // The searched text is 16 characters long, so this puts a 1 before the first digit: a
             // score of 250 would become 1250. The header keeps its form and only the value is
             // off.
             text.insert(at + 16, "1");
             Write(file, text);
         },
         {"tracks/Hat/River/bots/bot_02", "header score", "differs from the description's"}},
        {"recording listed twice",
         [](const fs::path& d) {
             // Both names belong to recordings that exist, so the repeated entry is the fault and
             // not a missing file.
             Replace(d / "tracks/Fennokhouse/Track2/track.xml", "file=\"bots/bot_05\"",
                     "file=\"bots/bot_04\"");
         },
         {"tracks/Fennokhouse/Track2/track.xml", "bots/bot_04 is listed twice"}},
        {"track without its recording ranges",
         [](const fs::path& d) {
             // The ranges stay in the table under a name no track has, which leaves Pumpkin
             // without any.
             Replace(d / "tracks/recordings.xml", "track=\"Pumpkin\"", "track=\"Pumpkins\"");
         },
         {"tracks/recordings.xml", "has no ranges for Hat/Pumpkin"}},
        {"map character names no identifier",
         [](const fs::path& d) {
             Replace(d / "res/menuItems/map-characters-zappelsisland.xml", "map_parrot", "map_parot");
         },
         {"map-characters-zappelsisland.xml", "parrot", "map_parot"}},
        {"map character skeleton without its loop",
         [](const fs::path& d) {
             // Starts from the generated skeleton and saves the changed one inside the copy, as
             // the pirra case above does.
             auto json = nlohmann::json::parse(Slurp(kGenerated / "res/magrel.json"));
             ASSERT_TRUE(json["animations"].erase("animationLoop"));
             Write(d / "res/magrel.json", json.dump());
         },
         {"map-characters-", "magrel.json", "animationLoop"}},
        {"map character on no map",
         [](const fs::path& d) {
             // The frog now points to another identifier that exists, so this reference still
             // resolves. What is left over is map_frog, which the finding reports from the side of
             // guids.xml.
             Replace(d / "res/menuItems/map-characters-verururezodu.xml",
                     "<pond>\n        <frog x=\"0.36\" y=\"0.2\" guidName=\"map_frog\"",
                     "<pond>\n        <frog x=\"0.36\" y=\"0.2\" guidName=\"map_owl\"");
         },
         {"guids.xml", "map_frog", "no world map"}},
        {"map-character description missing",
         [](const fs::path& d) { fs::remove(d / "res/menuItems/map-characters-verururezodu.xml"); },
         {"worlds.xml Verururezodu mapCharacters", "map-characters-verururezodu.xml", "not found"}},
        {"screen texture missing",
         [](const fs::path& d) {
             // Changes the reference and leaves the pictures alone, so the finding has to name the
             // screen description.
             Replace(d / "res/loading-interface/background-interface.xml", "file=\"splash.png\"",
                     "file=\"splash2.png\"");
         },
         {"background-interface.xml", "splash2.png"}},
        {"screen label key missing",
         [](const fs::path& d) {
             Replace(d / "res/loading-interface/background-interface.xml", "text=\"ld7kq2\"",
                     "text=\"ld7kq3\"");
         },
         {"background-interface.xml", "ld7kq3"}},
        {"screen the code builds is missing",
         [](const fs::path& d) { fs::remove(d / "res/loading-interface/background-interface.xml"); },
         {"background-interface.xml", "missing"}},
        {"screen description that is not XML",
         [](const fs::path& d) { Write(d / "res/menuItems/broken-interface.xml", "<screen><sprites>"); },
         {"broken-interface.xml", "unreadable"}},
        {"screen font missing",
         [](const fs::path& d) {
             // Adds a new screen that is right in everything but its font. The text key is one
             // that the loading screen uses, so the label itself gives no earlier finding.
             Write(d / "res/menuItems/font-interface.xml",
                   "<s><labels><a x=\"0\" y=\"0\" text=\"ld7kq2\" "
                   "font=\"data/game/res/fonts/Nope.otf\"/></labels></s>");
         },
         {"font-interface.xml", "Nope.otf"}},
        {"a language lacks a key the others have",
         [](const fs::path& d) {
             // Adds a key to English alone. The finding must name the file that lacks it as well
             // as one that has it.
             Replace(d / "translations/en.xml", "</translations>",
                     "  <guid_zz9zz9>\n    <translation type=\"string\">Extra</translation>\n  "
                     "</guid_zz9zz9>\n</translations>");
         },
         {"translations/fi.xml", "zz9zz9", "translations/en.xml"}},
        {"guid with an underscore",
         [](const fs::path& d) { Replace(d / "guids.xml", "guid=\"tentPart3\"", "guid=\"tent_Part3\""); },
         {"guids.xml", "tent_Track3"}},
        {"guid that reads as a number",
         [](const fs::path& d) { Replace(d / "guids.xml", "guid=\"tentPart4\"", "guid=\"1e4\""); },
         {"guids.xml", "tent_Track4", "number"}},
        {"identifier the code names is missing",
         [](const fs::path& d) { Replace(d / "guids.xml", "<most_jam guid=\"boardMostJam\"/>", ""); },
         {"most_jam"}},
        {"the template selects a character that does not exist",
         [](const fs::path& d) {
             // The character id is plain element text here, not an attribute, so the pattern
             // includes the closing tag.
             Replace(d / "templates/data.xml", ">fennoktroll</selectedCharacterId>",
                     ">fennokbear</selectedCharacterId>");
         },
         {"templates/data.xml", "fennokbear"}},
        {"hat prize renamed",
         [](const fs::path& d) { Replace(d / "worlds.xml", "name=\"ray0hg\"", "name=\"shqznz\""); },
         {"ZappelsIslandHat/Hat2", "ray0hg"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own copy, so the first problem can come only from the fault planted
        // in it.
        DataCopy copy;
        c.plant(copy.dir);
        CheckOptions options;
        options.dataDir = copy.dir;
        const Report report = CheckGameData(options);
        // Must stop here if nothing was found, because front() on an empty list is undefined.
        ASSERT_FALSE(report.Ok());
        // The first problem alone is searched: the cause has to come before anything that follows
        // from it.
        const std::string first = report.problems.front().Line();
        for (const auto& n : c.named)
            EXPECT_NE(first.find(n), std::string::npos) << n << " not in: " << first;
    }
}

TEST(DataCopies, AFolderNotNamedDataGameIsCheckedToo) {
    Vesk::testing::TempDir tmp;
    // The tables still name files as data/game/..., so this passes only if the check maps those
    // paths to the folder it was given.
    fs::copy(kShipped, tmp.Path() / "mydata", fs::copy_options::recursive);
    CheckOptions options;
    options.dataDir = tmp.Path() / "mydata";
    const Report report = CheckGameData(options);
    EXPECT_TRUE(report.Ok()) << Lines(report.problems);
    EXPECT_EQ(report.Count("tracks"), 28);
    // The same fault is found there as well.
    Replace(tmp.Path() / "mydata/worlds.xml", "m1=\"Hat_River\"", "m1=\"Hat_Rivers\"");
    // Runs again with the same options on the changed folder. The clean result above shows that
    // the new problem comes from the edit.
    const Report broken = CheckGameData(options);
    ASSERT_FALSE(broken.Ok());
    EXPECT_NE(broken.problems.front().Line().find("Hat_Rivers"), std::string::npos);
}

TEST(DataCopies, WithoutGeneratedDataEveryGeneratedFileIsMissing) {
    DataCopy copy;
    Vesk::testing::TempDir empty;
    CheckOptions options;
    options.dataDir = copy.dir;
    // Replaces the default roots with one empty folder, so the textures and skeletons made by the
    // build cannot be found anywhere.
    options.generatedRoots = {empty.Path().string()};
    const Report report = CheckGameData(options);
    ASSERT_FALSE(report.Ok());
    // Searches the complete list, because many files are missing at once and this test does not
    // depend on which is reported first.
    EXPECT_NE(Lines(report.problems).find("texture set missing"), std::string::npos)
        << Lines(report.problems);
    EXPECT_NE(Lines(report.problems).find("not found"), std::string::npos);
}

TEST(DataCopies, TheCheckLeavesTheGamesStateAsItWas) {
    // The search paths are shared by the whole process. A check that left its own folders in them
    // would change how later code finds files.
    const auto before = platform::GetSearchPaths();
    CheckOptions options;
    options.dataDir = kShipped;
    // The report is ignored on purpose; only what the call leaves behind matters here.
    CheckGameData(options);
    EXPECT_EQ(platform::GetSearchPaths(), before);
}

}  // namespace
}  // namespace Vesk::datacheck
