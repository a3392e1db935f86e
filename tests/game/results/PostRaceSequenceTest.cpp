#include "ResultsTestSupport.h"
#include "support/RecordingAchievementManager.h"
#include "game/results/PostRaceRecordsBoard.h"
#include "game/results/PostRaceSequence.h"
#include "game/results/TotalScoreInterface.h"
#include "game/save/DataTable.h"

namespace Vesk::testing {
namespace {

class PostRaceSequenceTest : public ResultsTest {
protected:
    void SetUp() override {
        ResultsTest::SetUp();
        data_ = MakeTable();
        auto player = data_->Ensure("player");
        player->Set("ingredients", 100);
        // Marks these as the first results of the save, which keeps the skip button hidden.
        player->Ensure("tutorials")->Set("firstScore", true);
        guids_ = Table::Make({{"Beach_Track1", Table::Make({{"guid", "tB1"}})},
                              {"medal_Beach_Track1_time", Table::Make({{"guid", "mT"}})},
                              {"medal_Beach_Track1_ingredients", Table::Make({{"guid", "mI"}})},
                              {"medal_Beach_Track1_win", Table::Make({{"guid", "mW"}})}});
        // The random source answers its lower bound, so whatever is drawn comes out the same in
        // each run.
        rewards_ =
            std::make_unique<RaceRewards>(data_, guids_, &achievements_, [](int lo, int) { return lo; });
        // Slowest first, as the finish handling keeps them: a bot, then the player.
        bot_ = std::make_shared<CardRunner>("bot_fox");
        player_ = std::make_shared<CardRunner>("Player");
        for (auto [runner, time, score] : {std::tuple{bot_, 60000.0, 10}, std::tuple{player_, 50000.0, 20}}) {
            // The size is read before the card is added, so the names count from 1:
            // player1score-interface, then player2score-interface.
            cards_.push_back(Card("player" + std::to_string(cards_.size() + 1) + "score-interface"));
            cards_.back()->SetParticipant(runner);
            cards_.back()->SetData(time, score);
        }
        exit_ = ExitScreen();
        TotalScoreParams tp;
        tp.description = SourcePath("data/game/res/gameInterface/total-score-interface.xml");
        board_ = TotalScoreInterface::Create(tp);
    }

    // Each call gives a fresh set over the same cards, data and boards, so a second sequence works
    // on what the first one left.
    PostRaceSequenceParams Params() {
        PostRaceSequenceParams p;
        p.cards = cards_;
        p.player = player_;
        p.skip = [this] { return skip_; };
        p.clearSkip = [this] { skip_ = false; };
        p.setSkipButtonVisible = [this](bool v) { events_.push_back(v ? "skip on" : "skip off"); };
        p.setWinnerFound = [this] { events_.push_back("winner found"); };
        // Notes the ranking, reads the save file and starts a 100 ms task. It returns the task's
        // name, which tells the sequence what to wait for.
        p.moveToPodium = [this](const std::vector<std::size_t>& ranking, bool) {
            events_.push_back("podium");
            ranking_ = ranking;
            // What a player leaving now would keep: the save file already holds the rewards.
            savedAtPodium_ = DataTable::Create(":data.xml")->GetTable("player")->GetNumber("ingredients");
            // The table is passed as an argument and not captured: arguments are copied into the
            // coroutine's frame, while captures live in the lambda, which is gone by the time the
            // task resumes.
            tasks_.Start("podium", [](TaskTable* t) -> Task {
                co_await WaitMs(100);
                t->Remove("podium");
            }(&tasks_));
            return std::string("podium");
        };
        p.exitScreen = exit_;
        p.totalScore = board_;
        p.rewards = rewards_.get();
        p.rewardBase.areaUid = "Beach";
        p.rewardBase.trackUid = "Track1";
        p.clearDoubleScore = [this] { events_.push_back("double cleared"); };
        p.data = data_;
        return p;
    }

