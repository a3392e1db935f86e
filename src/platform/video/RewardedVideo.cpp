/*
 * Simulates a rewarded video as a small state machine driven by elapsed milliseconds. Update runs
 * down the load wait until a video is ready, then ShowVideoAd starts a countdown whose end, or an
 * earlier Dismiss, goes through Finish. Finish sets the result flags, which stay readable until
 * the next ShowVideoAd clears them, and starts the next load.
 */
#include "platform/video/RewardedVideo.h"

#include <cmath>

#include "platform/Log.h"

namespace Vesk::platform {

RewardedVideo::RewardedVideo(const Def& def) : def_(def), loadLeftMs_(def.loadMs) {
    if (loadLeftMs_ <= 0) loaded_ = true;
}

void RewardedVideo::Update(double deltaMs) {
    if (deltaMs < 0 || !std::isfinite(deltaMs)) return;
    if (!loaded_ && !showing_) {
        loadLeftMs_ -= deltaMs;
        if (loadLeftMs_ <= 0) {
            loaded_ = true;
            Log("RewardedVideo: a video is ready");
        }
    }
    if (showing_) {
        // Rounding up makes a line appear as a whole second is crossed: 4010 to 3990 ms goes from
        // 5 to 4 and logs 4.
        double before = remainingMs_;
        remainingMs_ -= deltaMs;
        // The panel's countdown, one line a second.
        if (std::ceil(remainingMs_ / 1000) < std::ceil(before / 1000) && remainingMs_ > 0)
            Log("RewardedVideo: " + std::to_string(static_cast<int>(std::ceil(remainingMs_ / 1000))));
        // Loading is handled earlier in this method, so the next load begins counting with the
        // following Update.
        if (remainingMs_ <= 0) Finish(pending_);
    }
}

void RewardedVideo::ShowVideoAd() {
    Record("ShowVideoAd");
    closed_ = failed_ = rewarded_ = false;
    if (showing_) return;  // the one on screen goes on
    Script script{Outcome::Watched, def_.showMs};
    if (!scripts_.empty()) {
        script = scripts_.front();
        scripts_.pop_front();
    }
    // A queued script is used up even when no video is ready, since it was popped before this
    // override.
    if (!loaded_) script = Script{Outcome::Failed, 0};
    pending_ = script.outcome;
    if (script.afterMs <= 0) {
        Finish(pending_);
        return;
    }
    showing_ = true;
    loaded_ = false;
    remainingMs_ = script.afterMs;
    Log("RewardedVideo: showing a video");
}

void RewardedVideo::Dismiss() {
    if (showing_) Finish(Outcome::Dismissed);
}

void RewardedVideo::Finish(Outcome outcome) {
    bool wasShowing = showing_;
    showing_ = false;
    remainingMs_ = 0;
    closed_ = outcome != Outcome::Failed;
    failed_ = outcome == Outcome::Failed;
    rewarded_ = outcome == Outcome::Watched;
    Log(outcome == Outcome::Watched     ? "RewardedVideo: closed (watched)"
        : outcome == Outcome::Dismissed ? "RewardedVideo: closed (dismissed)"
                                        : "RewardedVideo: failed");
    // The next video starts loading once this one is done.
    if (wasShowing || !loaded_) {
        // A show that ended at once while a video was loaded skips this and keeps that video
        // ready.
        loaded_ = false;
        loadLeftMs_ = def_.loadMs;
        if (loadLeftMs_ <= 0) loaded_ = true;
    }
}

void RewardedVideo::ScriptNext(Outcome outcome, double afterMs) { scripts_.push_back(Script{outcome, afterMs}); }

void RewardedVideo::SetLoaded(bool loaded) {
    loaded_ = loaded;
    // Unloading restarts the full wait, so later updates can make a video ready again.
    if (!loaded) loadLeftMs_ = def_.loadMs;
}

}  // namespace Vesk::platform
