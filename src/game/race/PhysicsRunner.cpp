/*
 * Puts a Player behind the race's runner interface and adds what the race needs around it: timed
 * walks, counters, the finish and the rescue after a fall. Each Update starts the run once, moves
 * a walk on, lets the Player update itself and then records the footing. CheckFallOut passes that
 * footing to the respawn through a shared pointer, so values written later are seen there too.
 * Boosts and hits are read from named tasks in the task table, which is held by reference and must
 * outlive the runner.
 */
#include "game/race/PhysicsRunner.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Frame.h"
#include "engine/meta/Units.h"
#include "game/Globals.h"
#include "game/physics/Physics.h"
#include "game/ui/Label.h"
#include "platform/physics/PhysicsWorldBody.h"

namespace Vesk {

namespace {

// What the fall-out respawn needs of the player; it holds the player weakly, since the respawn's
// task may outlive a race that is torn down meanwhile.
class PlayerFallOut : public FallOutRunner {
public:
    PlayerFallOut(std::weak_ptr<Player> player, std::shared_ptr<const std::optional<RewindPoint>> footing)
        : player_(std::move(player)), footing_(std::move(footing)) {}

    // Where the runner last stood on its feet. Its take-off point would do on open ground, but a
    // runner that slides down the side of a gap leaves that side too, which would put it back
    // into the gap again and again.
    std::optional<RewindPoint> GetPointBeforeOnAir() const override {
        // A recorded footing wins even when the player is gone; the take-off point serves only
        // while no footing has been recorded.
        if (footing_ && *footing_) return **footing_;
        auto player = player_.lock();
        if (!player) return std::nullopt;
        auto p = player->GetPointBeforeOnAir();
        if (!p) return std::nullopt;
        return RewindPoint{p->x, p->y, p->time};
    }
    std::optional<RewindPoint> PopSavedRunBackToTime(double timeMs) override {
        auto player = player_.lock();
        return player ? player->PopSavedRunBackToTime(timeMs) : std::nullopt;
    }
    void SetSaveRunToFile(bool on) override {
        if (auto player = player_.lock()) player->SetSaveRunToFile(on);
    }
    void StopBody() override {
        if (auto player = player_.lock())
            if (const auto& body = player->GetBody()) body->SetVelocity(0, 0);
    }
    void PlaceAt(double x, double y) override {
        auto player = player_.lock();
        if (!player) return;
        // The node is written first, since PlaceBody is given only the player to take the position
        // from. Zeroing the speed keeps the fall from carrying on at the new place.
        player->SetX(x);
        player->SetY(y);
        Physics::PlaceBody(*player);
        if (const auto& body = player->GetBody()) body->SetVelocity(0, 0);
    }

private:
    std::weak_ptr<Player> player_;
    std::shared_ptr<const std::optional<RewindPoint>> footing_;
};

}  // namespace

double PhysicsRunner::BodyScale(double charactersScale) {
    return charactersScale * kBodyToCharacters;
}

PhysicsRunner::PhysicsRunner(std::shared_ptr<Player> player, TaskTable& tasks, std::string name,
                             std::string character, std::string areaUid, std::string trackUid)
    : player_(std::move(player)), tasks_(tasks), name_(std::move(name)), character_(std::move(character)) {
    fallOut_.areaUid = std::move(areaUid);
    fallOut_.trackUid = std::move(trackUid);
    fallOut_.aspectCoefficient = Units::GetAspectCoefficient();
    fallOut_.achievements = G().achievements.get();
}

void PhysicsRunner::Update(const std::string& phase, double raceTimeMs) {
    if (phase == "race" && !started_) {
        // StartRunning sets the speed back to 0, so calling it on every race frame would keep
        // throwing the runner back into its run-up.
        started_ = true;
        player_->StartRunning(tasks_);
    }
    if (walkMs_ > 0) {
        // Capped at the total so that the last step lands on the target. Walking from 2 to 6 in
        // 1000 ms, 250 ms give f = 0.25 and x = 3.
        walkDone_ = std::min(walkTotal_, walkDone_ + Delta());
        const double f = walkTotal_ > 0 ? walkDone_ / walkTotal_ : 1;
        Place(walkFrom_ + (walkTo_ - walkFrom_) * f, player_->GetY());
        if (walkDone_ >= walkTotal_) walkMs_ = 0;
    }
    player_->Update(phase, tasks_);
    // The footing: before the start the runner's place; in the race where it last stood still on
    // its feet (not sliding down a wall, not in a jump).
    const auto& body = player_->GetBody();
    if (phase == "preRace") {
        *footing_ = RewindPoint{player_->GetX(), player_->GetY(), 0};
    } else if (phase == "race" && player_->IsOnGround() && player_->GetJumping() == 0 && body &&
               std::abs(body->GetVelocityY()) < Units::ToPixels(kFootingSpeed)) {
        *footing_ = RewindPoint{player_->GetX(), player_->GetY(), raceTimeMs};
    }
}

void PhysicsRunner::WalkTo(double x, double ms) {
    walkFrom_ = player_->GetX();
    walkTo_ = x;
    walkTotal_ = ms;
    walkDone_ = 0;
    // Only tells whether a walk is on; progress is counted in walkDone_. A duration of 0 or less
    // places the runner at once.
    walkMs_ = ms > 0 ? ms : 0;
    if (ms <= 0) Place(x, player_->GetY());
}

bool PhysicsRunner::IsRising() const {
    const auto& body = player_->GetBody();
    return body && body->GetVelocityY() > Units::ToPixels(0.5);
}

bool PhysicsRunner::Boost(int cost) {
    // A negative cost would add ingredients, since the boost subtracts it.
    if (cost < 0 || player_->GetScore() < cost) return false;
    const std::string task = player_->TaskName("-boost");
    // BoostCharacter returns nothing and refuses silently, for instance without control, so a
    // start is recognized by the task appearing in the table.
    const bool before = tasks_.Has(task);
    player_->BoostCharacter(tasks_, display_, cost);
    const bool started = !before && tasks_.Has(task);
    boosts_ += started ? 1 : 0;
    return started;
}

int PhysicsRunner::AddScore(int points) {
    // Spending does not lower this: 5 points and then a boost for 4 leave 5 here and 1 in the
    // score.
    pickedUp_ += points;
    return static_cast<int>(player_->AddScore(points));
}

RaceContactTarget::HitResult PhysicsRunner::TakeAHit(
    const std::optional<RaceContactTarget::Point>& teleport) {
    std::optional<std::pair<double, double>> target;
    if (teleport) target = std::make_pair(teleport->x, teleport->y);
    // Read before the hit: a loss of 0 may mean an ignored hit or an empty basket, so only the
    // change into the hurt state is counted.
    const bool hurt = IsHurt() || tasks_.Has(player_->TaskName("-stunImmunity"));
    const auto [lost, left] = player_->TakeAHit(tasks_, display_, target);
    hits_ += !hurt && IsHurt() ? 1 : 0;
    return {static_cast<int>(lost), static_cast<int>(left)};
}

void PhysicsRunner::SetFinished(double timeMs, int score) {
    finished_ = true;
    finishTime_ = timeMs;
    finishScore_ = score;
    player_->SetTime(timeMs);
    player_->SetFinished();
}

bool PhysicsRunner::CheckFallOut(const std::shared_ptr<Label>& label) {
    if (finished_ || player_->GetY() >= kFallOutY) return false;
    FallOutParams params = fallOut_;
    if (label) params.label = label;
    FallOutRespawn respawn(params);
    // The respawn's task holds the runner weakly.
    if (!fallOutRunner_) fallOutRunner_ = std::make_shared<PlayerFallOut>(player_, footing_);
    if (!respawn.ShowGameBreakerLabel(tasks_, fallOutRunner_)) return false;
    ++fallOuts_;
    return true;
}

const RunFrames& PhysicsRunner::GetRecordedFrames() const {
    // Static, so that the returned reference stays valid when there is no run.
    static const RunFrames none;
    const auto& run = player_->GetSavedRun();
    return run && run->GetFrames() ? *run->GetFrames() : none;
}

void PhysicsRunner::Place(double x, double y) {
    player_->SetX(x);
    player_->SetY(y);
    // Without moving the body too, the next Player::Update would pull the node back to it.
    Physics::PlaceBody(*player_);
    if (const auto& body = player_->GetBody()) body->SetVelocity(0, 0);
}

}  // namespace Vesk
