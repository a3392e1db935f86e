#include "game/race/Autopilot.h"

#include <cmath>

#include "engine/core/Frame.h"
#include "engine/meta/Units.h"
#include "game/race/PhysicsRunner.h"
#include "game/race/TrackRunner.h"
#include "game/raceui/GamePlayTutorial.h"
#include "game/raceui/LoadingScreen.h"
#include "game/states/PlayState.h"
#include "platform/physics/PhysicsWorldBody.h"

namespace Vesk {

std::optional<RunnerState> StateOf(const RaceRunner& runner) {
    RunnerState s{runner.GetX(), runner.GetY(), runner.GetScore(), false, false};
    if (const auto* course = dynamic_cast<const TrackRunner*>(&runner)) {
        s.onGround = course->IsOnGround();
        s.boosting = course->IsBoosting();
        return s;
    }
    if (const auto* body = dynamic_cast<const PhysicsRunner*>(&runner)) {
        s.onGround = body->IsOnGround();
        s.boosting = body->IsBoosting();
        s.body = true;
        s.jumps = body->GetJumping();
        s.hurt = body->IsHurt();
        if (const auto& b = body->GetPlayer()->GetBody()) {
            s.vx = Units::ToNormalized(b->GetVelocityX());
            s.vy = Units::ToNormalized(b->GetVelocityY());
        }
        return s;
    }
    return std::nullopt;
}

bool Autopilot::BeforeTheRace(states::PlayState& race) {
    if (!race.IsGateOpen()) {
        const auto& screen = race.GetLoadingScreen();
        if (!screen || !screen->IsStartOffered()) {
            lookedMs_ = 0;
            return true;
        }
        lookedMs_ += Delta();
        if (lookedMs_ >= kStartLookMs) {
            race.PressStart();
            lookedMs_ = 0;
        }
        return true;
    }
    const auto& lesson = race.GetTutorial();
    if (!lesson || !lesson->IsRunning()) return false;
    // Each card is read before the tap that brings the next one (the lesson ignores a tap on its
    // last card until that card has settled, so a tap too early is simply tried again).
    lookedMs_ += Delta();
    if (lookedMs_ >= kCardLookMs) {
        lesson->Touch();
        lookedMs_ = 0;
    }
    return true;
}

void Autopilot::Frame(states::PlayState& race) {
    if (race.GetPhase() == "preRace" && BeforeTheRace(race)) return;
    if (race.GetPhase() != "race") return;
    const auto& course = race.GetCourse();
    const std::optional<RunnerState> runner = StateOf(*race.GetPlayer());
    if (!runner || !course) return;
    const double x = runner->x;
    if (runner->score >= states::PlayState::kBoostMinus + (skill_ < 0.5 ? 4 : 0) && !runner->boosting)
        race.ButtonAction(0);
    if (runner->body) {
        // Held up against something while on its feet: jump over it, as a player would. A hit
        // means the planned jump went wrong: the next one is planned afresh.
        if ((runner->hurt && !wasHurt_) || x < lastX_ - 0.5) planned_.reset();
        lastX_ = x;
        wasHurt_ = runner->hurt;
        stalledMs_ = runner->onGround && !runner->hurt && runner->vx < 1 ? stalledMs_ + Delta() : 0;
        if (stalledMs_ > 300) {
            race.Touch();
            stalledMs_ = 0;
            return;
        }
    }
    if (runner->onGround) {
        secondDone_ = false;
        const std::optional<double> danger = course->NextDanger(x, 4);
        if (!danger) {
            planned_.reset();
            return;
        }
        // One decision per danger: where to take off, with an error that grows as skill falls.
        const double dangerX = x + *danger;
        if (!planned_ || std::abs(*plannedFor_ - dangerX) > 0.5) {
            plannedFor_ = dangerX;
            std::normal_distribution<double> error(0, (1 - skill_) * 1.6);
            // A hit costs the body far more than the course runner (it is knocked back and
            // stunned), so its touches are missed less often at the same skill.
            const double missRate = (1 - skill_) * (runner->body ? 0.1 : 0.25);
            const bool miss = std::uniform_real_distribution<double>(0, 1)(random_) < missRate;
            // The body flies higher than it must over a gap; taking off at the edge keeps it
            // clear of the platforms above some of them (its grace time forgives a late touch).
            bool gap = !course->GroundAt(dangerX + 0.05);
            for (const Vesk::RaceCourse::Thing& o : course->obstacles)
                if (std::abs(o.x - dangerX) < 0.5) gap = false;
            const double lead = runner->body && gap ? 0.15 : 0.9 + (runner->boosting ? 0.4 : 0);
            // A missed touch: the course runner runs into the danger, the body touches too late.
            const double late = runner->body ? dangerX - 0.2 : dangerX + 1;
            planned_ = miss ? late : dangerX - lead + error(random_);
        }
        if (x >= *planned_) {
            race.Touch();
            planned_ = dangerX + 100;
        }
    } else if (runner->body) {
        // The body's second jump only goes while it still rises: near the top of the first,
        // when it would come down into a gap or onto an obstacle.
        if (secondDone_ || runner->jumps != 1 || runner->vy <= 0 || runner->vy > 3) return;
        secondDone_ = true;
        const double gravity = 26 / Units::GetAspectCoefficient();
        const double ground = course->GroundAt(x).value_or(runner->y);
        const double drop = std::max(0.0, runner->y - ground);
        const double t = (runner->vy + std::sqrt(runner->vy * runner->vy + 2 * gravity * drop)) / gravity;
        const double landing = x + runner->vx * t;
        bool bad = false;
        for (double d = -0.5; d <= 0.5 && !bad; d += 0.25) bad = !course->GroundAt(landing + d);
        for (const Vesk::RaceCourse::Thing& o : course->obstacles)
            if (o.x < landing + 0.6 && o.x + o.width > landing - 0.6) bad = true;
        const bool slip = std::uniform_real_distribution<double>(0, 1)(random_) < (1 - skill_) * 0.3;
        if (bad && !slip) race.Touch();
    } else if (!secondDone_) {
        // Over a gap and going down: the second jump.
        if (!course->GroundAt(x + 0.8) && runner->y < 40) {
            race.Touch();
            secondDone_ = true;
        }
    }
}

}  // namespace Vesk
