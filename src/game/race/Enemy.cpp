/*
 * Moves an opponent along a queue of run frames, recorded or received from a remote player, both
 * read through the same three accessors. Each Update picks the replay time, lets Replay drop
 * passed frames and set the position, then settles the finish, the jump sounds and the animation
 * given to Present. Playing a run uses up its frames. The two delayed effects run as tasks that
 * hold only a weak pointer to the opponent.
 */
#include "game/race/Enemy.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Frame.h"
#include "engine/meta/Units.h"
#include "engine/tween/Transition.h"
#include "game/online/rooms/RealTimeParticipant.h"
#include "game/ui/SceneServices.h"
#include "platform/Log.h"

namespace Vesk {

namespace {

// Common to all opponents; every new opponent starts it again from 0.
double& SharedDelay() {
    static double delay = 0;
    return delay;
}

bool HasPlace(const RunFrame& f) {
    return f.Has(RunFrame::X) && f.Has(RunFrame::Y) && f.Has(RunFrame::T) && std::isfinite(f.x) &&
           std::isfinite(f.y) && std::isfinite(f.t);
}

}  // namespace

Enemy::Enemy(std::string boundClass) : Participant(std::move(boundClass)) {}

Enemy::~Enemy() {
    Log("~~~~~~~~~ Enemy.__destructor ~~~~~~~~~");
}

double Enemy::GetSharedDelay() {
    return SharedDelay();
}

std::shared_ptr<Enemy> Enemy::Create(const EnemyParams& params) {
    SharedDelay() = 0;
    auto enemy = std::make_shared<Enemy>();
    enemy->ApplyParticipantParameters(params, "Enemy" + params.characterId);
    if (enemy->type_ == TYPE_LOCAL) enemy->savedRun_ = params.savedRun;
    enemy->yDiff_ = params.yDiff;
    enemy->indicatorRect_ = params.indicatorRect;
    const double a = Units::GetAspectCoefficient();
    LabelParams lp;
    lp.id = enemy->name_ + "-nameLabel";
    lp.anchor = Vec2{0.5, 0.4};
    lp.size = 40;
    lp.string = enemy->name_;
    lp.x = params.indicatorCoordinates.x / a;
    lp.y = params.indicatorCoordinates.y / a;
    lp.cameraMask = params.cameraMask;
    enemy->nameLabel_ = Label::Create(lp);
    enemy->nameLabel_->EnableOutline(platform::Color{0, 0, 0, 160}, 2);  // the shadow under the name
    enemy->AddChild(enemy->nameLabel_);
    enemy->CreateIndicator(params.indicatorRect, params.color, params.indicatorCoordinates,
                           params.cameraMask);
    enemy->updateDelay_ = 0;
    Log("Enemy.__init");
    Log("Enemy.__constructor");
    return enemy;
}

int Enemy::GetRunFrameCount() const {
    if (IsLinked()) return std::max(0, gssParticipant_->GetInRaceDataCount());
    if (!savedRun_ || !savedRun_->GetFrames()) return 0;
    return static_cast<int>(savedRun_->GetFrames()->size());
}

std::optional<RunFrame> Enemy::GetRunFrame(int n) const {
    if (IsLinked()) return gssParticipant_->GetInRaceData(n);
    if (n < 1 || n > GetRunFrameCount()) return std::nullopt;
    return (*savedRun_->GetFrames())[static_cast<std::size_t>(n - 1)];
}

void Enemy::PopRunFrame(int n) {
    if (IsLinked()) {
        gssParticipant_->PopInRaceData(n);
        return;
    }
    if (!savedRun_ || !savedRun_->GetFrames()) return;
    auto& frames = *savedRun_->GetFrames();
    // The frames belong to a shared SavedRun, so what is popped here is gone for every holder of
    // that run; asking for more than there are just empties it.
    for (int i = 0; i < n && !frames.empty(); ++i) frames.pop_front();
}

// Places the runner on the line through the two oldest useful frames at the replay time. Frames
// behind the clock go for good, but the last two stay, so a run that ends keeps its direction.
void Enemy::Replay(double replayTime, int n, int& state, double& factor) {
    const double a = Units::GetAspectCoefficient();
    // A frame without a place (a damaged or partial sample) cannot be shown.
    while (n > 0) {
        auto first = GetRunFrame(1);
        if (first && HasPlace(*first)) break;
        PopRunFrame(1);
        n = GetRunFrameCount();
    }
    while (n >= 2) {
        auto f1 = GetRunFrame(1);
        auto f2 = GetRunFrame(2);
        if (!f1 || !f2) return;
        if (!HasPlace(*f2)) {
            if (n > 2) {
                PopRunFrame(1);
                n = GetRunFrameCount();
                continue;
            }
            n = 1;  // only the first is usable
            break;
        }
        // With frames at 1000, 1100 and 1200 and a replay time of 1150, the first is dropped and
        // the pair 1100/1200 brackets the clock.
        const bool behind = n > 2 && f2->t < replayTime;
        // This test has no n > 2 guard, so the queue may shrink to a single frame, which the
        // branch after the loop places as it stands.
        const bool preRaceValue = f2->t > PRE_RACE_TIME_LIMIT;
        // Two samples of one moment give no direction; the older one goes while there are more.
        const bool sameMoment = n > 2 && f2->t == f1->t;
        if (behind || preRaceValue || sameMoment) {
            PopRunFrame(1);
            n = GetRunFrameCount();
            continue;
        }
        double x = f2->x, y = f2->y;
        const double span = f2->t - f1->t;
        // The span is zero only when the last two frames share a time; the newer position is then
        // used and the division skipped.
        if (span != 0) {
            // k is not clamped: from x 10 at 1000 ms to x 12 at 1100 ms, a replay time of 1050
            // gives 11, and 1150 with no later frame runs on to 13.
            const double k = (replayTime - f1->t) / span;
            x = f1->x + (f2->x - f1->x) * k;
            y = f1->y + (f2->y - f1->y) * k;
        }
        SetX(x / a);
        SetY(y / a);
        if (f2->Has(RunFrame::A)) state = f2->a;
        if (f2->Has(RunFrame::AF) && std::isfinite(f2->aF)) factor = f2->aF;
        // n is the count after the drops above. Two frames left means the stream is running dry,
        // so the delay grows by 10 ms; more than four lets it shrink by 10; three or four hold it
        // steady.
        if (IsLinked()) {
            if (n == 2)
                updateDelay_ = std::min(MAX_OWN_DELAY_MS, updateDelay_ + DELAY_STEP_MS);
            else if (n > 4 && updateDelay_ >= DELAY_STEP_MS)
                updateDelay_ -= DELAY_STEP_MS;
        }
        return;
    }
    if (n == 1) {
        auto f1 = GetRunFrame(1);
        if (!f1 || !HasPlace(*f1)) return;
        SetX(f1->x / a);
        SetY(f1->y / a);
        if (f1->Has(RunFrame::A)) state = f1->a;
        if (f1->Has(RunFrame::AF) && std::isfinite(f1->aF)) factor = f1->aF;
    }
}

void Enemy::Update(const std::string& raceState, double finishX, double raceClockMs, const Node* player,
                   TaskTable& tasks) {
    int state = animationState_;
    double factor = animationFactor_;
    const bool pre = raceState == "preRace";
    if (!pre) time_ = raceClockMs;
    int n = GetRunFrameCount();
    if (pre) {
        state = preRaceAnimation_;
        factor = 1;
        if (IsLinked() && n >= 1) {
            auto newest = GetRunFrame(n);
            // The newest frame is fetched before this pop, since afterwards index n would lie past
            // the end. One frame goes per call, and the last one stays.
            if (n > 1) PopRunFrame(1);
            if (newest && newest->Has(RunFrame::T) && newest->t >= 0) time_ = newest->t;
        }
    } else if (!finished_) {
        double replayTime = raceClockMs;
        if (IsLinked()) {
            // Clock 5000, shared delay 250 and own delay 30 replay the moment 4720, which leaves
            // time for later frames to arrive.
            replayTime = raceClockMs - SharedDelay() - updateDelay_;
            SharedDelay() = std::min(MAX_SHARED_DELAY_MS, SharedDelay() + 1);
        }
        if (n == 0) return;  // nothing to show yet: everything stays as it is
        Replay(replayTime, n, state, factor);
        // Crossing the line finishes only a replayed run; a linked opponent is marked finished
        // from outside this method.
        if (!IsLinked() && GetX() >= finishX) {
            finished_ = true;
            score_ = savedRun_ ? savedRun_->GetScore() : score_;
        }
    }
    if (!pre && finished_) {
        if (nameLabel_) nameLabel_->SetVisible(false);
        if (indicator_) indicator_->SetVisible(false);
        // An opponent already idle or in its finish pose needs no task. The others idle until the
        // task calls SetFinishAnimation.
        if (animationState_ != IDLE && animationState_ != FINISH) {
            state = IDLE;
            const std::string taskName = FinishAnimationTaskName(name_);
            tasks.Start(taskName, FinishAnimationTask(weak_from_this(), &tasks, taskName));
        }
        if (showVictoryAnimation_) {
            state = VICTORY;
            factor = 1;
        } else if (showFinishAnimation_) {
            state = FINISH;
            factor = 1;
        }
    }
    const int shown = transitionAnimationState_ >= 0 ? transitionAnimationState_ : state;
    if (shown != animationState_ && player && Services().playSound) {
        const double px = player->GetX();
        const double x = GetX();
        // With the player at x 20, jumps are heard from opponents between 15 and 32, both ends
        // excluded.
        if (x > px - HEARING_BEHIND && x < px + HEARING_AHEAD) {
            if (shown == JUMP) Services().playSound("data/game/sounds/jump1.mp3");
            if (shown == DOUBLEJUMP) Services().playSound("data/game/sounds/jump2.mp3");
        }
    }
    Present(state, factor);
}

Task Enemy::FinishAnimationTask(std::weak_ptr<Node> weak, TaskTable* tasks, std::string taskName) {
    double passed = 0;
    for (;;) {
        {
            // The strong pointer lives only in this inner block, so it is released before the
            // yield; held across it, the waiting task would keep the opponent alive.
            auto self = std::static_pointer_cast<Enemy>(weak.lock());
            if (!self) co_return;
            passed += Delta();
            // Both conditions must hold: a transition that ends at 800 ms delays the pose until
            // then, one that ends at 200 ms still waits for 500.
            if (passed >= FINISH_ANIMATION_DELAY_MS && !self->IsInTransition()) {
                self->SetFinishAnimation();
                tasks->Remove(taskName);
                co_return;
            }
        }
        co_await Yield();
    }
}

void Enemy::SetFinishedBySaved(bool flag) {
    // False does not undo a finish. Without a saved run the opponent finishes with the time and
    // score it already has.
    if (!flag) return;
    finished_ = true;
    if (savedRun_) {
        time_ = savedRun_->GetTime();
        score_ = savedRun_->GetScore();
    }
}

void Enemy::HideNameLabel(TaskTable* tasks) {
    if (!tasks) return;
    tasks->Start("hideNameLabel" + name_, HideNameLabelTask(weak_from_this(), tasks, name_));
}

Task Enemy::HideNameLabelTask(std::weak_ptr<Node> weak, TaskTable* tasks, std::string name) {
    const std::string move = "moveNameLabel" + name;
    const std::string scale = "scaleNameLabel" + name;
    {
        auto self = std::static_pointer_cast<Enemy>(weak.lock());
        if (!self || !self->nameLabel_) {
            tasks->Remove("hideNameLabel" + name);
            co_return;
        }
        auto label = self->nameLabel_;
        Transition::EaseOutQuad(*tasks, move, label, "y", label->GetY() - 0.01, 1000);
        Transition::EaseOutQuad(*tasks, scale, label, "scale", 0, 1000);
        if (self->indicator_)
            Transition::EaseOutQuad(*tasks, "scaleIndicator" + name, self->indicator_, "scale", 0.6, 1000);
    }
    while (tasks->Has(move) || tasks->Has(scale)) co_await Yield();
    // Locked again because the opponent may have been destroyed while the tweens ran. The marker's
    // tween is not waited for, and the marker is left visible at its smaller scale.
    if (auto self = std::static_pointer_cast<Enemy>(weak.lock()))
        if (self->nameLabel_) self->nameLabel_->SetVisible(false);
    tasks->Remove("hideNameLabel" + name);
}

}  // namespace Vesk
