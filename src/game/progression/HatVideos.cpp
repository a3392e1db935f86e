/*
 * Rations the hat's video offer by network times kept in the player's hat table, and shows either
 * the button or a count-down. A press sets a short lock-out and starts the video; the reward
 * action counts the video, adds the emerald and sets the longer wait. Both report through
 * updateLabels, which leads back to UpdateVideoBuffer, and that starts the task that counts down
 * or the one that waits for network time. The tasks use this object, so the destructor removes
 * them from the table.
 */
#include "game/progression/HatVideos.h"

#include <cmath>
#include <utility>

#include "engine/core/Error.h"
#include "engine/core/Frame.h"
#include "engine/system/Util.h"
#include "game/adverts/AdManager.h"
#include "game/save/DataTable.h"
#include "platform/Log.h"
#include "platform/system/FrameClock.h"

namespace Vesk {

HatVideos::HatVideos(Def def) : def_(std::move(def)) {
    if (!def_.data) throw Error("Missing parameter: `data` required by hat interface.");
    if (!def_.tasks) throw Error("Missing parameter: `menuState` required by hat interface.");
    if (!def_.networkTime) throw Error("Missing parameter: `networkTime` required by hat interface.");
    nextVideo_ = Text("jspnwj");
    alive_ = std::make_shared<bool>(true);
    const auto t = GetServerTime();
    // pressedTime holds the end of the window, not the moment of the press, so a value below the
    // present time means the window is over.
    if (t && Time("pressedTime") - *t < 0) ResetDailyVideos();
}

HatVideos::~HatVideos() {
    def_.tasks->Remove(kBufferTask);
    def_.tasks->Remove(kWaitTask);
    def_.tasks->Remove(kRewardTimeTask);
}

std::string HatVideos::Text(const std::string& key) const {
    return def_.translate ? def_.translate(key) : key;
}

bool HatVideos::Write() {
    return def_.write ? def_.write(def_.data) : WriteSaveData(def_.data);
}

TablePtr HatVideos::Hat() const {
    return def_.data->Ensure("player")->Ensure("hat");
}

// A saved time as a finite number of 0 or more; anything else in the save counts as 0.
double HatVideos::Time(const char* key) const {
    const double v = Hat()->Get(key).AsNumber(0);
    return std::isfinite(v) && v > 0 ? v : 0;
}

std::optional<double> HatVideos::GetServerTime() const {
    const double t = def_.networkTime();
    if (!std::isfinite(t) || t <= 0) return std::nullopt;
    return std::floor(t);
}

double HatVideos::MonotonicSecond() const {
    const double ms = def_.monotonicMs ? def_.monotonicMs() : platform::MonotonicMs();
    return Util::RoundNumber(ms / 1000.0);
}

// Leaves startTime and targetTime alone, so a wait that is still running goes on.
void HatVideos::ResetDailyVideos() {
    Hat()->Set("pressedTime", 0);
    Hat()->Set("dailyRolled", 0);
    Write();
}

void HatVideos::SetTimers(double startTime) {
    Log("HatInterface:SetTimers(startTime)0 " + FormatNumber(startTime));
    Hat()->Set("startTime", startTime);
    Hat()->Set("targetTime", startTime + kVideoInterval);
    Write();
    Log("HatInterface:SetTimers(startTime)1 " + FormatNumber(Hat()->GetNumber("startTime")));
    Log("HatInterface:SetTimers(startTime)2 " + FormatNumber(kVideoInterval));
}

// At a time of 1000, a press sets targetTime to 1020 and, with no reward counted yet, pressedTime
// to 44140.
bool HatVideos::PressVideo() {
    const auto t = GetServerTime();
    if (!t) return false;
    TablePtr hat = Hat();
    hat->Set("startTime", *t);
    hat->Set("targetTime", *t + kVideoFailInterval);
    if (def_.updateLabels) def_.updateLabels();
    Write();
    // Must come before the test of dailyRolled: closing an old window sets the count to 0, and
    // that lets this press open a new one. Until a reward is counted, each press moves the
    // window's end along.
    if (Time("pressedTime") - *t < 0) ResetDailyVideos();
    if (hat->GetNumber("dailyRolled") < 1) {
        hat->Set("pressedTime", *t + kDailyResetInterval);
        // Kept at once: a window that opens must survive a restart before the reward.
        Write();
    }
    if (def_.view) {
        def_.view->ScreenName("MagrelsHatVideo");
        def_.view->Event("VideoAd", "Watch", "MagrelsHatVideo");
    }
    if (def_.ads) {
        // Expires together with this object, so the actions must ask it before they touch any
        // member.
        std::weak_ptr<bool> alive = alive_;
        def_.ads->ShowVideoAd(
            *def_.tasks, def_.spinner, def_.noVideoLabel,
            [this, alive] {
                if (!alive.expired()) OnVideoEnd();
            },
            [this, alive] {
                if (!alive.expired()) OnVideoReward();
            });
    }
    return true;
}

void HatVideos::OnVideoReward() {
    // The emerald is the player's as soon as the video is watched, and is saved at once; only the
    // next offer's times need network time, and they wait for it.
    TablePtr hat = Hat();
    hat->Set("dailyRolled", hat->GetNumber("dailyRolled") + 1);
    if (def_.addEmerald) def_.addEmerald();
    Write();
    if (const auto t = GetServerTime())
        ApplyRewardTimes(*t);
    else
        def_.tasks->Start(kRewardTimeTask, RewardTimes());
}

void HatVideos::ApplyRewardTimes(double t) {
    SetTimers(t);
    TablePtr hat = Hat();
    // The third reward replaces the 1200 s wait by the rest of the window. With the window ending
    // at 44140, a third reward at 5000 moves targetTime from 6200 to 44140.
    if (hat->GetNumber("dailyRolled") >= kNumberOfCom) {
        hat->Set("targetTime", Time("pressedTime"));
        Write();
    }
    if (def_.updateLabels) def_.updateLabels();
}

Task HatVideos::RewardTimes() {
    std::optional<double> t;
    while (!(t = GetServerTime())) {
        if (def_.view) def_.view->TurnLoadIndicator(Delta() / 3);
        co_await Yield();
    }
    ApplyRewardTimes(*t);
    def_.tasks->Remove(kRewardTimeTask);
}

void HatVideos::OnVideoEnd() {
    if (def_.view) def_.view->ScreenName("MagrelsHat");
}

void HatVideos::UpdateVideoBuffer() {
    const auto t = GetServerTime();
    HatVideoView* v = def_.view;
    // startTime is not set back to 0 after a press, so later calls come this way even when the
    // wait is over; CountDown then skips its loop and shows the button.
    if (t && Time("startTime") > 0) {
        def_.tasks->Remove(kWaitTask);
        if (v) {
            v->ShowVideoTimer(true);
            // CountDown changes only the visibility at its end, so the button is made active while
            // it is still hidden.
            v->SetVideoButtonActive(true);
            v->ShowVideoButton(false);
        }
        def_.tasks->Start(kBufferTask, CountDown());
        return;
    }
    def_.tasks->Remove(kBufferTask);
    if (v) {
        v->ShowVideoTimer(false);
        v->ShowVideoButton(true);
        v->SetVideoButtonActive(t.has_value());
    }
    // Each branch removes the other's task, so the count-down and this wait do not both drive the
    // button.
    if (!t) def_.tasks->Start(kWaitTask, WaitForNetworkTime());
}

// The button becomes active by way of updateLabels, which calls UpdateVideoBuffer again now that
// the time is known.
Task HatVideos::WaitForNetworkTime() {
    while (!GetServerTime()) co_await Yield();
    if (def_.updateLabels) def_.updateLabels();
    def_.tasks->Remove(kWaitTask);
}

Task HatVideos::CountDown() {
    if (const auto t = GetServerTime()) {
        double remaining = Time("targetTime") - *t;
        // No wait is longer than a window; a longer one comes from a damaged save.
        if (remaining > kDailyResetInterval) {
            Log("HatInterface: video wait beyond a window cut to one window");
            remaining = kDailyResetInterval;
        }
        double lastTick = 0;
        while (remaining >= 0) {
            const double tick = MonotonicSecond();
            // Takes off seconds that passed without a frame. From tick 100 to 105 this removes 4
            // and the step below 1 more, 5 in all. The first pass has no earlier tick to compare
            // with, hence the test for lastTick above 0.
            if (lastTick > 0 && tick > lastTick + 1) remaining -= tick - (lastTick + 1);
            if (tick > lastTick) {
                if (def_.view)
                    def_.view->SetVideoTimerText(nextVideo_ + ":\n  " +
                                                 Util::SecondsToHourString(remaining, Text("eifv0y"),
                                                                           Text("pcl5sv"), Text("k6rvgc"),
                                                                           Text("hyeeyn")));
                remaining -= 1;
                lastTick = tick;
            }
            co_await Yield();
        }
    }
    const auto t = GetServerTime();
    if (t && Time("pressedTime") - *t < 0) ResetDailyVideos();
    // After three rewards the wait ran to the window's end, so its finish closes the window even
    // if network time is unknown by now.
    if (Hat()->GetNumber("dailyRolled") >= kNumberOfCom) ResetDailyVideos();
    if (def_.view) {
        def_.view->ShowVideoTimer(false);
        def_.view->ShowVideoButton(true);
    }
    def_.tasks->Remove(kBufferTask);
}

}  // namespace Vesk
