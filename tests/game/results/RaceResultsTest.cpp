/*
 * Drives RaceResults through whole races of a player and a bot, frame by frame, and checks the
 * cards, the winner, the saved run and the ball medal. Each test builds the results with Make,
 * reports both runners as in with Finish, calls Start with the slowest runner first, then resumes
 * tasks_ until IsDone. The save data, the run store and the runners are fields of the fixture, so
 * a test reads the effects there or from the sequence.
 */
#include <gtest/gtest.h>

#include "engine/core/Frame.h"
#include "engine/meta/Units.h"
#include "support/RecordingAchievementManager.h"
#include "game/race/TrackRunner.h"
#include "game/results/PostRaceSequence.h"
#include "game/results/RaceResults.h"
#include "game/runs/MemoryRunStore.h"
#include "game/runs/SavedRun.h"
#include "game/ui/Node.h"
#include "game/ui/SceneServices.h"
#include "platform/files/FileUtils.h"
#include "support/TestSupport.h"

namespace Vesk {
namespace {

// The results of a race of two course runners, the player and a bot, without a track: what the
// cards, the rewards and the run store get.
class RaceResultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::AddDefaultSearchRoots();
        platform::SetWritablePath(saves_.Path().string());
        Units::Set(1920, 0.5625, 1);
        ResetServices();
        SetDelta(20);
        data_ = Table::Make();
        data_->Ensure("player")->Set("ingredients", 0);
        // The names join the areaUid and trackUid that Make passes, so Beach and Track2 must agree
        // in both places. The ball medal's guid mB comes back in the save data as the counter
        // guid_mB.
        guids_ = Table::Make({{"Beach_Track2", Table::Make({{"guid", "tB2"}})},
                              {"medal_Beach_Track2_ball", Table::Make({{"guid", "mB"}})}});
        player_ = Runner("Player");
        bot_ = Runner("bot");
    }
    void TearDown() override {
        ResetServices();
        // Clears the path while saves_ still exists, because the fields are destroyed only after
        // TearDown.
        platform::SetWritablePath("");
        SetDelta(0);
    }
    static std::shared_ptr<Vesk::TrackRunner> Runner(const std::string& name) {
        Vesk::TrackRunner::Def d;
        d.name = name;
        d.characterId = name == "Player" ? "fennoktroll" : "wandrel";
        return std::make_shared<Vesk::TrackRunner>(d);
    }
    std::unique_ptr<Vesk::RaceResults> Make() {
        Vesk::RaceResults::Def d;
        d.areaUid = "Beach";
        d.trackUid = "Track2";
        d.screens = Node::Create();
        d.data = data_;
        d.guids = guids_;
        d.runStore = store_;
        d.achievements = &achievements_;
        // Counts the call and, through the comma operator, reports success without writing a file.
        d.writeSaveData = [this](const TablePtr&) { return ++writes_, true; };
        auto results = std::make_unique<Vesk::RaceResults>(d, tasks_);
        // The order of adding fixes the order of Cards(): the player's card is 0 and the bot's is
        // 1.
        results->AddRunner(player_);
        results->AddRunner(bot_);
        return results;
    }
    // Both in: the bot first at 60 s, then the player at 50 s.
    void Finish(Vesk::RaceResults& results) {
        results.Finished(*bot_, 60000, 10);
        results.Finished(*player_, 50000, 20);
        // Both cards are shown against 50000, the faster time, so the bot's difference is 60000 -
        // 50000 = 10000.
        results.ShowCard(*bot_, 50000);
        results.ShowCard(*player_, 50000);
    }
    void RunToTheEnd(Vesk::RaceResults& results) {
        // The cap of 20000 frames stops a sequence that never ends, so the caller still has to
        // check IsDone or a result of the run.
        for (int f = 0; f < 20000 && !results.IsDone(); ++f) tasks_.ResumeAll();
    }

