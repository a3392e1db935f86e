#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/core/TaskTable.h"
#include "game/race/FallOutRespawn.h"
#include "game/race/Player.h"
#include "game/race/RaceRunner.h"

namespace Vesk {
class Label;
}

namespace Vesk {

// The local player with a physics body: the race world moves it, the race's contact handlers
// tell it about the ground, and walking to a place slides its node (and body) there. Below the
// track it is put back on it by the fall-out respawn.
class PhysicsRunner : public RaceRunner {
public:
    // Below this height the runner has fallen out of the track.
    static constexpr double kFallOutY = -10;
    // Slower than this (units per second, up or down) a runner on its feet stands.
    static constexpr double kFootingSpeed = 1;

    // The player's body size on a track whose runners are drawn at `charactersScale`: the body
    // rolls at a fixed angular speed, so its size is the running speed the tracks are laid out for.
    static double BodyScale(double charactersScale);
    // At the characters' own scale the body would run 6 units a second; the tracks are laid out
    // for about 4 (their recorded runs take 44 to 59 s on the beach's first track).
    static constexpr double kBodyToCharacters = 0.7;

    PhysicsRunner(std::shared_ptr<Player> player, TaskTable& tasks, std::string name, std::string character,
                  std::string areaUid = "", std::string trackUid = "");

    const std::string& GetName() const override { return name_; }
    std::string GetCharacterId() const override { return character_; }
    bool IsOpponent() const override { return false; }
    void Update(const std::string& phase, double raceTimeMs) override;
    double GetX() const override { return player_->GetX(); }
    double GetY() const override { return player_->GetY(); }
    void SetY(double y) override { Place(player_->GetX(), y); }
    void WalkTo(double x, double ms) override;
    bool IsWalking() const override { return walkMs_ > 0; }
    void Jump() override { player_->Jump(); }
    void ResetJumping() override { player_->ResetJumping(tasks_); }
    void OnAir() override { player_->OnAir(tasks_); }
    void DisableBody() override { player_->SetBodyEnable(false); }
    bool IsRising() const override;
    bool Boost(int cost) override;
    int GetScore() const override { return static_cast<int>(player_->GetScore()); }
    int AddScore(int points) override;
    RaceContactTarget::HitResult TakeAHit(const std::optional<RaceContactTarget::Point>& teleport) override;
    bool CanTakeAHit() const override { return !IsHurt() && !tasks_.Has(player_->TaskName("-stunImmunity")); }
    bool HasFinished() const override { return finished_; }
    double GetFinishTime() const override { return finishTime_; }
    int GetFinishScore() const override { return finishScore_; }
    void SetFinished(double timeMs, int score) override;
    void SetGpgsFinished() override { player_->SetGpgsFinished(); }

    // The race calls this every race frame; below kFallOutY it starts the fall-out respawn (once
    // at a time) with the race interface's fall-out text, when there is one. True when one starts.
    bool CheckFallOut(const std::shared_ptr<Label>& label);
    bool IsFallingOut() const { return tasks_.Has(FallOutRespawn::kTaskName); }
    int GetFallOuts() const { return fallOuts_; }
    // What happened in this race: ingredients picked up (points), hits taken, boosts started.
    int GetPickedUp() const { return pickedUp_; }
    int GetHits() const { return hits_; }
    int GetBoosts() const { return boosts_; }
    // Where (normalized units) and when (race clock, ms) the runner last stood on its feet.
    std::optional<RewindPoint> GetFooting() const { return *footing_; }

    // Standing on something with no jump under way (the grace after leaving an edge included).
    bool IsOnGround() const { return player_->IsOnGround() && player_->GetJumping() == 0; }
    int GetJumping() const { return player_->GetJumping(); }
    bool IsBoosting() const { return tasks_.Has(player_->TaskName("-boost")); }
    bool IsHurt() const { return tasks_.Has(player_->TaskName("-playerHurt")); }
    // The frames recorded so far (one per race frame).
    const RunFrames& GetRecordedFrames() const;
    const std::shared_ptr<Player>& GetPlayer() const { return player_; }
    // The race interface that shows the boost and the hits (button, gauge, basket); null: none.
    // It must outlive the race's tasks, which the race clears first.
    void SetDisplay(BoostDisplay* display) { display_ = display; }
    BoostDisplay* GetDisplay() const { return display_; }

private:
    // Moves the node and its body at rest.
    void Place(double x, double y);

    std::shared_ptr<Player> player_;
    TaskTable& tasks_;
    BoostDisplay* display_ = nullptr;
    std::string name_, character_;
    FallOutParams fallOut_;
    std::shared_ptr<FallOutRunner> fallOutRunner_;  // held while a respawn runs
    std::shared_ptr<std::optional<RewindPoint>> footing_ = std::make_shared<std::optional<RewindPoint>>();
    int fallOuts_ = 0, pickedUp_ = 0, hits_ = 0, boosts_ = 0;
    bool started_ = false;
    double walkFrom_ = 0, walkTo_ = 0, walkTotal_ = 0, walkDone_ = 0, walkMs_ = 0;
    bool finished_ = false;
    double finishTime_ = 0;
    int finishScore_ = 0;
};

}  // namespace Vesk
