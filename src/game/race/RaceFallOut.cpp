#include "game/race/RaceFallOut.h"

#include "game/race/PhysicsRunner.h"
#include "game/race/TrackRunner.h"
#include "platform/physics/PhysicsWorldBody.h"

namespace Vesk {

void RaceFallOut::Note(const std::string& phase, double raceTimeMs) {
    if (dynamic_cast<PhysicsRunner*>(runner_.get())) return;
    // Nothing below the track is a place to come back to.
    if (phase != "preRace" && runner_->GetY() < kBelowTrack) return;
    const auto* course = dynamic_cast<const TrackRunner*>(runner_.get());
    // Before the race the point follows the runner; in the race it stays where it left the ground.
    if (phase == "preRace" || !course || course->IsOnGround())
        takeOff_ = RewindPoint{runner_->GetX(), runner_->GetY(), phase == "preRace" ? 0 : raceTimeMs};
}

std::optional<RewindPoint> RaceFallOut::GetPointBeforeOnAir() const {
    if (auto* body = dynamic_cast<PhysicsRunner*>(runner_.get())) {
        auto point = body->GetPlayer()->GetPointBeforeOnAir();
        if (!point) return std::nullopt;
        return RewindPoint{point->x, point->y, point->time};
    }
    return takeOff_;
}

std::optional<RewindPoint> RaceFallOut::PopSavedRunBackToTime(double timeMs) {
    if (auto* body = dynamic_cast<PhysicsRunner*>(runner_.get()))
        if (body->GetPlayer()->GetSavedRun()) return body->GetPlayer()->PopSavedRunBackToTime(timeMs);
    // The course runner's frames are not cut: its take-off point is used.
    return std::nullopt;
}

void RaceFallOut::SetSaveRunToFile(bool on) {
    if (auto* body = dynamic_cast<PhysicsRunner*>(runner_.get())) body->GetPlayer()->SetSaveRunToFile(on);
}

void RaceFallOut::StopBody() {
    if (auto* body = dynamic_cast<PhysicsRunner*>(runner_.get()))
        if (const auto& b = body->GetPlayer()->GetBody()) b->SetVelocity(0, 0);
}

void RaceFallOut::PlaceAt(double x, double y) {
    if (dynamic_cast<PhysicsRunner*>(runner_.get())) {
        runner_->WalkTo(x, 0);
        runner_->SetY(y);
        return;
    }
    runner_->WalkTo(x, 1);
    runner_->SetY(y);
}

}  // namespace Vesk
