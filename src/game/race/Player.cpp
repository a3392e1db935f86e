/*
 * Runs the local runner: touches, hits and ground changes alter a few shared fields, and Update
 * turns them into body movement, an animation and a recorded frame. Boost, run-up, stun, immunity
 * and the grace after leaving the ground are coroutines in the race's task table. A name being in
 * that table is itself the state, so a task removes its own name when done, and removing it from
 * outside interrupts the task. The speed is an angular velocity with forward negative: -24 is
 * faster than -17.
 */
#include "game/race/Player.h"

#include <algorithm>

#include "engine/core/Frame.h"
#include "engine/meta/Units.h"
#include "engine/tween/Transition.h"
#include "game/Globals.h"
#include "game/audio/Audio.h"
#include "game/online/rooms/RaceDataService.h"
#include "game/online/rooms/RealTimeParticipant.h"
#include "game/physics/Physics.h"
#include "game/ui/SceneServices.h"
#include "platform/Log.h"
#include "platform/physics/PhysicsWorldBody.h"

namespace Vesk {

namespace {

// The track key of the selected track from the save data and the run-time table.
std::string SelectedTrackKey() {
    Globals& g = G();
    std::string area = g.data ? g.data->GetText("selectedArea") : "";
    TablePtr selected = g.global ? g.global->GetTable("selectedTrack") : nullptr;
    std::string uid = selected ? selected->GetText("uid") : "";
    return area + "_" + uid;
}

}  // namespace

Player::Player(std::string boundClass) : Participant(std::move(boundClass)) {}

Player::~Player() {
    Log("~~~~~~~~~ Player.__destructor ~~~~~~~~~");
}

std::shared_ptr<Player> Player::Create(const PlayerParams& params) {
    // Create, not the constructor alone, gives a usable runner: Update relies on the
    // lastSavedRace_ set below, and the tasks need shared ownership for their weak pointers.
    auto player = std::make_shared<Player>();
    player->ApplyParticipantParameters(params, "Player");
    Physics::SetCharacterBody(*player, params.bodyScale);
    player->body_ = Physics::WorldBody(*player);
    if (!player->body_) Log("Player: runs without a physics body");
    if (player->type_ == TYPE_GSS && player->gssParticipant_) {
        player->gssParticipant_->SetPreRaceData(player->character_);
        player->gssParticipant_->SetInRaceData(0, 0, -1, IDLE, 1);
    }
    player->lastSavedRace_ = std::make_shared<SavedRun>();
    player->indicatorRect_ = params.indicatorRect;
    player->raceClock_ = params.raceClock;
    player->gssService_ = params.gssService;
    player->runStore_ = params.runStore;
    player->trackKey_ = params.trackKey;
    player->CreateIndicator(params.indicatorRect, "green", params.indicatorCoordinates, params.cameraMask);
    if (auto* audio = G().audio.get())
        audio->LoadSound({SOUND_BOOST, SOUND_EAT, SOUND_JUMP1, SOUND_JUMP2, SOUND_HIT});
    Log("Player.__init");
    Log("Player.__constructor");
    return player;
}

std::weak_ptr<Player> Player::Weak() {
    return std::static_pointer_cast<Player>(shared_from_this());
}

void Player::PlaySound(const char* file) {
    if (Services().playSound) Services().playSound(file);
}

void Player::SyncWithBody() {
    if (!body_) return;
    Vec2 at{body_->GetX(), body_->GetY()};
    if (NodePtr parent = GetParent()) at = parent->ConvertToNodeSpace(at);
    SetPixelPosition(at.x, at.y);
}

bool Player::WriteProperty(const std::string& name, const Value& value) {
    bool taken = Participant::WriteProperty(name, value);
    // Takes the body along with a written position; otherwise the next SyncWithBody would put the
    // node back.
    if (taken && body_ && (name == "x" || name == "y" || name == "position")) Physics::PlaceBody(*this);
    return taken;
}

void Player::Jump() {
    if (!enableControl_ || jumping_ >= 2) return;
    const double vx = body_ ? body_->GetVelocityX() : 0;
    const double vy = body_ ? body_->GetVelocityY() : 0;
    // In the air only a rising runner may jump again. The first touch on the ground makes jumping_
    // 1, a second while rising makes it 2, and a third is refused until ResetJumping. The vertical
    // speed is replaced, not added to.
    if (!onGround_ && vy <= 0) return;
    onGround_ = false;
    const double a = Units::GetAspectCoefficient();
    const double speed = onSlowGround_ ? SLOW_JUMP_SPEED : JUMP_SPEED;
    if (body_) body_->SetVelocity(vx, Units::ToPixels(speed / a));
    if (vy > 0 && jumping_ == 1) {
        if (!onSlowGround_) {
            animationState_ = DOUBLEJUMP;
            SetAnimation(0, "doubleJump", true);
        }
        PlaySound(SOUND_JUMP2);
    } else {
        PlaySound(SOUND_JUMP1);
    }
    ++jumping_;
}

void Player::OnAir(TaskTable& tasks) {
    lastPointBeforeOnAir_ = AirPoint{GetX(), GetY(), Clock()};
    tasks.Start(ON_AIR_TASK, OnAirTask(Weak(), &tasks));
}

Task Player::OnAirTask(std::weak_ptr<Player> weak, TaskTable* tasks) {
    // A landing within this time removes the task through ResetJumping, so onGround_ is not
    // cleared under a runner that stands again. Jump does not wait for the grace and clears it at
    // once.
    co_await WaitMs(GRACE_MS);
    if (auto self = weak.lock()) self->onGround_ = false;
    tasks->Remove(ON_AIR_TASK);
}

void Player::ResetJumping(TaskTable& tasks) {
    jumping_ = 0;
    onGround_ = true;
    tasks.Remove(ON_AIR_TASK);
}

void Player::StartRunning(TaskTable& tasks) {
    const std::string name = TaskName("-startRunning");
    if (tasks.Has(name)) return;
    runningSpeed_ = 0;
    enableControl_ = true;
    tasks.Start(name, RunUpTask(Weak(), &tasks));
}

Task Player::RunUpTask(std::weak_ptr<Player> weak, TaskTable* tasks) {
    for (;;) {
        auto self = weak.lock();
        if (!self) co_return;
        // From 0 to -17 at 20 per second takes about 0.85 s. With 16 ms frames each step is 0.32:
        // the 54th reaches -17.28, which is then set to exactly -17.
        if (self->runningSpeed_ < DEFAULT_RUNNING_SPEED) {
            self->runningSpeed_ = DEFAULT_RUNNING_SPEED;
            tasks->Remove(self->TaskName("-startRunning"));
            co_return;
        }
        self->runningSpeed_ -= RUN_UP_PER_SECOND * Delta() / 1000;
        // Let go before waiting: a strong pointer kept in the suspended coroutine would keep the
        // runner alive.
        self.reset();
        co_await Yield();
    }
}

void Player::BoostCharacter(TaskTable& tasks, BoostDisplay* display, long long cost) {
    const std::string name = TaskName("-boost");
    if (tasks.Has(name) || !enableControl_ || score_ < cost) return;
    if (display) display->HideBoostButton(tasks);
    tasks.Start(name, BoostTask(Weak(), &tasks, display, cost));
    if (display) display->AnimateBasket(tasks, score_ - cost);
}

// Waits 700 ms, speeds up for 700 ms, holds for 5600 ms and slows down for at least 700 ms. At 10
// per second the ramp takes a speed of -17 to about -24. The runner may be gone after any wait, so
// it is checked again each time.
Task Player::BoostTask(std::weak_ptr<Player> weak, TaskTable* tasks, BoostDisplay* display, long long cost) {
    {
        auto self = weak.lock();
        if (!self) co_return;
        PlaySound(SOUND_EAT);
        self->score_ -= cost;
    }
    co_await WaitMs(BOOST_WAIT_MS);
    if (weak.expired()) co_return;
    PlaySound(SOUND_BOOST);
    if (display) display->AnimateBoostIndicator(*tasks, true);
    // Speeding up counts only frames without a jump in progress.
    double counter = 0;
    while (counter < BOOST_RAMP_MS) {
        auto self = weak.lock();
        if (!self) co_return;
        if (self->jumping_ == 0) {
            counter += Delta();
            self->runningSpeed_ -= BOOST_RATE_PER_SECOND * Delta() / 1000;
        }
        self.reset();
        co_await Yield();
    }
    co_await WaitMs(BOOST_HOLD_MS);
    double passed = 0;
    for (;;) {
        auto self = weak.lock();
        if (!self) co_return;
        // Time alone is not enough: had the ramp overshot to -24.16, 700 ms of slowing would leave
        // -17.16. It goes on until the speed is above -17, which is then set exactly.
        if (passed >= BOOST_RAMP_MS && self->runningSpeed_ > DEFAULT_RUNNING_SPEED) break;
        self->runningSpeed_ += BOOST_RATE_PER_SECOND * Delta() / 1000;
        passed += Delta();
        self.reset();
        co_await Yield();
    }
    auto self = weak.lock();
    if (!self) co_return;
    self->runningSpeed_ = DEFAULT_RUNNING_SPEED;
    if (display) {
        display->AnimateBoostIndicator(*tasks, false);
        display->ShowBoostButton(*tasks);
    }
    tasks->Remove(self->TaskName("-boost"));
}

void Player::RemoveBoost(TaskTable& tasks, BoostDisplay* display) {
    // Removing the task skips its closing steps, so the display is restored here. The speed is
    // left as it is; callers set their own, such as 0 for a hit.
    tasks.Remove(TaskName("-boost"));
    if (display) {
        display->AnimateBoostIndicator(tasks, false);
        display->ShowBoostButton(tasks);
    }
}

std::pair<long long, long long> Player::TakeAHit(TaskTable& tasks, BoostDisplay* display,
                                                 std::optional<std::pair<double, double>> target) {
    if (tasks.Has(TaskName("-playerHurt")) || tasks.Has(TaskName("-stunImmunity"))) return {0, score_};
    // A score of 12 loses 5 and keeps 7; a score of 3 loses only 3.
    const long long lost = std::clamp<long long>(score_, 0, MAX_HIT_LOSS);
    score_ -= lost;
    tasks.Start(TaskName("-playerHurt"), HurtTask(Weak(), &tasks, display, target));
    return {lost, score_};
}

Task Player::HurtTask(std::weak_ptr<Player> weak, TaskTable* tasks, BoostDisplay* display,
                      std::optional<std::pair<double, double>> target) {
    double scale = 1;
    {
        auto self = weak.lock();
        if (!self) co_return;
        PlaySound(SOUND_HIT);
        if (self->body_) {
            const double vx = Units::ToPixels(-KNOCK_BACK_SPEED);
            const double vy = self->body_->GetVelocityY() + Units::ToPixels(KNOCK_BACK_SPEED);
            self->body_->SetVelocity(vx, vy);
        }
        self->RemoveBoost(*tasks, display);
        // Update keeps this state through the stun instead of choosing one from the movement. With
        // control off, Jump, new boosts and the speed changes of slow zones do nothing.
        self->animationState_ = FALLDOWN;
        self->SetAnimation(0, "fallDown", false);
        self->enableControl_ = false;
        self->runningSpeed_ = 0;
        scale = self->GetScale();
    }
    co_await WaitMs(STUN_MS);
    if (target) {
        // Copied names let the loops below watch the table without holding the runner. Only the x
        // movement is waited for before it grows back, not the y movement.
        std::string scaleTask, xTask;
        {
            auto self = weak.lock();
            if (!self) co_return;
            scaleTask = self->TaskName("-scaleForTele");
            xTask = self->TaskName("-teleportX");
            Transition::EaseInOutQuad(*tasks, scaleTask, self, "scale", 0.05, 50);
            Transition::EaseInOutQuad(*tasks, xTask, self, "x", target->first, 600);
            Transition::EaseOutExpo(*tasks, self->TaskName("-teleportY"), self, "y", target->second, 700);
        }
        while (tasks->Has(xTask)) co_await Yield();
        {
            auto self = weak.lock();
            if (!self) co_return;
            Transition::EaseInOutQuad(*tasks, scaleTask, self, "scale", scale, 50);
        }
        while (tasks->Has(scaleTask)) co_await Yield();
    }
    auto self = weak.lock();
    if (!self) co_return;
    self->animationState_ = RUN;
    self->SetAnimation(0, "run", true);
    // Immunity starts before the hurt name is removed, so no hit can count in between.
    self->GetTemporaryStunImmunity(*tasks);
    self->StartRunning(*tasks);
    tasks->Remove(self->TaskName("-playerHurt"));
}

void Player::GetTemporaryStunImmunity(TaskTable& tasks) {
    const std::string name = TaskName("-stunImmunity");
    if (tasks.Has(name)) return;
    tasks.Start(name, ImmunityTask(Weak(), &tasks));
}

Task Player::ImmunityTask(std::weak_ptr<Player> weak, TaskTable* tasks) {
    std::string name;
    // Taken before the wait, so the entry can still be removed if the runner is gone by then.
    if (auto self = weak.lock()) name = self->TaskName("-stunImmunity");
    co_await WaitMs(IMMUNITY_MS);
    tasks->Remove(name);
}

long long Player::AddScore(long long n) {
    score_ += n;
    return score_;
}

void Player::SlowPlayer(double speed, BoostDisplay* display, TaskTable& tasks) {
    Log(std::string("slow enabled: ") + (enableControl_ ? "true" : "false"));
    // A running boost would go on changing the speed, so it is ended. During a stun the speed is
    // left alone, but slow ground is still noted for the next jump.
    if (enableControl_) {
        runningSpeed_ = speed;
        RemoveBoost(tasks, display);
    }
    onSlowGround_ = true;
}

void Player::ResetSpeed() {
    Log(std::string("reset enabled: ") + (enableControl_ ? "true" : "false"));
    if (enableControl_) runningSpeed_ = DEFAULT_RUNNING_SPEED;
    onSlowGround_ = false;
}

void Player::SetGpgsFinished() {
    if (!gssParticipant_) return;
    // Uses time_ and score_ as they stand, so the final time has to be set before this call.
    gssParticipant_->SetTime(time_);
    gssParticipant_->SetIngredients(score_);
    gssParticipant_->SetFinished(true);
}

void Player::SendOnlineData(const std::string& raceState, double clock) {
    const bool pre = raceState == "preRace";
    if (!pre && raceState != "race") return;
    if (!gssParticipant_ || !gssService_ || time_ < 0 || !updateInRaceData_ || finished_) return;
    if (!pre) {
        gssService_->UpdateInRaceData(*gssParticipant_, GetX(), GetY(), clock, animationState_,
                                      animationFactor_);
        return;
    }
    const double now = gssService_->GetTimeNowCacheMilliseconds();
    // An unchanged time is repeated only after more than 500 ms: following a send at 10000,
    // nothing goes out at 10500, but it does at 10501.
    if (time_ == oldTime_ && now - gssService_->GetSetDataTimer() <= PRE_RACE_RESEND_MS) return;
    gssService_->UpdateInRaceData(*gssParticipant_, GetX(), GetY(), time_, animationState_, animationFactor_);
    gssService_->SetSetDataTimer(now);
    oldTime_ = time_;
}

void Player::Update(const std::string& raceState, TaskTable& tasks) {
    SyncWithBody();
    const double clock = Clock();
    int state = IDLE;
    double factor = 1;
    // Sends the animation left by the previous frame, as this frame's is chosen further down.
    SendOnlineData(raceState, clock);
    if (raceState == "preRace") {
        lastPointBeforeOnAir_ = AirPoint{GetX(), GetY(), 0};
    } else if (raceState == "race") {
        const double vx = body_ ? body_->GetVelocityX() : 0;
        const double vy = body_ ? body_->GetVelocityY() : 0;
        state = animationState_;
        if (state != FALLDOWN) {
            // onGround_ stays true during the grace, so the run animation lasts past an edge. In
            // the air a double jump holds while rising and turns into a fall once vy is 0 or less.
            if (onGround_)
                state = RUN;
            else if (vy > 0)
                state = state == DOUBLEJUMP ? DOUBLEJUMP : JUMP;
            else
                state = FALL;
        }
        if (state == FALLDOWN) {
            factor = 1;
        } else if (vx > 0) {
            // With both coefficients at 1, a vx of 16000 gives a factor of 1, 8000 gives 0.5
            // raised to 0.7, and 24000 gives 1.5 cut to 1.355.
            const double a = Units::GetAspectCoefficient();
            const double c = Units::GetCoefficient();
            // A launch can throw the runner faster than any boost; its legs stop at the boost's pace.
            factor = std::clamp(vx / 20 / (800 * a * c), 0.7, 1.355);
        }
        if (body_) {
            body_->SetAngularVelocity(runningSpeed_);
            body_->ApplyTorque(100);
        }
        const double a = Units::GetAspectCoefficient();
        lastSavedRace_->GetFrames()->push_back(
            RunFrame{GetX() * a, GetY() * a, clock, state, factor, RunFrame::All});
    } else if (raceState == "postRace" && finished_) {
        state = showVictoryAnimation_ ? VICTORY : (showFinishAnimation_ ? FINISH : IDLE);
        // Repeated on every frame after the finish. A boost left running would change the speed
        // that is set to 0 here.
        tasks.Remove(TaskName("-boost"));
        enableControl_ = false;
        runningSpeed_ = 0;
        if (body_) body_->SetAngularVelocity(0);
        if (indicator_) indicator_->SetVisible(false);
        if (saveRun_) {
            lastSavedRace_->SetScore(score_);
            lastSavedRace_->SetTime(time_);
            if (saveRunToFile_) {
                if (runStore_)
                    lastSavedRace_->SaveToFileForTrack(tasks, runStore_,
                                                       trackKey_ ? trackKey_() : SelectedTrackKey());
                else
                    Log("Player: no run store, the run is not saved");
            }
            // Cleared with or without a store, so score, time and file are written once although
            // this branch keeps running.
            saveRun_ = false;
        }
    }
    Present(state, factor);
    if (animationState_ == VICTORY) SetTimeScale(5);
}

}  // namespace Vesk
