// The save data when its files cannot be read, hold numbers out of range, or cannot be written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/xml/DataConverter.h"
#include "game/save/DataTable.h"
#include "game/save/SaveFolder.h"
#include "platform/files/FileUtils.h"
#include "platform/system/Device.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;
using Vesk::Table;
using Vesk::TablePtr;
using Vesk::Value;

namespace {

void PutFile(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

std::string GetFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class StoredProgress : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(Saves());
        Vesk::platform::SetWritablePath(Saves().string());
        Vesk::platform::ClearSearchPaths();
        Vesk::platform::AddSearchPath(FENNOK_SOURCE_DIR);
        Vesk::platform::SetDeviceLanguageOverride("en");
    }
    void TearDown() override {
        Vesk::RefuseTableWrites(":data.xml", "");
        Vesk::platform::SetWritablePath("");
        Vesk::platform::ClearSearchPaths();
        Vesk::platform::SetDeviceLanguageOverride("");
    }
    fs::path Saves() const { return dir_.Path() / "saves"; }
    fs::path Main() const { return Saves() / "data.xml"; }
    fs::path Backup() const { return Saves() / "data.xml.bak"; }

    std::string Progress(int jam) {
        fs::path scratch = dir_.Path() / "scratch";
        fs::create_directories(scratch);
        Vesk::platform::SetWritablePath(scratch.string());
        TablePtr t = Table::Make({{"player", Table::Make({{"jam", jam}, {"name", "Ilona"}})}});
        EXPECT_TRUE(Vesk::WriteTableToXml(":p.xml", t, "data"));
        Vesk::platform::SetWritablePath(Saves().string());
        return GetFile(scratch / "p.xml");
    }

    Vesk::testing::TempDir dir_;
};

// Start-up and two writes, as a run of the game does them; 0 when every expectation held.
int StartAndPlay() {
    Vesk::testing::LogCapture log;
    TablePtr data = Vesk::ReadSaveData();
    if (!data || !Vesk::SaveDataWritesRefused()) return 10;
    data->GetTable("player")->Set("jam", 3);
    if (Vesk::WriteSaveData(data)) return 11;
    if (Vesk::WriteSaveData(data)) return 12;
    // Other writers of the save file (the language change) are refused too.
    if (Vesk::WriteTableToXml(":data.xml", data, "data")) return 13;
    bool said = false;
    for (const auto& line : log.Lines())
        said = said || (line.find("is unreadable (Permission denied)") != std::string::npos &&
                        line.find("nothing is saved in this run") != std::string::npos);
    return said ? 0 : 14;
}

