/*
 * Moves one runner along the track, either by simulating running, jumping and falling or by
 * interpolating recorded frames at the race clock. A walk begun by WalkTo takes precedence over
 * both, and a finished runner stands still. The simulation steps x first, then tests the ground,
 * moves vertically, and ends with Meet, which handles obstacles and pick-ups over the distance
 * just covered.
 */
#include "game/race/TrackRunner.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Frame.h"
#include "game/race/RaceContacts.h"

namespace Vesk {

namespace {
constexpr double kGravity = 26;        // units per second squared
constexpr double kJumpSpeed = 11;      // units per second
constexpr double kBoostFactor = 1.25;  // of the running speed
constexpr double kBoostMs = 2000;
constexpr double kHurtMs = 1500;
constexpr double kSampleMs = 400.0 / 3;
}  // namespace

// ---------------------------------------------------------------------------------------------
// TrackRunner

TrackRunner::TrackRunner(Def def) : def_(std::move(def)), x_(def_.x), y_(def_.y) {}

// The floor of 1 ms keeps the division by walkTotalMs_ in Update defined when a walk of no
// duration is asked for.
void TrackRunner::WalkTo(double x, double ms) {
    walkFromX_ = x_;
    walkToX_ = x;
    walkTotalMs_ = walkMs_ = std::max(ms, 1.0);
}

// The second jump replaces the vertical speed instead of adding to it. The count returns to 0 on
// landing, and running off an edge does not use one up, so two jumps remain in that fall.
void TrackRunner::Jump() {
    if (jumps_ >= 2 || finished_) return;
    ++jumps_;
    onGround_ = false;
    vy_ = kJumpSpeed * def_.scale;
}

// A running boost cannot be prolonged, and a refused one costs nothing.
bool TrackRunner::Boost(int cost) {
    if (score_ < cost || boostMs_ > 0) return false;
    score_ -= cost;
    boostMs_ = kBoostMs;
    return true;
}

// While the runner is still hurt a further hit takes no points and ignores the teleport. Otherwise
// the loss is capped by the score: 12 drops to 7, while 3 drops to 0 and reports 3 lost.
RaceContactTarget::HitResult TrackRunner::TakeAHit(const std::optional<RaceContactTarget::Point>& teleport) {
    if (hurtMs_ > 0) return {0, score_};
    const int lost = std::min(5, score_);
    score_ -= lost;
    hurtMs_ = kHurtMs;
    if (teleport) {
        x_ = teleport->x;
        y_ = teleport->y;
    }
    return {lost, score_};
}

void TrackRunner::SetFinished(double timeMs, int score) {
    finished_ = true;
    finishTime_ = timeMs;
    finishScore_ = score;
}

void TrackRunner::SetFinishedBySaved() {
    if (finished_ || !def_.replay) return;
    SetFinished(def_.replayTime, def_.replayScore);
    x_ = ReplayEndX();
}

double TrackRunner::ReplayEndX() const {
    return def_.replay && !def_.replay->empty() ? def_.replay->back().x : x_;
}

// The search needs the frames in ascending time. Between frames at 100 ms with x 2 and 200 ms with
// x 4, a time of 150 gives f = 0.5 and x = 3; before the first frame the runner waits at its
// position.
void TrackRunner::Replay(double t) {
    const RunFrames& frames = *def_.replay;
    if (frames.empty()) return;
    auto it = std::lower_bound(frames.begin(), frames.end(), t,
                               [](const RunFrame& f, double time) { return f.t < time; });
    if (it == frames.end()) {
        x_ = frames.back().x;
        y_ = frames.back().y;
        // The finish takes the recorded time, not t, which has already run past the last frame by
        // part of an update.
        SetFinished(def_.replayTime, def_.replayScore);
        return;
    }
    if (it == frames.begin()) {
        x_ = it->x;
        y_ = it->y;
        return;
    }
    const RunFrame& b = *it;
    const RunFrame& a = *(it - 1);
    const double f = b.t > a.t ? (t - a.t) / (b.t - a.t) : 1;
    x_ = a.x + (b.x - a.x) * f;
    y_ = a.y + (b.y - a.y) * f;
}

void TrackRunner::Update(const std::string& phase, double raceTimeMs) {
    const double dt = Delta();
    if (walkMs_ > 0) {
        walkMs_ = std::max(0.0, walkMs_ - dt);
        // Weighs the two ends by the time left: from 2 to 6 with 250 of 1000 ms left gives 6 - 4 *
        // 0.25 = 5. The walk reaches its target exactly when the time left is 0.
        x_ = walkToX_ + (walkFromX_ - walkToX_) * (walkMs_ / walkTotalMs_);
        return;
    }
    // Runners still on their way when the race phase ends may run on to the finish.
    if (phase != "race" && !(phase == "postRace" && !finished_)) return;
    if (finished_) return;
    if (def_.replay) {
        Replay(raceTimeMs);
        return;
    }
    const double s = dt / 1000;
    boostMs_ = std::max(0.0, boostMs_ - dt);
    hurtMs_ = std::max(0.0, hurtMs_ - dt);
    const double speed =
        def_.speed * def_.scale * (boostMs_ > 0 ? kBoostFactor : 1) * (hurtMs_ > 0 ? 0.6 : 1);
    const double fromX = x_;
    x_ += speed * s;
    const RaceCourse* course = def_.course.get();
    std::optional<double> ground = course ? course->GroundAt(x_) : std::optional<double>(def_.groundY);
    if (onGround_) {
        const double step = course ? course->tileHeight * 1.05 : 1.05;
        if (ground && *ground > y_ + step) {
            x_ = fromX;  // a wall: wait for a jump
            ground = course->GroundAt(x_);
        }
        // A drop of up to 0.05 is followed as level ground; a deeper one starts a fall from zero
        // vertical speed. Only a real gap sets fallX_, where the search for the next ground
        // begins.
        if (!ground || *ground < y_ - 0.05) {
            onGround_ = false;
            vy_ = 0;
            if (!ground) fallX_ = x_;
        } else {
            y_ = *ground;
        }
    }
    if (!onGround_) {
        const double fromY = y_;
        vy_ -= kGravity * def_.scale * s;
        y_ += vy_ * s;
        // Landing requires the feet to have been above the surface before this step, or at most
        // 0.5 below it. Without that test a runner falling beside a ledge would be lifted onto it.
        if (ground && y_ <= *ground && fromY >= *ground - 0.5) {
            y_ = *ground;
            vy_ = 0;
            onGround_ = true;
            jumps_ = 0;
        } else if (ground && y_ < *ground - 0.5 && vy_ < 0 && fromY < *ground - 0.5) {
            x_ = fromX;  // against the side of higher ground
        }
        if (course && y_ < (ground ? *ground : def_.groundY) - 6) {
            // Out of a gap: back on the next ground, a little hurt.
            double x = std::max(fallX_, x_);
            while (!course->GroundAt(x) && x < fallX_ + 40) x += 0.5;
            // The search gives up 40 units past the fall, in which case the height below falls
            // back to groundY.
            x_ = x + 0.5;
            y_ = course->GroundAt(x_).value_or(def_.groundY);
            vy_ = 0;
            onGround_ = true;
            jumps_ = 0;
            hurtMs_ = kHurtMs;
        }
    }
    if (course) Meet(fromX);
    // Run frames at the recorder's rate, timed by the race clock.
    if (raceTimeMs >= nextSampleMs_) {
        RunFrame frame;
        frame.x = x_;
        frame.y = y_;
        frame.t = raceTimeMs;
        frame.a = onGround_ ? 1 : (jumps_ > 1 ? 3 : 2);
        frame.aF = onGround_ ? 1.3 : 1;
        recorded_.push_back(frame);
        // Advancing by the fixed step, not from raceTimeMs, keeps the average rate when updates
        // come late. One update records at most one frame.
        nextSampleMs_ += kSampleMs;
    }
}

// Both lists must be sorted by x, since each scan stops at the first thing ahead of the runner. At
// most one obstacle is hit per call.
void TrackRunner::Meet(double fromX) {
    const RaceCourse& course = *def_.course;
    constexpr double kHalfWidth = 0.3;
    for (const RaceCourse::Thing& o : course.obstacles) {
        if (o.x > x_ + kHalfWidth) break;
        if (o.x + o.width < x_ - kHalfWidth) continue;
        if (y_ >= o.y + o.height || hurtMs_ > 0) continue;
        if (fromX + kHalfWidth > o.x + 0.2 && y_ >= o.y + o.height - 0.3) continue;  // landing on top
        std::optional<RaceContactTarget::Point> teleport;
        if (hits_.Hit(&o)) teleport = RaceContactTarget::Point{x_ + RaceContacts::kTeleportX, y_};
        TakeAHit(teleport);
        // An obstacle at x 10 puts the runner back to 10 - 0.3 - 0.5 = 9.2, clear of its edge.
        if (!teleport)
            x_ = o.x - kHalfWidth - 0.5;  // knocked back
        else if (auto g = course.GroundAt(x_))
            y_ = *g;
        if (onHit) onHit(o);
        break;
    }
    if (taken_.size() != course.pickUps.size()) taken_.assign(course.pickUps.size(), false);
    for (std::size_t i = 0; i < course.pickUps.size(); ++i) {
        const RaceCourse::Thing& p = course.pickUps[i];
        if (p.x > x_ + 0.5) break;
        // Measuring from the smaller of the old and new x keeps pick-ups passed within one long
        // step, or just before a knock back, within reach.
        if (taken_[i] || p.x + p.width < std::min(fromX, x_) - 0.5) continue;
        if (y_ + 1.2 < p.y || y_ > p.y + p.height + 0.2) continue;
        taken_[i] = true;
        AddScore(p.basket ? 10 : 1);
    }
}

}  // namespace Vesk
