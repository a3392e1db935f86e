/*
 * Checks how GameInterface keeps the finishing order: who is in, who cuts the tape and when the
 * results start. A test calls Build for a HUD with a number of places, registers its runners, then
 * reports events: DisplayScore for the player, EnemyReachedGoal for an opponent,
 * DropScoreInterface for one who leaves. The effects are read back from the score records and from
 * two counters, cuts_ and results_, which callbacks raise. Runners must be added before anything
 * is reported about them, because a report is matched to a place by the runner object.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RaceTestSupport.h"
#include "game/raceui/GameInterface.h"
#include "game/ui/SceneTestSupport.h"
#include "support/TestSupport.h"

namespace Vesk {
namespace {

using testing::FakeRunner;
using Record = GameInterface::ScoreRecord;

// The HUD gets a raw pointer to tasks_ and a callback that captures the fixture. hud_ is declared
// after tasks_, so it is destroyed first and its pointer does not outlive the table.
class Finishers : public ::testing::Test {
protected:
    void SetUp() override {
        player_ = std::make_shared<FakeRunner>("Player", "fennoktroll", "Player", "green");
        // Two opponents with the same character and the same name: only the runner tells them apart.
        twinA_ = std::make_shared<FakeRunner>("nameBot", "pirra", "Enemy", "red");
        twinB_ = std::make_shared<FakeRunner>("nameBot", "pirra", "Enemy", "blue");
        remote_ = std::make_shared<FakeRunner>("Remote", "wandrel", "Enemy", "yellow");
        remote_->remote = true;
        doc_ =
            Interface::LoadDescription(testing::SourcePath("data/game/res/gameInterface/game-interface.xml"));
        // A fatal failure in SetUp makes the framework skip the test body, so Build can use doc_
        // without checking it.
        ASSERT_TRUE(doc_);
    }
    // May be called again within a test: the new HUD replaces the old one, but the counters and
    // the task table carry over.
    void Build(int places, const std::string& gameType = "single") {
        GameInterfaceParams p;
        // The node is a handle into doc_, not a copy, so doc_ has to stay loaded while the HUD is
        // built from it.
        p.xml = doc_->document_element();
        p.playerPointer = player_;
        p.updateCoroutines = &tasks_;
        p.participantsNumber = places;
        p.gameType = gameType;
        p.errorInterfacePath = "";
        hud_ = GameInterface::Create(p);
        hud_->SetOnAllFinished([this] { ++results_; });
    }
    // The clean-up must follow the last runner, since it takes away the places still free: four
    // places and three runners leave three records.
    void Add(const std::vector<std::shared_ptr<FakeRunner>>& runners) {
        for (const auto& r : runners) hud_->AddParticipant(r);
        hud_->RemoveEmptyScoreInterfaces();
    }
    // Compares the runner pointers themselves, which is what separates the twins. Returns null for
    // a runner without a place, so callers that dereference the result must have added the runner
    // first.
    const Record* RecordOf(const std::shared_ptr<FakeRunner>& runner) {
        for (const auto& r : hud_->GetScoreInterfaces())
            if (r.runner.lock() == runner) return &r;
        return nullptr;
    }

    testing::SceneEnvironment env_;
    TaskTable tasks_;
    std::shared_ptr<FakeRunner> player_, twinA_, twinB_, remote_;
    std::shared_ptr<pugi::xml_document> doc_;
    std::shared_ptr<GameInterface> hud_;
    int results_ = 0;
    int cuts_ = 0;
    std::function<void()> cut_ = [this] { ++cuts_; };
};

TEST_F(Finishers, RunnersAreMatchedToTheirPlacesByTheRunnerNotByCharacterOrName) {
    Build(4);
    Add({player_, twinA_, twinB_});
    ASSERT_EQ(hud_->GetScoreInterfaces().size(), 3u) << "the unused place is dropped";
    for (const auto& [colour, shown] : std::vector<std::pair<std::string, bool>>{
             {"green", true}, {"red", true}, {"blue", true}, {"yellow", false}})
        EXPECT_EQ(hud_->GetSpriteByName(colour)->IsVisible(), shown) << colour << " dot";
    EXPECT_EQ(hud_->GetLabelByName("red")->GetString(), "nameBot");
    EXPECT_EQ(hud_->GetLabelByName("blue")->GetString(), "nameBot");

    // Time and score are set before the report, because the record takes them at that moment. The
    // result is false as long as others are still running.
    twinA_->time = 50000;
    twinA_->score = 12;
    EXPECT_FALSE(hud_->EnemyReachedGoal(twinA_, cut_));
    EXPECT_TRUE(RecordOf(twinA_)->finished);
    EXPECT_FALSE(RecordOf(twinB_)->finished) << "the twin is still running";
    EXPECT_EQ(RecordOf(twinA_)->score, 12);
    hud_->GivePlayerBallRibbon();
    EXPECT_TRUE(hud_->IsBallModeEnding());
    EXPECT_TRUE(RecordOf(player_)->ballMedal);
    EXPECT_FALSE(RecordOf(twinA_)->ballMedal);
    EXPECT_FALSE(RecordOf(twinA_)->shown) << "shown only once the player is in";
    EXPECT_EQ(cuts_, 1) << "the first finisher cuts the tape";

    // The player is second, so the 55000 is shown against the leader's 50000. This finish also
    // reveals the twin's card, which was held back until now.
    player_->time = 55000;
    player_->score = 20;
    EXPECT_FALSE(hud_->DisplayScore(cut_));
    EXPECT_EQ(cuts_, 1) << "the tape is cut once";
    EXPECT_TRUE(RecordOf(twinA_)->shown);
    EXPECT_TRUE(RecordOf(player_)->shown);
    EXPECT_DOUBLE_EQ(RecordOf(player_)->shownAgainst, 50000);
    EXPECT_TRUE(hud_->GetLabelByName("skip-waiting-text")->IsVisible()) << "a single race offers the skip";
    EXPECT_EQ(results_, 0);
    EXPECT_FALSE(hud_->IsAllEnemiesFinished());

    // The last of the three comes in: the report returns true, the results start, and the card
    // shows at once because the player is already in.
    twinB_->time = 60000;
    EXPECT_TRUE(hud_->EnemyReachedGoal(twinB_, cut_));
    EXPECT_TRUE(hud_->IsAllEnemiesFinished());
    EXPECT_EQ(results_, 1);
    EXPECT_TRUE(RecordOf(twinB_)->shown);
    EXPECT_EQ(cuts_, 1);
    // A repeated report changes nothing and starts no second results sequence.
    twinB_->time = 1;
    EXPECT_TRUE(hud_->EnemyReachedGoal(twinB_, cut_));
    EXPECT_DOUBLE_EQ(RecordOf(twinB_)->time, 60000);
    EXPECT_EQ(results_, 1);

    std::vector<double> times;
    for (const auto& r : hud_->GetTimeSortedGameInterfaces()) times.push_back(r.time);
    EXPECT_EQ(times, (std::vector<double>{60000, 55000, 50000})) << "slowest first";
}

TEST_F(Finishers, WhoCutsTheTape) {
    // cutsAfter[i] is the running total of cuts after order[i], so the two lists must be equally
    // long.
    struct Case {
        std::string name;
        std::vector<std::string> order;  // "player", "a", "drop" (the remote leaves)
        std::vector<int> cutsAfter;
    };
    const std::vector<Case> cases{
        {"the player first", {"player", "a", "remote"}, {1, 1, 1}},
        {"an opponent first", {"a", "player", "remote"}, {1, 1, 1}},
        {"a drop, then the player", {"drop", "player", "a"}, {0, 1, 1}},
        // The dropped card counts as in, so the opponent is not first, and then neither is the
        // player: the tape stays whole.
        {"a drop, then an opponent", {"drop", "a", "player"}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        // The cases share the table and the counters. Without the reset, results_ would read 2 at
        // the end of the second case.
        tasks_.Clear();
        cuts_ = 0;
        results_ = 0;
        Build(3, "quick");
        Add({player_, twinA_, remote_});
        for (std::size_t i = 0; i < c.order.size(); ++i) {
            const auto& who = c.order[i];
            if (who == "player") hud_->DisplayScore(cut_);
            if (who == "a") hud_->EnemyReachedGoal(twinA_, cut_);
            if (who == "remote") hud_->EnemyReachedGoal(remote_, cut_);
            if (who == "drop") {
                remote_->disconnected = true;
                // The optional has two layers: no value means the runner has no record, false
                // means the race still waits for others.
                EXPECT_EQ(hud_->DropScoreInterface(remote_), std::optional<bool>(false)) << c.name;
            }
            EXPECT_EQ(cuts_, c.cutsAfter[i]) << c.name << " after " << who;
        }
        // A drop counts as one of the three arrivals, so the results start in the cases with a
        // drop too.
        EXPECT_EQ(results_, 1) << c.name;
        // The runner object is reused by the next case, which must begin with it connected.
        remote_->disconnected = false;
    }
}

TEST_F(Finishers, ADroppedPlayerIsTimedOutAndAnUnknownRunnerChangesNothing) {
    Build(3, "quick");
    Add({player_, twinA_, remote_});
    // Values other than the defaults, so the checks below prove that the drop discards them: 1234
    // becomes kNoTime and 9 becomes 0.
    remote_->time = 1234;
    remote_->score = 9;
    EXPECT_EQ(hud_->DropScoreInterface(remote_), std::optional<bool>(false));
    const Record* r = RecordOf(remote_);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->disconnected);
    EXPECT_TRUE(r->finished);
    EXPECT_DOUBLE_EQ(r->time, Record::kNoTime);
    EXPECT_EQ(r->score, 0);

    // Shares character, role and colour with twinA_, so a match by looks would wrongly finish that
    // twin.
    auto stranger = std::make_shared<FakeRunner>("x", "pirra", "Enemy", "red");
    EXPECT_EQ(hud_->DropScoreInterface(stranger), std::nullopt);
    EXPECT_FALSE(hud_->EnemyReachedGoal(stranger, cut_));
    EXPECT_FALSE(RecordOf(twinA_)->finished) << "same character, other runner";
    EXPECT_EQ(cuts_, 0);
}

TEST_F(Finishers, PlacesAreHandedOutInOrderAndExtraRunnersGetNone) {
    Build(2);
    hud_->AddParticipant(player_);
    hud_->AddParticipant(twinA_);
    hud_->AddParticipant(twinB_);  // no place left
    EXPECT_EQ(RecordOf(twinB_), nullptr);
    EXPECT_EQ(hud_->GetLabelByName("blue")->GetString(), "") << "no place, no name";
    // The player finishing last starts the results at once, without a skip hint.
    twinA_->time = 1000;
    // Both finish calls leave out the tape callback here, which is allowed.
    hud_->EnemyReachedGoal(twinA_);
    EXPECT_TRUE(hud_->DisplayScore());
    EXPECT_EQ(results_, 1);
    EXPECT_FALSE(hud_->GetLabelByName("skip-waiting-text")->IsVisible());
}

}  // namespace
}  // namespace Vesk
