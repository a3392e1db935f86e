#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Task.h"
#include "engine/core/TaskTable.h"
#include "engine/core/Value.h"
#include "game/results/GameInterfaceScore.h"
#include "game/results/RaceRewards.h"

namespace Vesk {

class PostRaceExitScreen;
class PostRaceRecordsBoard;
class TotalScoreInterface;

// What the results need of the race around them. Hooks left empty are skipped.
struct PostRaceSequenceParams {
    GameInterfaceScore::Cards cards;          // every runner's card, slowest first
    std::shared_ptr<ScoreCardRunner> player;  // the local player's runner
    std::function<bool()> skip;               // the race interface's skip flag
    std::function<void()> clearSkip;
    std::function<void(bool)> setSkipButtonVisible;
    std::function<void()> hideRacetrack;   // the progress strip leaves the screen
    std::function<void()> setWinnerFound;  // lets the race state save the player's run
    std::string savingTaskName = "SavedRun:SaveRun";
    // Moves the runners onto the podium (ranking as card indices, winner first; skip flag) and
    // answers the name of its task.
    std::function<std::string(const std::vector<std::size_t>&, bool)> moveToPodium;
    std::function<void()> hidePauseButton;
    std::shared_ptr<PostRaceExitScreen> exitScreen;
    PostRaceRecordsBoard* records = nullptr;
    std::shared_ptr<TotalScoreInterface> totalScore;
    RaceRewards* rewards = nullptr;
    // The race's part of the rewards: track lock, length, ball difficulty and ending, doubling,
    // area and track; the score and the medal flags come from the results.
    RewardInput rewardBase;
    std::function<void()> clearDoubleScore;  // `doubleScoreAfterTrack` of global is used up
    bool noNextTrack = false;                // no other unlocked track follows: next is deactivated
    TablePtr data;                           // `player.tutorials.firstScore`, `selectedCharacterId`
    std::function<bool(const TablePtr&)> writeSaveData;  // empty: the save file
};

// The results of a race once every card has finished: scores and medals on the cards one after
// another, the rewards (granted and written as soon as the winner is known), the records board,
// the podium, the exit screen and the total-score board.
class PostRaceSequence {
public:
    static constexpr const char* kTaskName = "CalculateWinner";

    explicit PostRaceSequence(PostRaceSequenceParams params);

    // Clears the skip flag and starts the sequence, unless it runs already.
    void CalculateWinner(TaskTable& tasks);

    const RaceOutcome& GetOutcome() const { return state_->outcome; }
    const std::optional<RewardGrant>& GetGrant() const { return state_->grant; }
    // The player's final score and race time text as the records board got them.
    long long GetPlayerScore() const { return state_->playerScore; }
    const std::string& GetPlayerTimeText() const { return state_->playerTime; }

private:
    struct State {
        PostRaceSequenceParams params;
        RaceOutcome outcome;
        std::optional<RewardGrant> grant;
        long long playerScore = 0;
        std::string playerTime = "0:00:00";
    };
    static Task Run(std::shared_ptr<State> state, TaskTable* tasks);
    std::shared_ptr<State> state_;
};

}  // namespace Vesk
