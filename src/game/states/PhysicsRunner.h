/*
 * Adapts a Player to the RaceRunner interface, so the race can drive it like its other runners.
 * Calls go on to the player with the shared task table, while the walk and the finish result are
 * kept here. Update starts the run on the first "race" frame, then advances a walk, then updates
 * the player, which therefore sees the place the walk has just given it.
 */
#pragma once

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Frame.h"
#include "engine/core/TaskTable.h"
#include "engine/meta/Units.h"
#include "game/physics/Physics.h"
#include "game/race/Player.h"
#include "game/states/RaceRunner.h"
#include "platform/physics/PhysicsWorldBody.h"

namespace states {

// The local player with a physics body: the race world moves it, the race's contact handlers
// tell it about the ground, and walking to a place slides its node (and body) there.
class PhysicsRunner : public RaceRunner {
public:
    PhysicsRunner(std::shared_ptr<Vesk::Player> player, Vesk::TaskTable& tasks, std::string name,
                  std::string character)
        : player_(std::move(player)),
          tasks_(tasks),
          name_(std::move(name)),
          character_(std::move(character)) {}

    const std::string& GetName() const override { return name_; }
    std::string GetCharacterId() const override { return character_; }
    bool IsOpponent() const override { return false; }
    void Update(const std::string& phase, double) override {
        // started_ lets StartRunning happen once, however many frames the phase lasts.
        if (phase == "race" && !started_) {
            started_ = true;
            player_->StartRunning(tasks_);
        }
        if (walkMs_ > 0) {
            walkDone_ = std::min(walkTotal_, walkDone_ + Vesk::Delta());
            // A walk from 2 to 10 over 2000 ms has f = 0.25 after 500 ms, which gives x = 4. The
            // min above caps walkDone_ at walkTotal_, so a long frame cannot carry the runner past
            // its goal.
            const double f = walkTotal_ > 0 ? walkDone_ / walkTotal_ : 1;
            Place(walkFrom_ + (walkTo_ - walkFrom_) * f, player_->GetY());
            if (walkDone_ >= walkTotal_) walkMs_ = 0;
        }
        player_->Update(phase, tasks_);
    }
    double GetX() const override { return player_->GetX(); }
    double GetY() const override { return player_->GetY(); }
    void SetY(double y) override { Place(player_->GetX(), y); }
    void WalkTo(double x, double ms) override {
        walkFrom_ = player_->GetX();
        walkTo_ = x;
        walkTotal_ = ms;
        walkDone_ = 0;
        // walkMs_ doubles as the flag behind IsWalking. With a time of 0 or less it stays 0 and
        // the runner is put in place at once.
        walkMs_ = ms > 0 ? ms : 0;
        if (ms <= 0) Place(x, player_->GetY());
    }
    bool IsWalking() const override { return walkMs_ > 0; }
    void Jump() override { player_->Jump(); }
    void ResetJumping() override { player_->ResetJumping(tasks_); }
    void OnAir() override { player_->OnAir(tasks_); }
    bool IsRising() const override {
        const auto& body = player_->GetBody();
        // Without a body the runner does not count as rising. The body's speed is in pixels, so
        // the limit of 0.5 units is converted first.
        return body && body->GetVelocityY() > Vesk::Units::ToPixels(0.5);
    }
    bool Boost(int cost) override {
        if (cost < 0 || player_->GetScore() < cost) return false;
        const std::string task = player_->TaskName("-boost");
        // The result tells whether this call began a boost. If the task was there before, the call
        // still reaches the player but false is returned.
        const bool before = tasks_.Has(task);
        player_->BoostCharacter(tasks_, nullptr, cost);
        return !before && tasks_.Has(task);
    }
    int GetScore() const override { return static_cast<int>(player_->GetScore()); }
    int AddScore(int points) override { return static_cast<int>(player_->AddScore(points)); }
    Vesk::RaceContactTarget::HitResult TakeAHit(
        const std::optional<Vesk::RaceContactTarget::Point>& teleport) override {
        std::optional<std::pair<double, double>> target;
        if (teleport) target = std::make_pair(teleport->x, teleport->y);
        const auto [lost, left] = player_->TakeAHit(tasks_, nullptr, target);
        return {static_cast<int>(lost), static_cast<int>(left)};
    }
    bool HasFinished() const override { return finished_; }
    double GetFinishTime() const override { return finishTime_; }
    int GetFinishScore() const override { return finishScore_; }
    void SetFinished(double timeMs, int score) override {
        finished_ = true;
        finishTime_ = timeMs;
        finishScore_ = score;
        player_->SetTime(timeMs);
        player_->SetFinished();
    }
    const std::shared_ptr<Vesk::Player>& GetPlayer() const { return player_; }

private:
    // Moves the node and its body at rest.
    void Place(double x, double y) {
        player_->SetX(x);
        player_->SetY(y);
        // Runs after both coordinates are set, since it places the body from the player's node.
        Vesk::Physics::PlaceBody(*player_);
        // Without this the body would carry its old speed into the next physics step and drift off
        // the new place.
        if (const auto& body = player_->GetBody()) body->SetVelocity(0, 0);
    }

    std::shared_ptr<Vesk::Player> player_;
    // A reference, so the table must outlive this runner.
    Vesk::TaskTable& tasks_;
    std::string name_, character_;
    bool started_ = false;
    double walkFrom_ = 0, walkTo_ = 0, walkTotal_ = 0, walkDone_ = 0, walkMs_ = 0;
    bool finished_ = false;
    double finishTime_ = 0;
    int finishScore_ = 0;
};

}  // namespace states
