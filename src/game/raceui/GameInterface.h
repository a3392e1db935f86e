#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Task.h"
#include "engine/core/TaskTable.h"
#include "game/race/FallOutRespawn.h"
#include "game/race/FinishHandling.h"
#include "game/race/Player.h"
#include "game/race/RaceClock.h"
#include "game/race/RaceRunnerView.h"
#include "game/ui/Interface.h"

namespace Vesk {

// The race's own button handler: called with the button's action tag once a touch ends on it
// (after the button's own press look). Tags: 0 boost, 1 pause.
using RaceButtonAction = std::function<void(int tag, Button& button)>;

struct GameInterfaceParams : InterfaceParams {
    std::shared_ptr<RaceRunnerView> playerPointer;  // required
    TaskTable* updateCoroutines = nullptr;          // required: the race's task table
    RaceButtonAction touchEventForButtons;          // empty: buttons do nothing
    int participantsNumber = 4;                     // one result record per place
    std::string displayScore = "3";
    std::string gameType = "single";  // "single", "quick", "friends" or "invited"
    std::string areaUid, trackUid;    // the track raced on (the fall-out's report names it)
    // The error screen's description; it is built only when the file can be read.
    std::string errorInterfacePath = "data/game/res/gameInterface/error-interface.xml";
};

// The screen layer of one race: the race clock (the one time base every runner is timed by), the
// HUD (time, carried ingredients, boost gauge and button, basket icon, progress strip), the
// pre-race texts and the countdown, the error screen, and one result record per runner place that
// the race fills as runners finish.
class GameInterface : public Interface, public BoostDisplay {
public:
    // What the interface keeps of one runner place. Runners are matched to their record by the
    // runner object itself.
    struct ScoreRecord {
        static constexpr double kNoTime = 666000;  // a place whose runner has not finished
        std::string id;                            // "player<k>score-interface"
        std::weak_ptr<RaceRunnerView> runner;
        bool hasRunner = false;
        bool finished = false;
        bool shown = false;
        bool disconnected = false;
        bool ballMedal = false;
        double time = kNoTime;
        int score = 0;
        double shownAgainst = 0;  // the fastest time when the record was shown
    };

    GameInterface();
    ~GameInterface() override;
    // Builds the interface; a missing player or task table raises
    // "Game interface is missing required parameter `playerPointer`" (or `updateCoroutines`).
    static std::shared_ptr<GameInterface> Create(const GameInterfaceParams& params);

    // The race clock in ms, and the HUD's time label.
    double GetTime() const { return clock_.GetTime(); }
    const std::shared_ptr<Label>& GetTimeLabel() const { return time_; }
    const std::string& GetDisplayTime() const { return clock_.GetText(); }
    const std::string& GetDisplayScore() const { return displayScore_; }

    // One frame of the HUD, after the runners have moved: the clock counts in "race" and
    // "postRace"; until the player finishes, the texts and the boost button follow `count`.
    void Update(int count, const std::string& raceState, int boostCost, double startX, double finishX);
    // The progress strip: dots from 10 % (start line) to 90 % (finish line and beyond).
    void UpdateIndicators(double startX, double finishX);
    // false: boost button and clock hidden, the pause button shrinks; true: all shown.
    void SetInterfaceVisibility(bool visible);

    // The boost gauge fills (true) or empties; the basket icon shows the carried count's size.
    void AnimateBoostIndicator(TaskTable& tasks, bool on) override;
    void AnimateBasket(TaskTable& tasks, int count);
    void AnimateBasket(TaskTable& tasks, long long count) override;
    // The boost button swings in and out.
    void ShowBoostButton(TaskTable& tasks) override;
    void HideBoostButton(TaskTable& tasks) override;
    // The basket sheet's cell for a carried count (texture fractions).
    static Rect BasketCell(long long count);

    // Pre-race texts: each slides in to the middle and out to the left.
    void ShowWaitingPlayersText(TaskTable& tasks);
    void HideWaitingPlayersText(TaskTable& tasks);
    void ShowReadyText(TaskTable& tasks);
    void HideReadyText(TaskTable& tasks);
    void ShowGetSetText(TaskTable& tasks);
    void HideGetSetText(TaskTable& tasks);
    void ShowSkipPreRaceLabel(TaskTable& tasks);
    void HideSkipPreRaceLabel(TaskTable& tasks);

    // The countdown as the task "DisplayCountdown"; the marker "DisplayingCountdown" lives until
    // the start word, which is when the race begins. Nothing while a countdown runs.
    void StartCountdown(TaskTable& tasks);
    // The error screen slides in, showing `message` when given.
    void ShowErrorInterface(TaskTable& tasks, const std::optional<std::string>& message = std::nullopt);