// "Cannot read" is not "damaged": files the game could not read stay as they were for the whole
// run. Unreadable by permissions needs a user that permissions bind, so as root the start runs
// in a child process that has become nobody.
TEST_F(StoredProgress, UnreadableSaveIsNeverOverwritten) {
    struct Case {
        const char* name;
        bool mainUnreadable;
        bool backupUnreadable;
    } cases[] = {{"main", true, false}, {"backup", false, true}, {"both", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string mainBytes = Progress(41), backupBytes = Progress(40);
        PutFile(Main(), mainBytes);
        PutFile(Backup(), backupBytes);
        if (c.mainUnreadable) fs::permissions(Main(), fs::perms::none);
        if (c.backupUnreadable) fs::permissions(Backup(), fs::perms::none);

        int status = -1;
        if (::geteuid() == 0) {
            fs::permissions(dir_.Path(), fs::perms::all);
            fs::permissions(Saves(), fs::perms::all);
            pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(20);
                ::_exit(StartAndPlay());
            }
            int wstatus = 0;
            ASSERT_EQ(::waitpid(child, &wstatus, 0), child);
            status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
        } else {
            status = StartAndPlay();
        }
        EXPECT_EQ(status, 0);
        fs::permissions(Main(), fs::perms::owner_read | fs::perms::owner_write);
        fs::permissions(Backup(), fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(GetFile(Main()), mainBytes);
        EXPECT_EQ(GetFile(Backup()), backupBytes);
        EXPECT_FALSE(fs::exists(Saves() / "data.xml.damaged"));
    }
}

// Readable again (the player fixed the permissions): the next start reads and writes normally.
TEST_F(StoredProgress, ReadableSaveIsWrittenAgainOnTheNextStart) {
    PutFile(Main(), Progress(41));
    Vesk::RefuseTableWrites(":data.xml", "left from an earlier start");
    TablePtr data = Vesk::ReadSaveData();
    EXPECT_FALSE(Vesk::SaveDataWritesRefused());
    EXPECT_EQ(data->GetTable("player")->Get("jam"), Value(41));
    data->GetTable("player")->Set("jam", 42);
    EXPECT_TRUE(Vesk::WriteSaveData(data));
    EXPECT_EQ(Vesk::DataTable::Create(":data.xml")->GetTable("player")->Get("jam"), Value(42));
}

// "1e999" read as infinity used to be written back as "inf" and lost on the next read, and a
// key "1e999" fell on "_" over another entry.
TEST_F(StoredProgress, NumbersOutOfRangeInTheSaveAreRefused) {
    PutFile(
        Main(),
        "<data format_version=\"1\"><player><jam type=\"number\">1e999</jam>"
        "<ruby type=\"number\">inf</ruby><emerald type=\"number\">-1e999</emerald>"
        "<ingredients type=\"number\">7</ingredients></player>"
        "<guids><medals><_ key=\"1e999\" type=\"number\">3</_><_ type=\"string\">mine</_></medals></guids>"
        "</data>");
    TablePtr data = Vesk::ReadSaveData();
    TablePtr player = data->GetTable("player");
    EXPECT_EQ(player->Get("jam"), Value(0)) << "refused, so the default";
    EXPECT_EQ(player->Get("ruby"), Value(0));
    EXPECT_EQ(player->Get("emerald"), Value(0));
    EXPECT_EQ(player->Get("ingredients"), Value(7));
    TablePtr medals = data->GetTable("guids")->GetTable("medals");
    EXPECT_EQ(medals->Get("_"), Value("mine"));
    EXPECT_EQ(medals->Count(), 1u);

    player->Set("totalJam", HUGE_VAL);  // whatever code computes, it is not written
    ASSERT_TRUE(Vesk::WriteSaveData(data));
    const std::string text = GetFile(Main());
    EXPECT_EQ(text.find("inf"), std::string::npos) << text;
    TablePtr again = Vesk::DataTable::Create(":data.xml");
    EXPECT_EQ(again->GetTable("player")->Get("ingredients"), Value(7));
    EXPECT_EQ(again->GetTable("guids")->GetTable("medals")->Get("_"), Value("mine"));
}

// A failed write says why, and a start says why each file could not serve.
TEST_F(StoredProgress, MessagesNameTheCause) {
    PutFile(Main(), "<data><player>");
    PutFile(Backup(), Progress(5));
    {
        Vesk::testing::LogCapture log;
        Vesk::ReadSaveData();
        EXPECT_TRUE(log.Contains("Reading from backup."));
        bool damaged = false;
        for (const auto& line : log.Lines())
            damaged = damaged || line.starts_with("Save data: data.xml damaged (");
        EXPECT_TRUE(damaged);
    }
    // A save folder that is a file: the write cannot even create its temporary file.
    fs::path notAFolder = dir_.Path() / "plainfile";
    PutFile(notAFolder, "x");
    Vesk::platform::SetWritablePath(notAFolder.string());
    Vesk::testing::LogCapture log;
    EXPECT_FALSE(Vesk::WriteSaveData(Table::Make({{"player", Table::Make()}})));
    bool named = false;
    for (const auto& line : log.Lines())
        named = named || (line.starts_with("FileUtils: could not write ") &&
                          line.find("(open: Not a directory)") != std::string::npos);
    EXPECT_TRUE(named);
}

// A kill during a write leaves a temporary file; start-up removes ours and nothing else.
TEST_F(StoredProgress, StaleTemporaryFilesAreRemoved) {
    for (const char* name : {"data.xml.tmp", "data.xml.bak.tmp", "savedruns.xml.tmp",
                             "savedruns_Beach_Track1_40000_5.run.tmp", "notes.tmp", "data.xml"})
        PutFile(Saves() / name, "x");
    fs::create_directories(Saves() / "savedruns.tmp");  // a folder of that name is not ours to remove
    auto removed = Vesk::SaveFolder::RemoveStaleTemporaryFiles();
    EXPECT_EQ(removed, (std::vector<std::string>{"data.xml.bak.tmp", "data.xml.tmp", "savedruns.xml.tmp",
                                                 "savedruns_Beach_Track1_40000_5.run.tmp"}));
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(Saves())) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"data.xml", "notes.tmp", "savedruns.tmp"}));
}

}  // namespace