    testing::TempDir saves_;
    TablePtr data_, guids_;
    Vesk::testing::RecordingAchievementManager achievements_;
    std::shared_ptr<testing::MemoryRunStore> store_ = std::make_shared<testing::MemoryRunStore>();
    std::shared_ptr<Vesk::TrackRunner> player_, bot_;
    TaskTable tasks_;
    int writes_ = 0;
};

TEST_F(RaceResultsTest, CardsBelongToTheirRunnersAndThePlayerWinsOnScore) {
    auto results = Make();
    ASSERT_EQ(results->Cards().size(), 2u);
    Finish(*results);
    EXPECT_EQ(results->CardOf(*player_), results->Cards()[0]);
    EXPECT_EQ(results->CardOf(*bot_), results->Cards()[1]);
    EXPECT_DOUBLE_EQ(results->CardOf(*bot_)->GetTimeDifference(), 10000);
    // This order is the reverse of Cards(): index 1 of the outcome is the player, although its
    // card is Cards()[0].
    results->Start({bot_.get(), player_.get()});
    results->Start({bot_.get(), player_.get()});  // once
    RunToTheEnd(*results);
    ASSERT_TRUE(results->IsDone());
    EXPECT_EQ(results->CardOf(*player_)->GetFinalScore(), 31);
    EXPECT_EQ(results->CardOf(*bot_)->GetFinalScore(), 10);
    EXPECT_EQ(results->Sequence()->GetOutcome().winner, 1u);  // the player's card, slowest first
    EXPECT_EQ(results->Sequence()->GetOutcome().player, 1u);
    EXPECT_TRUE(results->WinnerFound());
    EXPECT_GT(writes_, 0);
}

TEST_F(RaceResultsTest, TheRunIsSavedOnlyOnceTheWinnerIsKnown) {
    auto results = Make();
    Finish(*results);
    auto frames = std::make_shared<RunFrames>();
    for (int i = 0; i < 300; ++i) frames->push_back(RunFrame{static_cast<double>(i), 20, i * 100.0, 1, 1});
    // The run carries the player's finish, 50000 and 20. The index must later show that 20, not
    // the final score of 31 that the card reaches.
    results->KeepPlayerRun(frames, 50000, 20);
    results->Start({bot_.get(), player_.get()});
    bool savingBeforeWinner = false;
    for (int f = 0; f < 20000 && !results->IsDone(); ++f) {
        // Looks before each resume, so a save that a frame started and left running without a
        // winner is seen at the next turn.
        if (!results->WinnerFound() && tasks_.Has(SavedRun::GetSavingCoroutineName()))
            savingBeforeWinner = true;
        tasks_.ResumeAll();
    }
    EXPECT_FALSE(savingBeforeWinner);
    TrackRuns runs = SavedRun::ReadTrackRuns(store_->ReadIndex(), "Beach_Track2");
    ASSERT_TRUE(runs.record);
    EXPECT_DOUBLE_EQ(runs.record->time, 50000);
    EXPECT_EQ(runs.record->score, 20);
}

TEST_F(RaceResultsTest, TheBallRibbonGivesTheMedalAndTheBallPrize) {
    for (bool ball : {false, true}) {
        // Both passes share data_, so the counter goes back to 0 first; the grant then has to
        // leave it at 0 or raise it to 1.
        data_->Ensure("guids")->Ensure("medals")->Set("guid_mB", 0);
        auto results = Make();
        Finish(*results);
        if (ball) results->GiveBallRibbon();
        results->Start({bot_.get(), player_.get()});
        RunToTheEnd(*results);
        // This check is fatal because the lines below dereference the grant.
        ASSERT_TRUE(results->Sequence()->GetGrant()) << ball;
        EXPECT_EQ(results->CardOf(*player_)->IsBallInGoal(), ball);
        EXPECT_EQ(results->Sequence()->GetGrant()->ballPrize, ball);
        EXPECT_EQ(data_->GetTable("guids")->GetTable("medals")->GetNumber("guid_mB"), ball ? 1 : 0);
    }
}

}  // namespace
}  // namespace Vesk