    bool GetSkip() const { return skip_; }
    void SetSkip(bool skip) { skip_ = skip; }
    bool WinnerFound() const { return winnerFound_; }
    void SetWinnerFound(bool found) { winnerFound_ = found; }
    bool IsAllEnemiesFinished() const { return finish_.AllEnemiesFinished(); }
    bool IsPlayerInFinishline() const { return finish_.PlayerInFinishLine(); }
    // The ball-mode banner: stores `unlock_ball` in `data` (identifiers from `guids`), writes the
    // save data and shows the banner for a while.
    void AnimateBallModeUnlock(const TablePtr& data, const TablePtr& guids);
    // The fall-out: called every race frame while the player is below the track; puts it back
    // and shows "text-game-breaker" meanwhile (nothing while the last fall-out still runs).
    bool ShowGameBreakerLabel(TaskTable& tasks, const std::shared_ptr<FallOutRunner>& player);
    const std::shared_ptr<Label>& GetGameBreakerLabel() const { return gameBreaker_; }
    // The player's place gets the ball medal: the ball reached the finish with the player.
    void GivePlayerBallRibbon();
    bool IsBallModeEnding() const { return ballModeEnding_; }
    const std::string& GetGameType() const { return gameType_; }

    // Finishers. The race gives each runner a place, drops unused places before the countdown,
    // and reports every finish; each report answers whether every place has finished.
    void AddParticipant(const std::shared_ptr<RaceRunnerView>& runner,
                        const std::function<void(ScoreRecord&)>& callback = {});
    void RemoveEmptyScoreInterfaces();
    // `cutTape` is called when this finisher is the first (it cuts the finish tape).
    bool DisplayScore(const std::function<void()>& cutTape = {});
    bool EnemyReachedGoal(const std::shared_ptr<RaceRunnerView>& runner,
                          const std::function<void()>& cutTape = {});
    // A remote player left: its place is marked, timed out and counted as finished; nothing when
    // the runner has no place.
    std::optional<bool> DropScoreInterface(const std::shared_ptr<RaceRunnerView>& runner);
    // The records sorted by time, slowest first.
    std::vector<ScoreRecord> GetTimeSortedGameInterfaces() const;
    const std::vector<ScoreRecord>& GetScoreInterfaces() const { return scoreInterfaces_; }
    // Called once when every place has finished (the results sequence hangs here).
    void SetOnAllFinished(std::function<void()> callback) { onAllFinished_ = std::move(callback); }

    // A name longer than 18 bytes shows its first 15 bytes and "...".
    static std::string ShortName(const std::string& name);

    // Fixed by the HUD's look.
    static constexpr double kBoostShownRotation = -5;
    static constexpr double kBoostHiddenRotation = -180;
    static constexpr double kBoostHiddenScale = 0.8;
    static constexpr double kIndicatorRefreshMs = 50;
    // Puts the skip hint away once it has slid down.
    static constexpr const char* kSkipGoneTask = "skip-waiting-text-gone";

private:
    void Build(const GameInterfaceParams& params);
    void InitGameButtons(const RaceButtonAction& handler);
    void ApplyBoostRule(int count, int boostCost);
    void SlideIn(TaskTable& tasks, const std::shared_ptr<Label>& label, const std::string& tween);
    void SlideOut(TaskTable& tasks, const std::shared_ptr<Label>& label, const std::string& tween);
    ScoreRecord* RecordOf(const RaceRunnerView* runner);
    // The records follow the finish handling's cards: their order and what the finishes wrote.
    void Sync();
    // Remote players who have left no longer keep the player from cutting the tape.
    void MarkDisconnected();
    bool AllFinished() const;
    void StartResults();
    std::shared_ptr<Label> FindLabel(const std::string& id) const;
    std::shared_ptr<Sprite> FindSprite(const std::string& id) const;
    std::string Translate(const std::string& key) const;

    static Task CountdownTask(std::weak_ptr<GameInterface> weak, TaskTable* tasks);
    static Task MarkerTask();
    static Task SkipGoneTask(std::weak_ptr<GameInterface> weak, TaskTable* tasks);
    static Task BoostIndicatorTask(std::weak_ptr<GameInterface> weak, TaskTable* tasks, bool on);
    static Task BasketTask(std::weak_ptr<GameInterface> weak, TaskTable* tasks, int count);

    std::weak_ptr<RaceRunnerView> playerPointer_;
    TaskTable* updateCoroutines_ = nullptr;
    RaceClock clock_;
    double indicatorResetTimer_ = 0;
    std::string displayScore_;
    std::shared_ptr<Sprite> clockSprite_, basket_, boostIndicator_, roll_, racetrack_;
    std::shared_ptr<Button> boostButton_, pauseButton_, skipButton_;
    std::shared_ptr<Label> time_, score_, waitingPlayers_, readyText_, getSetText_, startText_, skipText_;
    std::shared_ptr<Label> gameBreaker_;
    std::optional<FallOutRespawn> fallOut_;
    std::vector<ScoreRecord> scoreInterfaces_;
    // The finishers' rules (first finisher, order, when every place is in), by the runner object.
    FinishHandling finish_{0};
    bool skip_ = false;
    std::string gameType_;
    std::shared_ptr<Interface> errorInterface_;
    std::shared_ptr<pugi::xml_document> errorDescription_;
    bool winnerFound_ = false;
    bool resultsStarted_ = false;
    bool ballModeEnding_ = false;
    std::function<void()> onAllFinished_;
    std::string tentUnlockText_, GoText_, topScore_, notTopScore_;
};

}  // namespace Vesk
