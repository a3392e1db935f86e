/*
 * Drives the achievement sync frame by frame and checks what it counts, what it sends to the
 * service and when it ends. A sync is started as a task and moves on with each ResumeAll: it makes
 * missing records, sets jar, ball and tent totals from the save data, and sends unlocks the
 * service has not taken. The fake service's signedIn, fetchState and list steer it, so tests set
 * them before a start or between frames.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "AchievementTestSupport.h"

using Vesk::kAchievementSyncTask;
using Vesk::Table;
using Vesk::TablePtr;
using Vesk::testing::AchievementFixture;
using Vesk::testing::LogCapture;

namespace {

// Must match the usable definitions of the fixture file; aNoCount is left out and does not add to
// it.
constexpr int kDefinitions = 8;
// FixtureGuids names only two jar achievements, yet the sync spends a frame on each of the six
// totals.
constexpr int kJarTotals = 6;

class AchievementSyncTest : public ::testing::Test, public AchievementFixture {
protected:
    // The jar total is what remains without the bought jam: 12 in all with 2 bought gives 10.
    void SetJam(double total, double bought) {
        data->GetTable("player")->Set("totalJam", total);
        data->GetTable("player")->Set("boughtJam", bought);
    }
    TablePtr Medals() { return data->GetTable("guids")->Ensure("medals"); }
};

}  // namespace

// A sync without ball medals takes 8 + 6 + 1 = 15 frames. The total of 150 is stored uncapped, so
// aJar1 and aJar100 both stand at 150.
TEST_F(AchievementSyncTest, SignedOutFreshInstallMakesEveryRecordAndSetsTheJarTotals) {
    SetJam(150, 0);
    auto& m = Make();
    LogCapture log;
    // One frame per definition, one per jar total, and the frame that ends it.
    EXPECT_EQ(RunSync(), kDefinitions + kJarTotals + 1);
    EXPECT_TRUE(log.Contains("AchievementManager:TestForNotUnlockedAchievements"));
    EXPECT_EQ(m.GetProgress()->Count(), static_cast<std::size_t>(kDefinitions));
    for (const auto& [guid, definition] : m.GetAchievements()) {
        SCOPED_TRACE(guid);
        TablePtr r = m.GetProgressRecord(guid);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->GetText("guid"), guid);
        EXPECT_FALSE(r->GetBool("unlockedGss"));
    }
    EXPECT_EQ(Taken("aJar1"), 150);
    EXPECT_EQ(Taken("aJar100"), 150);
    EXPECT_TRUE(Flag("aJar1", "unlocked"));
    EXPECT_TRUE(Flag("aJar100", "unlocked"));
    EXPECT_EQ(Taken("aWin"), 0);
    EXPECT_EQ(service.fetches, 0);
    EXPECT_TRUE(service.unlocks.empty());
    // The records reach the file.
    auto& again = Make();
    EXPECT_EQ(again.GetProgress()->Count(), static_cast<std::size_t>(kDefinitions));
}

// The signed-out sync leaves two unlocked records with unlockedGss false. Once signed in, frame
// one sends the first, frame two the second and frame three none. Only aJar1 has a service id, so
// its flag turns true, while aJar100 is refused and is the one guid sent by the next sync.
TEST_F(AchievementSyncTest, SigningInLaterSendsOneUnlockAFrame) {
    SetJam(150, 0);
    auto& m = Make();
    RunSync();
    service.signedIn = true;
    service.fetchState = 2;  // a fetch that gave no list
    service.ids = {{"aJar1", "s1"}};
    m.TestForNotUnlockedAchievements(tasks);
    EXPECT_EQ(service.fetches, 1);
    tasks.ResumeAll();
    ASSERT_EQ(service.unlocks.size(), 1u);
    tasks.ResumeAll();
    ASSERT_EQ(service.unlocks.size(), 2u);
    EXPECT_EQ(std::set<std::string>(service.unlocks.begin(), service.unlocks.end()),
              (std::set<std::string>{"aJar1", "aJar100"}));
    tasks.ResumeAll();
    EXPECT_EQ(service.unlocks.size(), 2u);
    while (tasks.Has(kAchievementSyncTask)) tasks.ResumeAll();
    // The service's answers are kept: the one it does not know is tried again next time.
    EXPECT_TRUE(Flag("aJar1", "unlockedGss"));
    EXPECT_FALSE(Flag("aJar100", "unlockedGss"));
    service.unlocks.clear();
    RunSync();
    EXPECT_EQ(service.unlocks, std::vector<std::string>{"aJar100"});
}

// A record already marked as sent goes out once more when the service's list, keyed by service id,
// shows it as not unlocked. The first list that is not empty spends this comparison, so the sync
// after it sends nothing.
TEST_F(AchievementSyncTest, TheServiceListIsComparedOnceARun) {
    auto& m = Make();
    RunSync();
    service.signedIn = true;
    service.ids = {{"aWin", "sWin"}};
    m.UnlockAchievementByGuid("aWin");  // device and service agree it is sent
    ASSERT_TRUE(Flag("aWin", "unlockedGss"));
    service.unlocks.clear();

    service.fetchState = 1;
    service.list = Table::Make();  // an empty list spends nothing
    RunSync();
    EXPECT_FALSE(m.TestedFromGooglePlay());
    EXPECT_TRUE(service.unlocks.empty());

    service.list = Table::Make({{"sWin", Table::Make({{"unlocked", false}})}});
    RunSync();
    EXPECT_TRUE(m.TestedFromGooglePlay());
    EXPECT_EQ(service.unlocks, std::vector<std::string>{"aWin"});
    RunSync();
    EXPECT_EQ(service.unlocks.size(), 1u);
}

// The comparison needs a delivered list but no signed-in player, so it counts as done here.
TEST_F(AchievementSyncTest, AListFetchedBeforeSigningOutSpendsTheComparison) {
    auto& m = Make();
    service.fetchState = 1;
    service.list = Table::Make({{"sWin", Table::Make({{"unlocked", false}})}});
    RunSync();
    EXPECT_TRUE(m.TestedFromGooglePlay());
    EXPECT_TRUE(service.unlocks.empty());
}

// While signed in, a fetchState of -1 holds the sync back; after the change to 0 the very next
// frame sends aWin. Signing out ends the wait as well.
TEST_F(AchievementSyncTest, WaitsForTheFetchUntilItEndsOrThePlayerSignsOut) {
    auto& m = Make();
    RunSync();
    m.UnlockAchievementByGuid("aWin");  // signed out: kept for the sync
    service.signedIn = true;
    service.fetchState = -1;
    m.TestForNotUnlockedAchievements(tasks);
    for (int i = 0; i < 5; ++i) tasks.ResumeAll();
    EXPECT_TRUE(service.unlocks.empty());
    service.fetchState = 0;
    tasks.ResumeAll();
    EXPECT_EQ(service.unlocks, std::vector<std::string>{"aWin"});
    while (tasks.Has(kAchievementSyncTask)) tasks.ResumeAll();

    service.fetchState = -1;
    m.TestForNotUnlockedAchievements(tasks);
    tasks.ResumeAll();
    service.signedIn = false;
    int frames = 0;
    // Bounded, since a sync that went on waiting would otherwise hang the test.
    while (tasks.Has(kAchievementSyncTask) && frames < 100) {
        tasks.ResumeAll();
        ++frames;
    }
    EXPECT_FALSE(tasks.Has(kAchievementSyncTask));
}

TEST_F(AchievementSyncTest, AStartWhileRunningLeavesOneSync) {
    auto& m = Make();
    service.signedIn = true;
    m.TestForNotUnlockedAchievements(tasks);
    tasks.ResumeAll();
    m.TestForNotUnlockedAchievements(tasks);
    EXPECT_EQ(service.fetches, 2);
    EXPECT_EQ(tasks.Size(), 1u);
    // Begins at 1 for the frame run between the two starts. A sync begun anew by the second start
    // would bring the sum to 16 instead of 15.
    int frames = 1;
    while (tasks.Has(kAchievementSyncTask)) {
        tasks.ResumeAll();
        ++frames;
    }
    // Not restarted: the frames of one sync.
    EXPECT_EQ(frames, kDefinitions + kJarTotals + 1);
}

// Both records are unlocked and unsent, so only their keys hold them back: "guid_" has nothing
// after the prefix and "broken" has no prefix. GetProgress gives the live table, so the sync meets
// both.
TEST_F(AchievementSyncTest, ARecordKeyWithoutAGuidIsNotSent) {
    Make();
    RunSync();
    // A progress file edited by hand: records whose keys carry no guid.
    auto progress = manager->GetProgress();
    progress->Set("guid_", Table::Make({{"unlocked", true}, {"unlockedGss", false}, {"takenSteps", 1}}));
    progress->Set("broken", Table::Make({{"unlocked", true}, {"unlockedGss", false}, {"takenSteps", 1}}));
    service.signedIn = true;
    LogCapture log;
    RunSync();
    EXPECT_TRUE(service.unlocks.empty());
    EXPECT_TRUE(log.Contains("AchievementManager: progress record guid_ names no guid; not sent"));
    EXPECT_TRUE(log.Contains("AchievementManager: progress record broken names no guid; not sent"));
}

// Tracks are counted and not the medal values: 1 and 3 make a total of 2, while the 0 and the win
// medal add nothing. Ball totals add one more frame per definition, 2 * 8 + 6 + 1 = 23. The medals
// set after frame one raise the count to 6 only in the next sync.
TEST_F(AchievementSyncTest, BallTotalsCountTracksWithABallMedalOnceASync) {
    auto& m = Make();
    RunSync();
    Medals()->Set("guid_mBall1", 1);
    Medals()->Set("guid_mBall2", 3);
    Medals()->Set("guid_mWin3", 1);  // not a ball medal
    Medals()->Set("guid_mBall4", 0);
    m.TestForNotUnlockedAchievements(tasks);
    int frames = 0;
    while (tasks.Has(kAchievementSyncTask)) {
        tasks.ResumeAll();
        ++frames;
        // Medals won meanwhile wait for the next sync: the count was taken at its start.
        if (frames == 1)
            for (int i = 3; i <= 6; ++i) Medals()->Set("guid_mBall" + std::to_string(i), 1);
    }
    EXPECT_EQ(frames, 2 * kDefinitions + kJarTotals + 1);
    EXPECT_EQ(Taken("aBall1"), 2);
    EXPECT_EQ(Taken("aBall5"), 2);
    EXPECT_TRUE(Flag("aBall1", "unlocked"));
    EXPECT_FALSE(Flag("aBall5", "unlocked"));
    RunSync();
    EXPECT_EQ(Taken("aBall5"), 6);
    EXPECT_TRUE(Flag("aBall5", "unlocked"));
}

// With no ball medal the ball totals are not written, so the 3 put there by hand stays. The jar
// total is written even when it is zero and turns the 7 into 0.
TEST_F(AchievementSyncTest, NoBallMedalLeavesBallTotalsAndStillSetsZeroJars) {
    auto& m = Make();
    RunSync();
    m.GetProgressRecord("aBall5")->Set("takenSteps", 3);
    m.GetProgressRecord("aJar100")->Set("takenSteps", 7);
    Medals()->Set("guid_mWin1", 2);
    RunSync();
    EXPECT_EQ(Taken("aBall5"), 3);
    EXPECT_EQ(Taken("aJar100"), 0);
}

TEST_F(AchievementSyncTest, TentTotalIsTheNumberOfCollectedParts) {
    auto& m = Make();
    RunSync();
    auto parts = data->GetTable("guids")->Ensure("tentParts");
    for (int i = 1; i <= 5; ++i) parts->Set("guid_tentPart" + std::to_string(i), true);
    RunSync();
    EXPECT_EQ(Taken("aTent"), 5);
    EXPECT_FALSE(Flag("aTent", "unlocked"));
    parts->Set("guid_tentPart6", true);
    RunSync();
    EXPECT_TRUE(Flag("aTent", "unlocked"));
    EXPECT_EQ(m.GetAchievement("achievement_collect_tent")->GetText("reward"), "tobrick");
}

TEST_F(AchievementSyncTest, WithoutAServiceTheSyncStillCounts) {
    // Makes the service callback answer null, so the sync has to count and unlock without one.
    withService = false;
    SetJam(12, 2);
    Make();
    RunSync();
    EXPECT_EQ(Taken("aJar1"), 10);
    EXPECT_TRUE(Flag("aJar1", "unlocked"));
    EXPECT_FALSE(Flag("aJar1", "unlockedGss"));
}
