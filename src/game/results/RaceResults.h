#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/TaskTable.h"
#include "engine/core/Value.h"
#include "game/race/RaceRunner.h"
#include "game/results/GameInterfaceScore.h"
#include "game/results/PostRaceExitScreen.h"
#include "game/results/PostRaceShare.h"
#include "game/results/RaceRewards.h"
#include "game/runs/RunFile.h"
#include "game/runs/SavedRun.h"
#include "game/ui/ButtonLibrary.h"

namespace Vesk {
class AchievementManager;
class AdManager;
class GameSharingService;
class Node;
class PostRaceRecordsBoard;
class PostRaceSequence;
class PostRaceShare;
class PostRaceSharePrompt;
class PostRaceVideoOffer;
class RunStore;
class TotalScoreInterface;
class Track;
}  // namespace Vesk

namespace Vesk {

// The results of one race, from the first finisher to the exit screen: one result card per runner
// (matched by the runner object), the results sequence once every card has finished, the rewards
// written as soon as the winner is known, the player's run kept in the run store, the records
// board, the total-score board, the share prompt and the video offer.
class RaceResults {
public:
    struct Def {
        std::string gameType = "single";
        std::string areaUid, trackUid;
        std::string areaNameKey, trackNameKey;  // translation keys; "": the uids
        std::shared_ptr<Track> track;           // the podium; null: no podium move
        // Where the post-race screens go (above the race interface).
        std::shared_ptr<Node> screens;
        // Where on the screen (pixels from the lower left) a point of the runners' layer is seen;
        // false when it is not. One card holder per runner follows it there, `cardLift` above
        // the runner's feet. Empty: the cards stay where they are.
        std::function<bool(double x, double y, double& px, double& py)> toScreen;
        double cardLift = 3;
        double cardScale = 1;
        TablePtr data;   // the save data
        TablePtr guids;  // the identifier table
        // The player's runs; null: the run of this race is not kept.
        std::shared_ptr<RunStore> runStore;
        RunSaveSettings runSaveSettings;
        AchievementManager* achievements = nullptr;
        GameSharingService* leaderboards = nullptr;  // null: no records board
        AdManager* ads = nullptr;                    // null: no video offer
        // exit, rematch and next come from the race state; share and records are the results'.
        PostRaceActions actions;
        std::function<bool()> skip;
        std::function<void()> clearSkip;
        std::function<void(bool)> setSkipButtonVisible;
        std::function<void()> hideRacetrack;
        std::function<void()> hidePauseButton;
        // The track's part of the rewards (lock, length, ball, doubling, area and track).
        RewardInput rewardBase;
        bool noNextTrack = false;
        std::function<bool(const TablePtr&)> writeSaveData;  // empty: the save file
    };

    RaceResults(Def def, TaskTable& tasks);
    ~RaceResults();
    RaceResults(const RaceResults&) = delete;
    RaceResults& operator=(const RaceResults&) = delete;

    // Gives the runner a card; the first runner added is the local player.
    void AddRunner(const RaceRunnerPtr& runner);
    // A runner has finished: its card takes the time and the carried ingredients.
    void Finished(const RaceRunner& runner, double timeMs, int score);
    // Shows the runner's card against the fastest finisher's time.
    void ShowCard(const RaceRunner& runner, double fastestMs);
    // Every card has finished: the runners from the slowest to the fastest. Runs once.
    void Start(const std::vector<const RaceRunner*>& slowestFirst);
    bool IsStarted() const { return sequence_ != nullptr; }
    // The ball reached the finish with the player: its card takes the ball medal and the race
    // ends in ball mode for the rewards.
    void GiveBallRibbon();
    // The player's recorded run, saved to the run store once the winner is known.
    void KeepPlayerRun(std::shared_ptr<RunFrames> frames, double timeMs, int score);
    // Once a frame: the cards follow their runners, the podium moves runners up and down.
    void Update();
    // A touch the buttons did not take: closes the total-score board; true when it was used.
    bool Touch();

    bool WinnerFound() const { return winnerFound_; }
    const GameInterfaceScore::Cards& Cards() const { return cards_; }
    std::shared_ptr<GameInterfaceScore> CardOf(const RaceRunner& runner) const;
    const std::shared_ptr<PostRaceExitScreen>& ExitScreen() const { return exit_; }
    const std::shared_ptr<TotalScoreInterface>& TotalScore() const { return totalScore_; }
    const std::shared_ptr<PostRaceSharePrompt>& SharePrompt() const { return sharePrompt_; }
    const std::shared_ptr<PostRaceVideoOffer>& VideoOffer() const { return videoOffer_; }
    PostRaceSequence* Sequence() const { return sequence_.get(); }
    // The sequence's task has ended (the total-score board has been shown).
    bool IsDone() const;
    // The share button: the picture of the screen and the texts.
    void Share();
    // The records button.
    void Records();

private:
    class CardRunner;
    class PodiumEntry;
    void BuildScreens();
    // Moves runner i's card holder over it.
    void Follow(std::size_t i);
    std::string TrackKey() const { return def_.areaUid + "_" + def_.trackUid; }
    std::string TrackGuid() const;

    Def def_;
    TaskTable& tasks_;
    std::vector<std::shared_ptr<CardRunner>> runners_;
    GameInterfaceScore::Cards cards_;  // in the order runners were added
    std::vector<std::shared_ptr<PodiumEntry>> podium_;
    std::unique_ptr<RaceRewards> rewards_;
    std::shared_ptr<PostRaceExitScreen> exit_;
    std::shared_ptr<TotalScoreInterface> totalScore_;
    std::shared_ptr<PostRaceSharePrompt> sharePrompt_;
    double previousRecordMs_ = -1;  // the track's record before this race; -1: none
    double playerTimeMs_ = -1;      // the player's time once it finished
    RecordOutcome Outcome() const;
    std::shared_ptr<PostRaceVideoOffer> videoOffer_;
    std::unique_ptr<PostRaceRecordsBoard> records_;
    std::unique_ptr<PostRaceShare> share_;
    std::unique_ptr<PostRaceSequence> sequence_;
    std::shared_ptr<SavedRun> playerRun_;
    ButtonLibrary items_;  // the item pop-ups' buttons, read when first needed
    bool winnerFound_ = false;
};

}  // namespace Vesk