    TablePtr data_, guids_;
    Vesk::testing::RecordingAchievementManager achievements_;
    // Gets the address of achievements_, which is declared earlier and so destroyed later.
    std::unique_ptr<RaceRewards> rewards_;
    std::shared_ptr<CardRunner> bot_, player_;
    GameInterfaceScore::Cards cards_;
    std::shared_ptr<PostRaceExitScreen> exit_;
    std::shared_ptr<TotalScoreInterface> board_;
    TaskTable tasks_;
    bool skip_ = false;
    std::vector<std::string> events_;
    std::vector<std::size_t> ranking_;
    // Stays at -1 if the podium is never reached.
    double savedAtPodium_ = -1;
};

// Follows an unskipped first result from the cards to the exit screen.
TEST_F(PostRaceSequenceTest, WholeSequenceGrantsBeforeThePodium) {
    PostRaceSequence sequence(Params());
    sequence.CalculateWinner(tasks_);
    sequence.CalculateWinner(tasks_);  // a second call only clears the skip flag
    int frames = RunUntilGone(tasks_, PostRaceSequence::kTaskName, 20000);
    EXPECT_GT(frames, 0);
    // Player: 50 s against 60 s, 20 ingredients -> 1.54 and 31; all three medals, short track.
    EXPECT_DOUBLE_EQ(cards_[1]->GetCoefficient(), 1.54);
    // 20 x 1.54 = 30.8, rounded to 31.
    EXPECT_EQ(cards_[1]->GetFinalScore(), 31);
    // Holds card indices, best first: the player is card 1, the bot card 0.
    EXPECT_EQ(ranking_, (std::vector<std::size_t>{1, 0}));
    EXPECT_EQ(sequence.GetPlayerScore(), 31);
    EXPECT_EQ(sequence.GetPlayerTimeText(), "0:50:00");
    ASSERT_TRUE(sequence.GetGrant());
    // 100 at the start, 31 from the race and 15, 15 and 20 for the medals make 181.
    EXPECT_EQ(sequence.GetGrant()->ingredientsAfter, 100 + 31 + 15 + 15 + 20);
    // The same 181 must be on disk when the podium begins.
    EXPECT_EQ(savedAtPodium_, 100 + 31 + 15 + 15 + 20);
    // First results of this save: no skip button; afterwards firstScore is off for good.
    EXPECT_EQ(events_, (std::vector<std::string>{"winner found", "double cleared", "podium", "skip off"}));
    // The fallback is true, so an entry missing from the file would fail here as well.
    EXPECT_FALSE(DataTable::Create(":data.xml")
                     ->GetTable("player")
                     ->GetTable("tutorials")
                     ->GetBool("firstScore", true));
    EXPECT_TRUE(board_->IsShown());
    RunUntilGone(tasks_, PostRaceExitScreen::kSlideTask, 1000);  // the exit screen's slide is not waited for
    EXPECT_NEAR(exit_->GetY(), 0, 1e-12);
    EXPECT_TRUE(tasks_.Has("record-labels-scaling"));
    // Three medals in one race count as one achievement step, though each plays its sound.
    EXPECT_EQ(achievements_.CountOf("gotMedal", "all"), 1);
    EXPECT_EQ(CountOf("data/game/sounds/add-medal.mp3"), 3);
}

// Runs the sequence twice over the same cards, first untouched and then skipped, and compares the
// frames.
TEST_F(PostRaceSequenceTest, SkippingShortensTheWaitsButGivesEveryMedal) {
    data_->GetTable("player")->GetTable("tutorials")->Set("firstScore", false);
    PostRaceSequence normal(Params());
    normal.CalculateWinner(tasks_);
    int normalFrames = RunUntilGone(tasks_, PostRaceSequence::kTaskName, 20000);
    ASSERT_GT(normalFrames, 0);
    EXPECT_EQ(events_.front(), "skip on");

    // Leaves the medal count below to the second run alone.
    sounds.clear();
    // Without this the score of the first run would still be on the cards and hide a missing one.
    for (const auto& c : cards_) c->SetFinalScore(0);
    PostRaceSequence skipped(Params());
    skipped.CalculateWinner(tasks_);
    tasks_.ResumeAll();
    // Set after the start, because CalculateWinner can clear the flag through clearSkip.
    skip_ = true;
    int skippedFrames = RunUntilGone(tasks_, PostRaceSequence::kTaskName, 20000);
    ASSERT_GT(skippedFrames, 0);
    // The skip has to save more than 300 frames, or 6 seconds at 20 ms each.
    EXPECT_LT(skippedFrames + 300, normalFrames);
    // The waits that cannot be skipped still take 1000 and 2000 ms.
    EXPECT_GT(skippedFrames, (1000 + 2000) / 20);
    EXPECT_EQ(CountOf("data/game/sounds/add-medal.mp3"), 0);
    EXPECT_EQ(cards_[1]->GetFinalScore(), 31);
    // One step from each run: skipping drops the medal sounds, not the medals.
    EXPECT_EQ(achievements_.CountOf("gotMedal", "all"), 2);
}

}  // namespace
}  // namespace Vesk::testing
