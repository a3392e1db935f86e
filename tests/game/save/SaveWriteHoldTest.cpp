/*
 * Checks that save writes asked for during a SaveWriteHold are postponed and merged into one when
 * the last hold ends. The fixture points the writable path at a temporary folder, so the tests can
 * compare the real files there. Block scopes decide when each hold ends, and SaveDataWriteCount
 * tells how many writes took place.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/xml/DataConverter.h"
#include "game/save/DataTable.h"
#include "game/save/SaveWriteHold.h"
#include "platform/files/FileUtils.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;
using Vesk::SaveWriteHold;
using Vesk::Table;
using Vesk::TablePtr;
using Vesk::Value;

namespace {

// Compares raw bytes, so the mode is binary; a file that cannot be opened gives an empty string.
std::string GetFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class SaveWriteHoldTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(Saves());
        Vesk::platform::SetWritablePath(Saves().string());
    }
    // The writable path is shared by the whole process, and this runs while dir_ still exists.
    void TearDown() override { Vesk::platform::SetWritablePath(""); }

    fs::path Saves() const { return dir_.Path() / "saves"; }
    fs::path Main() const { return Saves() / "data.xml"; }
    fs::path Backup() const { return Saves() / "data.xml.bak"; }
    // Gives -1 both when no table can be read and when it has no jam, a value no test stores.
    double StoredJam() const {
        TablePtr t = Vesk::ReadTableFromXml(":data.xml");
        return t ? t->GetNumber("jam", -1) : -1;
    }

    Vesk::testing::TempDir dir_;
};

// Start-up's case: several writes asked for while held become one write of the last table, made
// when the hold ends, with the file from before the hold kept as the backup.
TEST_F(SaveWriteHoldTest, WritesAskedForWhileHeldBecomeOneWriteAtTheEnd) {
    auto data = Table::Make({{"jam", 1}});
    ASSERT_TRUE(Vesk::WriteSaveData(data));
    const std::string before = GetFile(Main());
    // Taken after the first write, so that only the writes from here on count.
    const long long writes = Vesk::SaveDataWriteCount();
    {
        SaveWriteHold hold;
        EXPECT_TRUE(SaveWriteHold::Active());
        data->Set("jam", 2);
        EXPECT_TRUE(Vesk::WriteSaveData(data));
        data->Set("jam", 3);
        EXPECT_TRUE(Vesk::WriteSaveData(data));
        EXPECT_EQ(GetFile(Main()), before) << "nothing reaches the disk while held";
        EXPECT_EQ(Vesk::SaveDataWriteCount(), writes);
    }
    EXPECT_FALSE(SaveWriteHold::Active());
    EXPECT_EQ(Vesk::SaveDataWriteCount(), writes + 1);
    EXPECT_EQ(StoredJam(), 3);
    // The backup still has jam 1; had the held 2 reached the disk first, it would have 2.
    EXPECT_EQ(GetFile(Backup()), before);
}

TEST_F(SaveWriteHoldTest, NestedHoldsWriteWhenTheLastEnds) {
    const long long writes = Vesk::SaveDataWriteCount();
    auto data = Table::Make({{"jam", 5}});
    {
        SaveWriteHold outer;
        {
            SaveWriteHold inner;
            Vesk::WriteSaveData(data);
        }
        EXPECT_TRUE(SaveWriteHold::Active());
        EXPECT_FALSE(fs::exists(Main())) << "the outer hold still holds";
    }
    EXPECT_EQ(Vesk::SaveDataWriteCount(), writes + 1);
    EXPECT_EQ(StoredJam(), 5);
}

TEST_F(SaveWriteHoldTest, AHoldNobodyWroteDuringWritesNothing) {
    const long long writes = Vesk::SaveDataWriteCount();
    {
        SaveWriteHold hold;
        // Refused even though a hold is active, so its end has nothing to write.
        EXPECT_FALSE(SaveWriteHold::Keep(nullptr)) << "a null table is not kept";
    }
    EXPECT_EQ(Vesk::SaveDataWriteCount(), writes);
    EXPECT_FALSE(fs::exists(Main()));
}

TEST_F(SaveWriteHoldTest, WithoutAHoldEveryWriteGoesToDisk) {
    const long long writes = Vesk::SaveDataWriteCount();
    auto data = Table::Make({{"jam", 7}});
    EXPECT_FALSE(SaveWriteHold::Keep(data));
    EXPECT_TRUE(Vesk::WriteSaveData(data));
    // The table is unchanged since the last write, yet this one counts too, hence writes + 2.
    EXPECT_TRUE(Vesk::WriteSaveData(data));
    EXPECT_EQ(Vesk::SaveDataWriteCount(), writes + 2);
    EXPECT_EQ(StoredJam(), 7);
}

}  // namespace
