/*
 * Checks how achievement steps are counted, when an achievement unlocks and what reaches the
 * progress file. A test builds a manager over the fixture's definitions and usually runs one sync,
 * because records are made by the sync and not by the constructor. It then sends steps, totals or
 * unlocks and looks at the answers, the records, the log and the files. Calling Make again stands
 * for a restart: the new manager takes its progress from what the old one wrote.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "AchievementTestSupport.h"
#include "engine/xml/DataConverter.h"

using Vesk::Table;
using Vesk::TablePtr;
using Vesk::testing::AchievementFixture;
using Vesk::testing::LogCapture;

namespace {

class AchievementManagerTest : public ::testing::Test, public AchievementFixture {
protected:
    // A manager whose records exist, as after the first sync of a run signed out.
    Vesk::AchievementManager& MadeWithRecords() {
        // The reference returned below lasts only until the next Make, which destroys this
        // manager.
        Make();
        RunSync();
        return *manager;
    }
};

}  // namespace

// The three names without an answer fail at different points: achievement_undefined has the guid
// aUndefined but no definition, no_such_name is not in the identifier table, and
// achievement_guidless has an entry there that holds no guid.
TEST_F(AchievementManagerTest, DefinitionsAreReadByGuidAndBadOnesLeftOut) {
    // The capture starts before Make because the messages come while the manager is being built.
    LogCapture log;
    auto& m = Make();
    EXPECT_EQ(m.GetAchievements().size(), 8u);
    EXPECT_EQ(m.GetAchievements().count("aNoCount"), 0u);
    EXPECT_TRUE(log.Contains(
        "AchievementManager: achievement definition __guid_aNoCount has no steps count; left out"));
    EXPECT_TRUE(log.Contains("AchievementManager.__constructor"));
    ASSERT_TRUE(m.GetAchievement("achievement_collect_tent"));
    EXPECT_EQ(m.GetAchievement("achievement_collect_tent")->GetText("reward"), "tobrick");
    EXPECT_FALSE(m.GetAchievement("achievement_undefined"));  // a guid without definition
    EXPECT_FALSE(m.GetAchievement("no_such_name"));
    EXPECT_FALSE(m.GetAchievement("achievement_guidless"));
}

// Make without a sync leaves no record to count on, so calls by step key, by name and by guid come
// back empty or false, and no progress file appears.
TEST_F(AchievementManagerTest, WithoutRecordsNothingIsCountedOrWritten) {
    auto& m = Make();
    EXPECT_TRUE(m.IncrementAchievementByStep("winRun", "all").empty());
    EXPECT_FALSE(m.IncrementAchievementByName("achievement_win"));
    EXPECT_FALSE(m.SetTotalStepsTakenByGuid("aJar1", 5));
    EXPECT_FALSE(m.UnlockAchievementByGuid("aWin"));
    EXPECT_FALSE(std::filesystem::exists(File()));
}

// One winRun step brings "Win" to 1/2 and completes "Also win", so just the latter comes back. The
// second step returns both, as a completed achievement keeps counting, but its unlock is not
// logged again. The gotMedal step then takes aWin from 2 to 3.
TEST_F(AchievementManagerTest, StepsCountAndUnlockOnce) {
    auto& m = MadeWithRecords();
    LogCapture log;
    auto first = m.IncrementAchievementByStep("winRun", "all");
    EXPECT_EQ(first.size(), 1u);
    EXPECT_EQ(first.count("aAlsoWin"), 1u);
    EXPECT_EQ(first["aAlsoWin"]->GetText("reward"), "pirra");
    EXPECT_TRUE(log.Contains("AchievementManager \"Win\" incremented by one step! (1/2)"));
    EXPECT_TRUE(log.Contains("AchievementManager \"Also win\" UNLOCKED!"));
    EXPECT_FALSE(Flag("aWin", "unlocked"));

    log.Clear();
    auto second = m.IncrementAchievementByStep("winRun", "all");
    EXPECT_EQ(second.size(), 2u);  // the completed one comes back again
    EXPECT_TRUE(log.Contains("AchievementManager \"Win\" UNLOCKED!"));
    EXPECT_FALSE(log.Contains("AchievementManager \"Also win\" UNLOCKED!"));
    EXPECT_EQ(Taken("aAlsoWin"), 2);
    // Another key of the same achievement adds to the same count.
    EXPECT_EQ(m.IncrementAchievementByStep("gotMedal", "victory").count("aWin"), 1u);
    EXPECT_EQ(Taken("aWin"), 3);
    EXPECT_TRUE(Flag("aWin", "unlocked"));
    EXPECT_FALSE(Flag("aWin", "unlockedGss"));  // signed out
}

// Three steps on one track and two on another make five together, yet the achievement stays
// locked, because no sum is taken over the sub-keys. It is unlocked once Beach_Track1 alone stands
// at five.
TEST_F(AchievementManagerTest, SubKeyCountsAreKeptApart) {
    auto& m = MadeWithRecords();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(m.IncrementAchievementByStep("winRun", "track", "Beach_Track1").empty());
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(m.IncrementAchievementByStep("winRun", "track", "Beach_Track2").empty());
    TablePtr perTrack = m.GetProgressRecord("aTrack")->GetTable("takenSteps");
    ASSERT_TRUE(perTrack);
    EXPECT_EQ(perTrack->GetNumber("Beach_Track1"), 3);
    EXPECT_EQ(perTrack->GetNumber("Beach_Track2"), 2);
    EXPECT_FALSE(Flag("aTrack", "unlocked"));
    m.IncrementAchievementByStep("winRun", "track", "Beach_Track1");
    EXPECT_EQ(m.IncrementAchievementByStep("winRun", "track", "Beach_Track1").count("aTrack"), 1u);
    EXPECT_TRUE(Flag("aTrack", "unlocked"));
}

// The first step with a sub-key turns the plain count into a table. Its single entry shows that
// the old number is not carried along beside the track.
TEST_F(AchievementManagerTest, FirstSubKeyStepReplacesThePlainCount) {
    auto& m = MadeWithRecords();
    m.IncrementAchievementByStep("winRun", "track", "Beach_Track1");
    TablePtr perTrack = m.GetProgressRecord("aTrack")->GetTable("takenSteps");
    ASSERT_TRUE(perTrack);
    EXPECT_EQ(perTrack->Count(), 1u);
    EXPECT_EQ(perTrack->GetNumber("Beach_Track1"), 1);
}

TEST_F(AchievementManagerTest, StepWithoutSubKeyOnAPerSubKeyRecordIsLoggedAndIgnored) {
    auto& m = MadeWithRecords();
    m.IncrementAchievementByStep("winRun", "track", "Beach_Track1");
    // Taken after the sub-key step, so the comparison at the end shows that the ignored step left
    // the file as it was.
    const std::string before = Read();
    LogCapture log;
    EXPECT_FALSE(m.IncrementAchievementByGuid("aTrack"));
    EXPECT_TRUE(
        log.Contains("AchievementManager \"Track\" is counted per sub-key; a step without one is ignored"));
    EXPECT_EQ(m.GetProgressRecord("aTrack")->GetTable("takenSteps")->GetNumber("Beach_Track1"), 1);
    EXPECT_EQ(Read(), before);
}

TEST_F(AchievementManagerTest, AKeyNoDefinitionCarriesWritesNothing) {
    auto& m = MadeWithRecords();
    // With the file gone, a write by the next call would show as a new file.
    std::filesystem::remove(File());
    EXPECT_TRUE(m.IncrementAchievementByStep("nobody", "carries").empty());
    EXPECT_FALSE(std::filesystem::exists(File()));
}

// A total replaces the count even when it is lower: 120 of 100 unlocks the achievement, and 40
// afterwards leaves the count at 40 with the unlocked flag still set.
TEST_F(AchievementManagerTest, TotalsOverwriteCountsButNeverRelock) {
    auto& m = MadeWithRecords();
    LogCapture log;
    EXPECT_EQ(m.SetTotalStepsTakenByGuid("aJar100", 120), true);
    EXPECT_TRUE(log.Contains("AchievementManager \"Jar hundred\" taken steps set to 120 steps! (120/100)"));
    EXPECT_EQ(m.SetTotalStepsTakenByGuid("aJar100", 40), false);
    EXPECT_EQ(Taken("aJar100"), 40);
    EXPECT_TRUE(Flag("aJar100", "unlocked"));

    // Per sub-key records, missing totals and unknown names change nothing.
    m.IncrementAchievementByStep("winRun", "track", "Beach_Track1");
    EXPECT_FALSE(m.SetTotalStepsTakenByGuid("aTrack", 9));
    EXPECT_TRUE(m.GetProgressRecord("aTrack")->GetTable("takenSteps"));
    EXPECT_FALSE(m.SetTotalStepsTakenByGuid("aJar1", std::nullopt));
    m.SetTotalStepsTakenByName("no_such_name", 3);
    EXPECT_TRUE(log.Contains(
        "AchievementManager:SetTotalStepsTakenByName Guid with given name not found no_such_name"));
}

// The answer and the flag can differ. A direct unlock while signed in sets unlockedGss even if the
// service does not know the guid, whereas the answer is the service's own. The sync, in contrast,
// stores the service's answer in the flag.
TEST_F(AchievementManagerTest, UnlocksReachTheServiceOnlyWhenSignedIn) {
    struct Case {
        const char* what;
        bool signedIn;
        bool serviceKnowsIt;
        bool answer;
        bool unlockedGss;
    } cases[] = {
        {"signed out", false, true, false, false},
        {"signed in, known", true, true, true, true},
        {"signed in, unknown to the service", true, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Progress from the round before would be loaded with aWin already unlocked, and the
        // unlock below would then send nothing.
        std::filesystem::remove(File());
        std::filesystem::remove(File("achievements.xml.bak"));
        // The records are made signed out, so this sync sends nothing; the state of the case is
        // set only afterwards.
        service.signedIn = false;
        auto& m = MadeWithRecords();
        service.signedIn = c.signedIn;
        service.ids.clear();
        service.unlocks.clear();
        if (c.serviceKnowsIt) service.ids["aWin"] = "svcWin";
        EXPECT_EQ(m.UnlockAchievementByGuid("aWin"), c.answer);
        EXPECT_TRUE(Flag("aWin", "unlocked"));
        EXPECT_EQ(Flag("aWin", "unlockedGss"), c.unlockedGss);
        EXPECT_EQ(service.unlocks.size(), c.signedIn ? 1u : 0u);
        EXPECT_FALSE(m.UnlockAchievementByGuid("aWin"));  // already unlocked: nothing sent again
        EXPECT_EQ(service.unlocks.size(), c.signedIn ? 1u : 0u);
        service.signedIn = false;
    }
}

TEST_F(AchievementManagerTest, ProgressSurvivesARestart) {
    auto& m = MadeWithRecords();
    m.IncrementAchievementByStep("winRun", "all");
    m.IncrementAchievementByStep("winRun", "track", "Hat_River");
    // Make destroys the manager behind m, so the expected progress is copied out first, and m must
    // not be used after that.
    TablePtr before = m.GetProgress()->DeepCopy();
    auto& again = Make();
    EXPECT_TRUE(Table::DeepEqual(again.GetProgress(), before));
    EXPECT_EQ(again.GetProgressRecord("aTrack")->GetTable("takenSteps")->GetNumber("Hat_River"), 1);
    EXPECT_TRUE(Vesk::ReadTableFromXml(":achievements.xml"));
}

// Two medals leave a count of 2 in the main file and 1 in the backup. Once the main file is cut
// short, the manager takes the 1 from the backup and keeps the damaged bytes in
// achievements.xml.damaged.
TEST_F(AchievementManagerTest, ADamagedFileIsReadFromItsBackupAndTheSyncKeepsIt) {
    auto& m = MadeWithRecords();
    m.IncrementAchievementByStep("gotMedal", "victory");
    m.IncrementAchievementByStep("gotMedal", "victory");  // the previous file, one win, is the backup now
    ASSERT_TRUE(std::filesystem::exists(File("achievements.xml.bak")));
    std::filesystem::remove(File());
    { std::ofstream(File()) << "<achievements><guid_aWin><unlo"; }

    LogCapture log;
    Make();
    EXPECT_TRUE(log.Contains("AchievementManager: progress read from the backup"));
    EXPECT_EQ(Taken("aWin"), 1);
    EXPECT_EQ(Read("achievements.xml.damaged"), "<achievements><guid_aWin><unlo");
    // The good backup is in the main file too; a sync keeps it rather than starting afresh.
    RunSync();
    EXPECT_EQ(Taken("aWin"), 1);
    auto& afterSync = Make();
    EXPECT_EQ(afterSync.GetProgressRecord("aWin")->GetNumber("takenSteps"), 1);
    EXPECT_EQ(afterSync.GetProgress()->Count(), 8u);
}

TEST_F(AchievementManagerTest, BothFilesDamagedGiveAnEmptyStartAndKeepTheBytes) {
    { std::ofstream(File()) << "not xml"; }
    { std::ofstream(File("achievements.xml.bak")) << "<also<broken"; }
    LogCapture log;
    auto& m = Make();
    EXPECT_TRUE(m.GetProgress()->Empty());
    bool said = false;
    // The text after the bracket is left open, so lines are compared by their start and not as a
    // whole.
    for (const auto& line : log.Lines())
        said = said || line.starts_with("AchievementManager: the progress backup cannot be read either (");
    EXPECT_TRUE(said);
    EXPECT_EQ(Read("achievements.xml.damaged"), "not xml");
}

TEST_F(AchievementManagerTest, NothingCountsWhileTheManagerIsNotInPlace) {
    auto& m = MadeWithRecords();
    const std::string before = Read();
    // The manager asks for this through a callback, so the change takes effect without a new Make.
    // While it is false, neither the records nor the file change.
    inPlace = false;
    EXPECT_TRUE(m.IncrementAchievementByStep("winRun", "all").empty());
    EXPECT_FALSE(m.IncrementAchievementByName("achievement_win"));
    EXPECT_FALSE(m.SetTotalStepsTakenByGuid("aJar1", 5));
    EXPECT_FALSE(m.UnlockAchievementByGuid("aWin"));
    EXPECT_EQ(Taken("aWin"), 0);
    EXPECT_FALSE(Flag("aWin", "unlocked"));
    EXPECT_EQ(Read(), before);
    inPlace = true;
    EXPECT_EQ(m.IncrementAchievementByName("achievement_also_win"), true);
}

// A value that is not a number counts as zero, so "lots" and "x" both become 1 after one step.
// Text in place of a whole record cannot be counted on until the sync replaces it, while the 1
// gained on aWin stays.
TEST_F(AchievementManagerTest, AHandEditedProgressFileIsCountedSafely) {
    {
        // Written before Make, as the file is read when the manager is built.
        std::ofstream(File()) << R"(<achievements format_version="1">
  <guid_aWin><guid type="string">aWin</guid><takenSteps type="string">lots</takenSteps></guid_aWin>
  <guid_aAlsoWin type="string">not a record</guid_aAlsoWin>
  <guid_aTrack><guid type="string">aTrack</guid><takenSteps><Beach_Track1 type="string">x</Beach_Track1></takenSteps></guid_aTrack>
</achievements>)";
    }
    auto& m = Make();
    EXPECT_EQ(m.IncrementAchievementByGuid("aWin"), false);
    EXPECT_EQ(Taken("aWin"), 1);
    EXPECT_FALSE(m.IncrementAchievementByGuid("aAlsoWin"));  // no record to count on
    EXPECT_EQ(m.IncrementAchievementByGuid("aTrack", std::string("Beach_Track1")), false);
    EXPECT_EQ(m.GetProgressRecord("aTrack")->GetTable("takenSteps")->GetNumber("Beach_Track1"), 1);
    // The sync puts a record where the text stood.
    RunSync();
    EXPECT_EQ(Taken("aAlsoWin"), 0);
    EXPECT_EQ(Taken("aWin"), 1);
}
