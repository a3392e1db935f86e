/*
 * Checks how save data is loaded, repaired and written, using real files in a temporary directory.
 * Most tests build a table, turn it into XML text with the fixture's Xml, put it down as the main
 * or backup file, then load it and compare values, log lines and the files left behind. Loading
 * tries the main file, the backup, a repair of the main file and the template, in that order, and
 * the later tests each stop it at a different stage. The writable path, search paths, device
 * language and write hook are process-wide, so the fixture sets them up and resets them around
 * each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/Error.h"
#include "engine/xml/DataConverter.h"
#include "game/save/DataTable.h"
#include "platform/files/FileUtils.h"
#include "platform/system/Device.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;
using Vesk::DataTable;
using Vesk::Table;
using Vesk::TablePtr;
using Vesk::Value;

namespace {

// Thrown from the write hook to cut a write off midway. It has no base class, so a handler for
// Vesk::Error or std::exception does not catch it and it reaches the test.
struct Killed {};

// Replaces the whole file. The stream is a temporary, so it is flushed and closed before the
// function returns and the code under test sees all the bytes. Binary mode keeps them exact for
// later comparison.
void PutFile(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// A file that cannot be opened gives empty text, the same as an empty file, so a test that cares
// about the difference has to check existence itself.
std::string GetFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Turns the outcome of Create into text: empty when it succeeded, otherwise the error message.
// Exceptions of other types pass through and fail the test.
std::string ErrorOf(const std::string& path, bool repair = false) {
    try {
        DataTable::Create(path, repair);
    } catch (const Vesk::Error& e) {
        return e.what();
    }
    return "";
}

// Gives each test its own save folder, search root and working directory. GoogleTest builds a new
// fixture object for each test, so files from one test are not seen by the next.
class SaveDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(Saves());
        fs::create_directories(Root());
        fs::create_directories(dir_.Path() / "work");
        // Has to be read before the switch below, or TearDown would return to the temporary folder
        // instead of the original one.
        oldCwd_ = fs::current_path();
        // Away from the source folder, so the shipped template is found only when a test says so.
        fs::current_path(dir_.Path() / "work");
        Vesk::platform::SetWritablePath(Saves().string());
        Vesk::platform::ClearSearchPaths();
        Vesk::platform::AddSearchPath(Root().string());
        Vesk::platform::SetDeviceLanguageOverride("en");
    }
    void TearDown() override {
        // Leaves the temporary folder while it still exists; dir_ is destroyed only after
        // TearDown.
        fs::current_path(oldCwd_);
        Vesk::platform::SetWritablePath("");
        Vesk::platform::ClearSearchPaths();
        // Also covers a test that stopped at a failed ASSERT with its hook still set. Such a hook
        // refers to local variables that are gone, and the next write would call it.
        Vesk::platform::SetWriteHook({});
        Vesk::platform::SetDeviceLanguageOverride("");
    }

    fs::path Saves() const { return dir_.Path() / "saves"; }
    fs::path Root() const { return dir_.Path() / "root"; }
    fs::path Main() const { return Saves() / "data.xml"; }
    fs::path Backup() const { return Saves() / "data.xml.bak"; }

    // The XML table format text of a table.
    std::string Xml(const TablePtr& t) {
        fs::remove(Saves() / "scratch.xml");
        // A leading colon means the writable path, so ":scratch.xml" lands in Saves(). Names
        // without it, like the template's, are looked up through the search paths, here Root().
        EXPECT_TRUE(Vesk::WriteTableToXml(":scratch.xml", t, "data"));
        std::string text = GetFile(Saves() / "scratch.xml");
        // Leaves no scratch file among the saves, so the folder holds what the test itself puts
        // there.
        fs::remove(Saves() / "scratch.xml");
        return text;
    }
    void InstallShippedTemplate() {
        PutFile(Root() / Vesk::kSaveDataTemplate,
                GetFile(fs::path(FENNOK_SOURCE_DIR) / Vesk::kSaveDataTemplate));
    }
    // A save with recognisable progress. The name differs from the default "Player", so finding
    // "Ilona" after a load shows that stored data was read and not filled in.
    TablePtr Progress(double jam, const std::string& world = "Verururezodu") {
        return Table::Make(
            {{"selectedWorld", world}, {"player", Table::Make({{"jam", jam}, {"name", "Ilona"}})}});
    }

    void KillDuringStartUpWrite(const std::string& damaged);

    Vesk::testing::TempDir dir_;
    fs::path oldCwd_;
};

TEST_F(SaveDataTest, CreateRefusesMissingAndBrokenFiles) {
    // Repair needs a file to work on: a missing one is refused with the same message in both
    // modes.
    EXPECT_EQ(ErrorOf(":data.xml"), "File does not exist!");
    EXPECT_EQ(ErrorOf(":data.xml", true), "File does not exist!");

    PutFile(Main(), Xml(Table::Make({{"selectedWorld", "Verururezodu"}})));
    EXPECT_NE(ErrorOf(":data.xml"), "") << "no player table";
    EXPECT_EQ(ErrorOf(":data.xml", true), "") << "the repair creates it";

    // The root element is not closed, so parsing fails before there is any table to repair.
    PutFile(Main(), "<data><player><jam type=\"number\">4</jam>");
    EXPECT_NE(ErrorOf(":data.xml"), "");
    EXPECT_NE(ErrorOf(":data.xml", true), "") << "an unreadable file cannot be repaired";

    // Each entry stores one part with a type other than a table. The name is the dotted path that
    // the error message must contain. The last entry has a valid player, so the error can only
    // come from guids.
    struct Case {
        const char* name;
        TablePtr data;
    } wrongParts[] = {
        {"player", Table::Make({{"player", "text"}})},
        {"player.hat", Table::Make({{"player", Table::Make({{"hat", 3}})}})},
        {"player.kitchen", Table::Make({{"player", Table::Make({{"kitchen", true}})}})},
        {"player.tutorials", Table::Make({{"player", Table::Make({{"tutorials", "no"}})}})},
        {"guids", Table::Make({{"player", Table::Make()}, {"guids", 1}})},
    };
    for (const auto& c : wrongParts) {
        SCOPED_TRACE(c.name);
        PutFile(Main(), Xml(c.data));
        std::string message = ErrorOf(":data.xml");
        EXPECT_NE(message.find(c.name), std::string::npos) << message;
        // Repair adds a missing player table but does not replace a part that is present with the
        // wrong type.
        EXPECT_NE(ErrorOf(":data.xml", true), "");
    }
}

TEST_F(SaveDataTest, DefaultsFillAnEmptyPlayer) {
    // The player table must exist, even if empty, because Create without repair refuses a save
    // that lacks it.
    PutFile(Main(), Xml(Table::Make({{"player", Table::Make()}})));
    TablePtr d = DataTable::Create(":data.xml");
    EXPECT_EQ(d->Get("selectedWorld"), Value("Verururezodu"));
    EXPECT_EQ(d->Get("selectedArea"), Value("Fennokhouse"));
    EXPECT_EQ(d->Get("selectedCharacterId"), Value("fennoktroll"));
    EXPECT_EQ(d->Get("selectedLanguage"), Value("en"));
    EXPECT_EQ(d->Get("wasLoggedInToGpgs"), Value(true));
    // These two keys get no default, so a reader of the table has to cope with nil.
    EXPECT_TRUE(d->Get("mute").IsNil());
    EXPECT_TRUE(d->Get("fennokVersion").IsNil());
    TablePtr p = d->GetTable("player");
    EXPECT_EQ(p->Get("name"), Value("Player"));
    for (const char* key : {"jam", "totalJam", "boughtJam", "emerald", "ruby", "ingredients",
                            "totalIngredients", "noJamBonusRuns"})
        EXPECT_EQ(p->Get(key), Value(0)) << key;
    EXPECT_EQ(p->Get("rubyEarned"), Value(false));
    for (const char* key :
         {"missedRoll", "goodRoll", "reRoll", "dailyRolled", "pressedTime", "startTime", "targetTime"})
        EXPECT_EQ(p->GetTable("hat")->Get(key), Value(0)) << key;
    for (const char* key : {"startTime", "targetTime", "cookedJamTotal", "remainingJam"})
        EXPECT_EQ(p->GetTable("kitchen")->Get(key), Value(0)) << key;
    EXPECT_EQ(p->GetTable("kitchen")->Get("currentPot"), Value("small"));
    EXPECT_EQ(p->GetTable("tutorials")->Get("changeWorldMap"), Value(true));
    // Only changeWorldMap is filled in for an existing save. The other tutorial flags come from
    // the template and so are set just for new players.
    EXPECT_EQ(p->GetTable("tutorials")->Count(), 1u);
    TablePtr guids = d->GetTable("guids");
    ASSERT_TRUE(guids);
    // The count together with the 13 names below pins the exact set: an added, dropped or renamed
    // table fails here or in the loop.
    EXPECT_EQ(guids->Count(), 13u);
    for (const char* key : {"unlock", "map", "pc", "mapUnlock", "medals", "tentParts", "hat", "shown",
                            "played", "finished", "baskets", "recentPlayed", "leaderboardType"}) {
        ASSERT_TRUE(guids->GetTable(key)) << key;
        EXPECT_TRUE(guids->GetTable(key)->Empty()) << key;
    }
}

TEST_F(SaveDataTest, StoredValuesWinOverDefaults) {
    // Leaves out totalJam, totalIngredients and the kitchen's targetTime on purpose, to see how
    // gaps beside stored values are filled.
    auto player = Table::Make({{"jam", 7},
                               {"ingredients", 30},
                               {"rubyEarned", true},
                               {"name", "Ilona"},
                               {"emerald", "lots"},  // wrong type where nothing checks: kept
                               {"tutorials", Table::Make({{"changeWorldMap", false}, {"firstGame", true}})},
                               {"kitchen", Table::Make({{"currentPot", "big"}, {"startTime", 99}})}});
    auto data = Table::Make({{"player", player},
                             {"selectedArea", ""},
                             {"selectedWorld", 5},
                             {"selectedCharacterId", "zappel"},
                             {"wasLoggedInToGpgs", false},
                             {"guids", Table::Make({{"played", Table::Make({{"guid_abc", 3}})}})}});
    PutFile(Main(), Xml(data));
    TablePtr d = DataTable::Create(":data.xml");
    TablePtr p = d->GetTable("player");
    // A missing total starts from the current amount, not from zero: jam 7 gives totalJam 7, and
    // ingredients 30 gives totalIngredients 30.
    EXPECT_EQ(p->Get("totalJam"), Value(7));
    EXPECT_EQ(p->Get("totalIngredients"), Value(30));
    EXPECT_EQ(p->Get("rubyEarned"), Value(true));
    EXPECT_EQ(p->Get("name"), Value("Ilona"));
    EXPECT_EQ(p->Get("emerald"), Value("lots"));
    EXPECT_EQ(p->GetTable("tutorials")->Get("changeWorldMap"), Value(false));
    EXPECT_EQ(p->GetTable("tutorials")->Get("firstGame"), Value(true));
    EXPECT_EQ(p->GetTable("kitchen")->Get("currentPot"), Value("big"));
    EXPECT_EQ(p->GetTable("kitchen")->Get("startTime"), Value(99));
    // Defaults are filled key by key inside a stored table: startTime keeps 99 while the absent
    // targetTime becomes 0.
    EXPECT_EQ(p->GetTable("kitchen")->Get("targetTime"), Value(0));
    EXPECT_EQ(d->Get("selectedArea"), Value("Fennokhouse")) << "an empty text reads back as a table";
    // The stored 5 is not text, so the default replaces it without an error, unlike emerald, whose
    // wrong type is kept.
    EXPECT_EQ(d->Get("selectedWorld"), Value("Verururezodu"));
    EXPECT_EQ(d->Get("selectedCharacterId"), Value("zappel"));
    EXPECT_EQ(d->Get("wasLoggedInToGpgs"), Value(false));
    EXPECT_EQ(d->GetTable("guids")->GetTable("played")->Get("guid_abc"), Value(3));
    EXPECT_TRUE(d->GetTable("guids")->GetTable("medals"));
}

TEST_F(SaveDataTest, LanguageFromSaveOrDevice) {
    // The device language counts only when no text is stored. A nil or the number 5 falls through
    // to the device, so 5 on "fi" gives "fi". A stored text that is not supported gives "en" and
    // ignores the device: "de" on "fi" gives "en".
    struct Case {
        Value stored;
        const char* device;
        const char* expected;
    } cases[] = {
        {Value(), "fi", "fi"}, {Value(), "ja", "ja"}, {Value(), "de", "en"}, {"fi", "ja", "fi"},
        {"ja", "en", "ja"},    {"de", "fi", "en"},    {"en", "ja", "en"},    {5, "fi", "fi"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.ToString() + " on a device in " + c.device);
        auto data = Table::Make({{"player", Table::Make()}});
        data->Set("selectedLanguage", c.stored);
        PutFile(Main(), Xml(data));
        // Must come before Create, which settles the language while loading.
        Vesk::platform::SetDeviceLanguageOverride(c.device);
        EXPECT_EQ(DataTable::Create(":data.xml")->Get("selectedLanguage"), Value(c.expected));
    }
}

TEST_F(SaveDataTest, ShippedTemplateHoldsANewPlayer) {
    InstallShippedTemplate();
    Vesk::platform::SetDeviceLanguageOverride("ja");
    // Loaded without repair, so this also shows that the template has its own player table.
    TablePtr d = DataTable::Create(Vesk::kSaveDataTemplate);
    EXPECT_EQ(d->Get("selectedLanguage"), Value("ja")) << "the template leaves the language to the device";
    TablePtr tutorials = d->GetTable("player")->GetTable("tutorials");
    for (const char* flag : {"characterBought", "enterVerururezodu", "firstGame", "kitchen", "gamePlay",
                             "firstScore", "firstRoll", "changeWorldMap"})
        EXPECT_EQ(tutorials->Get(flag), Value(true)) << flag;
    // Reading the bare template file gives every key the defaults would fill.
    TablePtr raw = Vesk::ReadTableFromXml(Vesk::kSaveDataTemplate);
    ASSERT_TRUE(raw);
    // The language is the one key the template lacks. With it added, equality with the loaded
    // table means the defaults had nothing else to fill, so a new default key must be added to the
    // template too.
    raw->Set("selectedLanguage", "ja");
    EXPECT_TRUE(Table::DeepEqual(raw, d));
}

TEST_F(SaveDataTest, FreshInstallReadsTheTemplate) {
    InstallShippedTemplate();
    Vesk::testing::LogCapture log;
    TablePtr d = Vesk::ReadSaveData();
    // After the three attempts, why each file could not serve.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Reading from backup.", "Trying to fix data.xml",
                                                     "Reading from template.", "Save data: data.xml missing",
                                                     "Save data: data.xml.bak missing"}));
    EXPECT_EQ(d->GetTable("player")->Get("name"), Value("Player"));
    // A missing main file is not a damaged one, so nothing is set aside.
    EXPECT_FALSE(fs::exists(Saves() / "data.xml.damaged"));
    // Writing and reading back must give an equal table, which shows that the first save of a new
    // player loses no key or type.
    ASSERT_TRUE(Vesk::WriteSaveData(d));
    EXPECT_TRUE(Table::DeepEqual(DataTable::Create(":data.xml"), d));
}

TEST_F(SaveDataTest, GoodMainFileIsReadFirst) {
    // The two files differ in jam, 42 against 1, so the value tells which one was read.
    PutFile(Main(), Xml(Progress(42)));
    PutFile(Backup(), Xml(Progress(1)));
    Vesk::testing::LogCapture log;
    TablePtr d = Vesk::ReadSaveData();
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(d->GetTable("player")->Get("jam"), Value(42));
}

// The main file lost its player (or is cut off) while the backup is whole: the backup's data is
// used and, after the start-up write, is in the main file; the damaged bytes are kept aside.
TEST_F(SaveDataTest, DamagedMainFileStartsFromTheBackup) {
    // The first text is well-formed but has no player and could be repaired; the second is cut
    // off. Both must lead to the backup, since real progress there is worth more than a repaired,
    // empty player.
    const std::string damagedCases[] = {Xml(Table::Make({{"selectedWorld", "Lost"}})),
                                        "<data format_version=\"1\"><player><jam type=\"number\">4"};
    for (const std::string& damaged : damagedCases) {
        SCOPED_TRACE(damaged);
        PutFile(Main(), damaged);
        PutFile(Backup(), Xml(Progress(42)));
        Vesk::testing::LogCapture log;
        TablePtr d = Vesk::ReadSaveData();
        // Counted from the end, so lines logged earlier, for instance while parsing, do not
        // matter.
        ASSERT_EQ(log.Find("Reading from backup."), static_cast<int>(log.Lines().size()) - 2);
        EXPECT_TRUE(log.Lines().back().starts_with("Save data: data.xml damaged (")) << log.Lines().back();
        EXPECT_FALSE(log.Contains("Trying to fix data.xml"));
        EXPECT_EQ(d->GetTable("player")->Get("jam"), Value(42));
        // The copy is made by the read, before any write. The second round runs in the same
        // folder, so it also shows that an older damaged copy is replaced.
        EXPECT_EQ(GetFile(Saves() / "data.xml.damaged"), damaged);

        // Marks the table, so that finding 20003 below proves the main file was rewritten.
        d->Set("fennokVersion", 20003);
        ASSERT_TRUE(Vesk::WriteSaveData(d));
        TablePtr main = DataTable::Create(":data.xml");
        EXPECT_EQ(main->GetTable("player")->Get("jam"), Value(42));
        EXPECT_EQ(main->Get("fennokVersion"), Value(20003));
        EXPECT_EQ(DataTable::Create(":data.xml.bak")->GetTable("player")->Get("jam"), Value(42))
            << "the backup keeps the good data, not the damaged file";
    }
}

// The start-up write after a recovery from the backup is killed at every step: the next start
// still finds the player's progress.
TEST_F(SaveDataTest, KillDuringTheStartUpWriteLosesNothing) {
    // One text that does not parse and one that parses but lacks a player, since loading rejects
    // them at different points.
    for (const std::string& damaged :
         {std::string("<data><pla"), Xml(Table::Make({{"selectedWorld", "Lost"}}))})
        KillDuringStartUpWrite(damaged);
}

// Runs the write once to count its steps, then repeats it from the same starting files once for
// each step, stopping at that step. With three steps, the kills come before steps 0, 1 and 2.
// Counting first means that new steps in the writer are covered without changing the test.
void SaveDataTest::KillDuringStartUpWrite(const std::string& damaged) {
    SCOPED_TRACE(damaged);
    std::size_t steps = 0;
    {
        PutFile(Main(), damaged);
        PutFile(Backup(), Xml(Progress(42)));
        Vesk::testing::LogCapture log;
        TablePtr d = Vesk::ReadSaveData();
        // The comma expression counts the call and returns false, which lets the write go on as
        // normal.
        Vesk::platform::SetWriteHook(
            [&](Vesk::platform::WriteStep, const std::string&) { return ++steps, false; });
        ASSERT_TRUE(Vesk::WriteSaveData(d));
        Vesk::platform::SetWriteHook({});
    }
    // Without any counted step the loop below would not run and the test would pass having checked
    // nothing.
    ASSERT_GT(steps, 0u);
    for (std::size_t kill = 0; kill < steps; ++kill) {
        SCOPED_TRACE("killed before step " + std::to_string(kill));
        // Removes what the previous kill left, such as a half-finished write, so each round starts
        // from the same two files.
        for (const auto& entry : fs::directory_iterator(Saves())) fs::remove(entry.path());
        PutFile(Main(), damaged);
        PutFile(Backup(), Xml(Progress(42)));
        Vesk::testing::LogCapture log;
        TablePtr d = Vesk::ReadSaveData();
        d->Set("fennokVersion", 20003);
        std::size_t calls = 0;
        Vesk::platform::SetWriteHook([&](Vesk::platform::WriteStep, const std::string&) -> bool {
            // The old value of calls is compared. For kill 2, the calls numbered 0 and 1 return
            // false and the third one throws.
            if (calls++ == kill) throw Killed{};
            return false;
        });
        // Fails as well if this write has fewer steps than were counted, because the hook would
        // then not throw.
        EXPECT_THROW(Vesk::WriteSaveData(d), Killed);
        // Cleared before the next start is simulated, as the hook holds references to this round's
        // locals.
        Vesk::platform::SetWriteHook({});
        // Either file may supply the data, depending on how far the write got; what matters is
        // that the progress is found.
        TablePtr next = Vesk::ReadSaveData();
        EXPECT_EQ(next->GetTable("player")->Get("jam"), Value(42));
        EXPECT_EQ(next->GetTable("player")->Get("name"), Value("Ilona"));
    }
}

TEST_F(SaveDataTest, BothLackingPlayerAreRepaired) {
    // The two worlds differ, so "Zappel" below shows that the main file was repaired and not the
    // backup.
    PutFile(Main(),
            Xml(Table::Make({{"selectedWorld", "Zappel"}, {"mute", true}, {"selectedLanguage", "fi"}})));
    PutFile(Backup(), Xml(Table::Make({{"selectedWorld", "Old"}})));
    Vesk::testing::LogCapture log;
    TablePtr d = Vesk::ReadSaveData();
    // Guards the indexing below: size() is unsigned, so with fewer than three lines size() - 3
    // would wrap to a huge index.
    ASSERT_GE(log.Lines().size(), 3u);
    EXPECT_EQ(log.Lines()[log.Lines().size() - 3], "Trying to fix data.xml");
    EXPECT_EQ(log.Lines()[log.Lines().size() - 2],
              "Save data: data.xml damaged (Save data has no player table!)");
    EXPECT_EQ(log.Lines().back(), "Save data: data.xml.bak damaged (Save data has no player table!)");
    EXPECT_FALSE(log.Contains("Reading from template."));
    // Repair keeps what the file still holds and adds only what is missing, here the player with
    // its defaults.
    EXPECT_EQ(d->Get("selectedWorld"), Value("Zappel"));
    EXPECT_EQ(d->Get("mute"), Value(true));
    EXPECT_EQ(d->Get("selectedLanguage"), Value("fi"));
    EXPECT_EQ(d->GetTable("player")->Get("name"), Value("Player"));
    EXPECT_EQ(d->GetTable("player")->Get("jam"), Value(0));
}

TEST_F(SaveDataTest, BothUnreadableFallToTheTemplate) {
    InstallShippedTemplate();
    PutFile(Main(), "garbage");
    PutFile(Backup(), "<data><player>");
    Vesk::testing::LogCapture log;
    TablePtr d = Vesk::ReadSaveData();
    ASSERT_GE(log.Lines().size(), 3u);
    EXPECT_EQ(log.Lines()[log.Lines().size() - 3], "Reading from template.");
    EXPECT_TRUE(log.Lines()[log.Lines().size() - 2].starts_with(
        "Save data: data.xml damaged (File could not be read!"))
        << log.Lines()[log.Lines().size() - 2];
    // The defaults do not set firstGame, so this value can only come from the template.
    EXPECT_EQ(d->GetTable("player")->GetTable("tutorials")->Get("firstGame"), Value(true));
    EXPECT_EQ(GetFile(Saves() / "data.xml.damaged"), "garbage");
    // The start-up write keeps the damaged main file out of the backup.
    ASSERT_TRUE(Vesk::WriteSaveData(d));
    EXPECT_EQ(GetFile(Backup()), "<data><player>");
}

TEST_F(SaveDataTest, NothingReadableIsAClearError) {
    // No template is installed and the working directory is outside the source folder, so the last
    // stage fails too.
    PutFile(Main(), "garbage");
    Vesk::testing::LogCapture log;
    try {
        Vesk::ReadSaveData();
        FAIL() << "no error";
    } catch (const Vesk::Error& e) {
        std::string message = e.what();
        EXPECT_NE(message.find("save data"), std::string::npos) << message;
        EXPECT_NE(message.find(Vesk::kSaveDataTemplate), std::string::npos) << message;
    }
    EXPECT_TRUE(log.Contains("Reading from template."));

    // Repair is for the player's own file: a template that parses but has no player is an error,
    // not something to fill in.
    PutFile(Root() / Vesk::kSaveDataTemplate,
            "<data><selectedWorld type=\"string\">x</selectedWorld></data>");
    EXPECT_THROW(Vesk::ReadSaveData(), Vesk::Error) << "a template without player";
}

TEST_F(SaveDataTest, WriteSaveDataUsesTheDataRoot) {
    ASSERT_TRUE(Vesk::WriteSaveData(Progress(5)));
    // Parsed directly with pugixml and not with the project's reader, so that a mistake shared by
    // writer and reader cannot hide a wrong root name or format version.
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(Main().c_str()));
    EXPECT_STREQ(doc.document_element().name(), "data");
    EXPECT_STREQ(doc.document_element().attribute("format_version").value(), "1");
}

}  // namespace
