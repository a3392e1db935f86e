#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/core/TaskTable.h"
#include "game/race/Enemy.h"
#include "game/race/RaceRunner.h"

namespace Vesk {

// An opponent replaying a run through the game's own opponent class.
class EnemyRunner : public RaceRunner {
public:
    // `player` gives the local player's node, whose place decides whether the opponent's jumps
    // are heard; empty or null: they are not.
    using PlayerNode = std::function<const Node*()>;
    EnemyRunner(std::shared_ptr<Enemy> enemy, TaskTable& tasks, double finishX, std::string name,
                std::string character, PlayerNode player = {})
        : enemy_(std::move(enemy)),
          tasks_(tasks),
          finishX_(finishX),
          name_(std::move(name)),
          character_(std::move(character)),
          player_(std::move(player)) {}

    const std::string& GetName() const override { return name_; }
    std::string GetCharacterId() const override { return character_; }
    bool IsOpponent() const override { return true; }
    void Update(const std::string& phase, double raceTimeMs) override {
        enemy_->Update(phase, finishX_, raceTimeMs, player_ ? player_() : nullptr, tasks_);
        Settle();
    }
    double GetX() const override { return enemy_->GetX(); }
    double GetY() const override { return enemy_->GetY(); }
    void SetY(double y) override { enemy_->SetY(y); }
    void WalkTo(double x, double ms) override { enemy_->SetTransitionTo(tasks_, x, ms); }
    bool IsWalking() const override { return enemy_->IsInTransition(); }
    bool HasFinished() const override { return enemy_->IsFinished(); }
    double GetFinishTime() const override { return finish_ ? finish_->first : enemy_->GetTime(); }
    int GetFinishScore() const override {
        return finish_ ? finish_->second : static_cast<int>(enemy_->GetScore());
    }
    void SetFinished(double, int) override {
        enemy_->SetFinished();
        Settle();
    }
    void SetFinishedBySaved() override {
        enemy_->SetFinishedBySaved(true);
        Settle();
    }
    void HideNameLabel() override { enemy_->HideNameLabel(&tasks_); }
    // A remote player's result as its room reports it: finished with that time and score.
    void SetRemoteResult(double timeMs, int score) {
        enemy_->SetTime(timeMs);
        enemy_->SetScore(score);
        enemy_->SetFinished();
        finish_ = std::make_pair(timeMs, score);
    }
    const std::shared_ptr<Enemy>& GetEnemy() const { return enemy_; }

private:
    // The opponent's clock keeps counting after its finish: its result is the one of that frame.
    void Settle() {
        if (!finish_ && enemy_->IsFinished())
            finish_ = std::make_pair(enemy_->GetTime(), static_cast<int>(enemy_->GetScore()));
    }

    std::optional<std::pair<double, int>> finish_;
    std::shared_ptr<Enemy> enemy_;
    TaskTable& tasks_;
    double finishX_;
    std::string name_, character_;
    PlayerNode player_;
};

}  // namespace Vesk
