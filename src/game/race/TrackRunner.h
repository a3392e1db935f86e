#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/race/RaceContacts.h"
#include "game/race/RaceCourse.h"
#include "game/race/RaceRunner.h"
#include "game/runs/RunFile.h"

namespace Vesk {

// The race's own simple runner: it runs along the track at running speed, jumps in arcs, boosts,
// and records run frames; given frames, it replays them instead. Used until a runner with a body
// of its own is plugged in through `PlayState::Def::makeRunner`.
class TrackRunner : public RaceRunner {
public:
    struct Def {
        std::string name;
        std::string characterId;
        bool opponent = false;
        double x = 0;
        double y = 0;
        double groundY = 0;  // the height it runs at
        double speed = 5;    // units per second
        double scale = 1;    // lengths of a 16:9 display divided by the aspect coefficient
        std::shared_ptr<const RaceCourse> course;  // null: flat ground at groundY
        std::shared_ptr<const RunFrames> replay;   // frames to replay (opponents)
        double replayTime = 0;                     // the run's recorded time, ms
        int replayScore = 0;
    };
    explicit TrackRunner(Def def);

    const std::string& GetName() const override { return def_.name; }
    std::string GetCharacterId() const override { return def_.characterId; }
    bool IsOpponent() const override { return def_.opponent; }
    void Update(const std::string& phase, double raceTimeMs) override;
    double GetX() const override { return x_; }
    double GetY() const override { return y_; }
    void SetY(double y) override { y_ = y; }
    void WalkTo(double x, double ms) override;
    bool IsWalking() const override { return walkMs_ > 0; }
    void Jump() override;
    void ResetJumping() override { jumps_ = 0; }
    void OnAir() override { onGround_ = false; }
    bool Boost(int cost) override;
    int GetScore() const override { return score_; }
    int AddScore(int points) override { return score_ += points; }
    RaceContactTarget::HitResult TakeAHit(const std::optional<RaceContactTarget::Point>& teleport) override;
    bool HasFinished() const override { return finished_; }
    double GetFinishTime() const override { return finishTime_; }
    int GetFinishScore() const override { return finishScore_; }
    void SetFinished(double timeMs, int score) override;
    void SetFinishedBySaved() override;

    // Told every obstacle the runner runs into.
    std::function<void(const RaceCourse::Thing&)> onHit;
    bool IsOnGround() const { return onGround_; }
    bool IsBoosting() const { return boostMs_ > 0; }
    bool IsHurt() const { return hurtMs_ > 0; }
    const RunFrames& GetRecordedFrames() const { return recorded_; }
    std::shared_ptr<RunFrames> RecordedRun() const override {
        return def_.replay || recorded_.empty() ? nullptr : std::make_shared<RunFrames>(recorded_);
    }
    // Recorded finish x of the replayed run (where it ends).
    double ReplayEndX() const;

private:
    void Replay(double raceTimeMs);
    void Meet(double fromX);

    Def def_;
    double x_, y_;
    double vy_ = 0;
    double walkFromX_ = 0, walkToX_ = 0, walkMs_ = 0, walkTotalMs_ = 0;
    int jumps_ = 0;
    bool onGround_ = true;
    double boostMs_ = 0, hurtMs_ = 0;
    int score_ = 0;
    bool finished_ = false;
    double finishTime_ = 0;
    int finishScore_ = 0;
    double nextSampleMs_ = 0;
    RunFrames recorded_;
    std::vector<bool> taken_;  // pick-ups of the course already collected
    RepeatHits hits_;
    double fallX_ = 0;  // where it fell into a gap
};

}  // namespace Vesk
