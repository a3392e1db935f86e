#pragma once

#include <memory>
#include <optional>
#include <string>

#include "game/race/Participant.h"
#include "game/runs/RunFile.h"
#include "game/runs/SavedRun.h"
#include "game/ui/Label.h"

namespace Vesk {

struct EnemyParams : ParticipantParams {
    IndicatorCoordinates indicatorCoordinates;
    Rect indicatorRect;
    std::string color;  // the marker's colour: "red", "blue" or "yellow"
    double yDiff = 0;   // height step over the player given by the race
    // The run a bot replays (consumed by the replay); null for a remote player.
    std::shared_ptr<SavedRun> savedRun;
};

// An opponent without a body: every frame it takes its position, animation state and speed from
// run frames read against the race clock, either a recorded run (a bot) or the frames a remote
// player streams (played a little behind, with a delay that follows how many frames wait).
class Enemy : public Participant {
public:
    static constexpr double MAX_SHARED_DELAY_MS = 250;
    static constexpr double MAX_OWN_DELAY_MS = 2000;
    static constexpr double DELAY_STEP_MS = 10;
    // Frame times above this still carry a network-clock value from before the start.
    static constexpr double PRE_RACE_TIME_LIMIT = 1e12;
    static constexpr double FINISH_ANIMATION_DELAY_MS = 500;
    // The window around the player in which an opponent's jumps are heard.
    static constexpr double HEARING_BEHIND = 5;
    static constexpr double HEARING_AHEAD = 12;

    explicit Enemy(std::string boundClass = "Vesk.Enemy");
    ~Enemy() override;
    static std::shared_ptr<Enemy> Create(const EnemyParams& params);

    std::string GetParticipantType() const override { return "Enemy"; }

    // The run to replay after the link to a remote player was dropped.
    void SetSavedRun(std::shared_ptr<SavedRun> run) { savedRun_ = std::move(run); }
    const std::shared_ptr<SavedRun>& GetSavedRun() const { return savedRun_; }
    const Rect& GetIndicatorRect() const { return indicatorRect_; }
    double GetYDifference() const { return yDiff_; }
    const std::shared_ptr<Label>& GetNameLabel() const { return nameLabel_; }
    double GetOwnDelay() const { return updateDelay_; }
    static double GetSharedDelay();

    // The frames it plays: a remote player's received frames while linked, else its run's.
    int GetRunFrameCount() const;
    // The n-th frame from the oldest held (1-based); nothing outside 1 .. count.
    std::optional<RunFrame> GetRunFrame(int n) const;
    void PopRunFrame(int n = 1);

    // One frame: `raceState` "preRace", "race" or "postRace", the finish line's x (normalized
    // units), the race clock in ms, the player (for the hearing window; may be null) and the
    // race's task table.
    void Update(const std::string& raceState, double finishX, double raceClockMs, const Node* player,
                TaskTable& tasks);

    // A skipped finish: takes the run's time and score.
    void SetFinishedBySaved(bool flag);
    // Fades the name label out and shrinks the marker; nothing without a task table.
    void HideNameLabel(TaskTable* tasks);

    static std::string FinishAnimationTaskName(const std::string& name) {
        return "ChangeToFinishAnimation" + name;
    }

private:
    bool IsLinked() const { return type_ == TYPE_GSS && gssParticipant_ != nullptr; }
    void Replay(double replayTime, int count, int& state, double& factor);
    static Task FinishAnimationTask(std::weak_ptr<Node> self, TaskTable* tasks, std::string taskName);
    static Task HideNameLabelTask(std::weak_ptr<Node> self, TaskTable* tasks, std::string name);

    std::shared_ptr<SavedRun> savedRun_;
    int preRaceAnimation_ = IDLE;
    double yDiff_ = 0;
    Rect indicatorRect_;
    std::shared_ptr<Label> nameLabel_;
    double updateDelay_ = 0;
};

}  // namespace Vesk
