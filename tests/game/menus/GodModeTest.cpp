/*
 * Checks the god mode cheat: the tap sequence that switches it, the goods that each switch grants
 * and saves, and the group of buttons for the taps. The mode and the save data are global, so the
 * fixture resets them around each test and sends saved files to a temporary directory. Taps go to
 * GodMode::Release() together with a history that the caller owns, while Toggle() switches without
 * a sequence.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/xml/DataConverter.h"
#include "game/Globals.h"
#include "game/menus/GodMode.h"
#include "platform/files/FileUtils.h"

namespace Vesk {
namespace {

class Cheat : public ::testing::Test {
protected:
    void SetUp() override {
        // Set first, because switching the mode writes the save file, which must not land in a
        // real save.
        platform::SetWritablePath(home_.Path().string());
        G().data = Table::Make();
        G().data->Ensure("player")->Set("jam", 5);
        // Equal to the jam above, so the player starts with no bought jam.
        G().data->GetTable("player")->Set("totalJam", 5);
        GodMode::Reset();
    }
    void TearDown() override {
        ResetGlobals();
        platform::SetWritablePath("");
    }
    testing::TempDir home_;
};

const std::vector<std::string> kRight = {"up", "up", "down", "down", "left", "right", "left", "right"};

TEST_F(Cheat, TapSequences) {
    struct Case {
        const char* name;
        std::vector<std::string> taps;
        int switches;  // how many taps switched the mode
        bool on;
    };
    std::vector<std::string> wrongFirst = {"left"};
    wrongFirst.insert(wrongFirst.end(), kRight.begin(), kRight.end());
    std::vector<std::string> twice = kRight;
    twice.insert(twice.end(), kRight.begin(), kRight.end());
    std::vector<std::string> shared = kRight;  // the history is kept: one more "right" after a
    shared.push_back("up");                    // match does not match again
    // The wrong first tap makes nine in all; the history keeps the last eight, so the leading
    // "left" drops out and the rest matches. Sixteen taps in "twice" switch the mode on and then
    // off.
    const Case cases[] = {
        {"the sequence", kRight, 1, true},
        {"a wrong tap, then the sequence", wrongFirst, 1, true},
        {"seven of eight", std::vector<std::string>(kRight.begin(), kRight.end() - 1), 0, false},
        {"in the wrong order", {"right", "left", "right", "left", "down", "down", "up", "up"}, 0, false},
        {"twice: on and off", twice, 2, false},
        {"one more after a match", shared, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GodMode::Reset();
        // A new history for each row, so taps of the row before cannot complete a sequence.
        Deque<std::string> history;
        int switches = 0;
        // Release() tells whether this tap switched the mode, which adds 1 or 0.
        for (const std::string& tap : c.taps) switches += GodMode::Release(history, tap);
        EXPECT_EQ(switches, c.switches);
        EXPECT_EQ(GodMode::IsOn(), c.on);
        EXPECT_LE(history.GetSize(), 8u);
    }
}

TEST_F(Cheat, EverySwitchGrantsAndSavesWithoutMovingTheMostJamScore) {
    TablePtr player = G().data->GetTable("player");
    // The score is total jam less bought jam. The grants raise jam from 5 to 25, so both sums have
    // to grow by the same amount to leave it unchanged.
    const double mostJam = player->GetNumber("totalJam") - player->GetNumber("boughtJam");
    testing::LogCapture log;
    GodMode::Toggle();
    EXPECT_TRUE(log.Contains("GOD MODE ON"));
    GodMode::Toggle();
    EXPECT_TRUE(log.Contains("GOD MODE OFF"));
    EXPECT_FALSE(GodMode::IsOn());
    EXPECT_EQ(player->GetNumber("jam"), 25);
    EXPECT_EQ(player->GetNumber("emerald"), 2);
    EXPECT_EQ(player->GetNumber("ingredients"), 2000);
    EXPECT_EQ(player->GetNumber("totalJam") - player->GetNumber("boughtJam"), mostJam);
    // Read back from the file: 25 is the jam after the second switch, so switching off grants and
    // saves too.
    TablePtr saved = ReadTableFromXml(":data.xml");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->GetTable("player")->GetNumber("jam"), 25);
}

TEST_F(Cheat, ButtonsLieInOneGroupNearTheCorner) {
    auto parent = Node::Create();
    NodePtr group = GodMode::CreateButtons(parent);
    ASSERT_EQ(group->GetChildren().size(), 4u);
    EXPECT_DOUBLE_EQ(group->GetX(), 0.1);
    EXPECT_DOUBLE_EQ(group->GetY(), 0.1);
    for (const char* id : {"up", "down", "left", "right"}) EXPECT_TRUE(group->GetChildByName(id)) << id;
}

}  // namespace
}  // namespace Vesk
