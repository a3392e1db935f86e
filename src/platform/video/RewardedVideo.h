#pragma once

#include <deque>
#include <string>
#include <vector>

namespace Vesk::platform {

// The desktop stand-in of the advertisement service: a rewarded video is ready a short time after
// start-up (and after each video); showing it runs a panel that counts down and then reports the
// video closed, or reports it failed when none was ready. The frame loop calls Update every frame.
class RewardedVideo {
public:
    enum class Outcome {
        Watched,    // played to its end: closed, and the reward is due
        Dismissed,  // closed by the player before its end: closed, no reward
        Failed,     // could not be shown
    };
    struct Def {
        double loadMs = 2000;  // until a video is ready
        double showMs = 5000;  // length of the countdown
    };

    RewardedVideo() : RewardedVideo(Def{}) {}
    explicit RewardedVideo(const Def& def);

    void Update(double deltaMs);

    bool IsLoadedVideoAd() const { return loaded_; }
    // Starts the video; with none ready it fails at once.
    void ShowVideoAd();
    // The started video has ended or was dismissed.
    bool IsClosedVideoAd() const { return closed_; }
    // The started video could not be shown.
    bool WasFailedVideoAd() const { return failed_; }
    // The last closed video was watched to its end.
    bool WasRewardedVideoAd() const { return rewarded_; }
    bool IsShowing() const { return showing_; }
    // Milliseconds left on the panel's countdown (0 when none shows).
    double RemainingMs() const { return showing_ ? remainingMs_ : 0; }
    // The player closes the panel before the end.
    void Dismiss();

    // Banners and the loading screen's advertisements are never shown; these only record the call.
    void HideAdBanner() { Record("HideAdBanner"); }
    void ShowNativeAdLoading(bool show) { Record(show ? "ShowNativeAdLoading(true)" : "ShowNativeAdLoading(false)"); }
    void HideNativeAdLoading(bool hide) { Record(hide ? "HideNativeAdLoading(true)" : "HideNativeAdLoading(false)"); }
    void HideNativeAdLoadingIndicator() { Record("HideNativeAdLoadingIndicator"); }

    // Tests: the next shown video ends this way after `afterMs` (queued, one per video).
    void ScriptNext(Outcome outcome, double afterMs);
    // Tests: a video is ready (or not) right now.
    void SetLoaded(bool loaded);

    const std::vector<std::string>& Calls() const { return calls_; }

private:
    struct Script {
        Outcome outcome;
        double afterMs;
    };
    void Record(const std::string& call) { calls_.push_back(call); }
    void Finish(Outcome outcome);

    Def def_;
    bool loaded_ = false;
    double loadLeftMs_ = 0;
    bool showing_ = false;
    double remainingMs_ = 0;
    Outcome pending_ = Outcome::Watched;
    bool closed_ = false, failed_ = false, rewarded_ = false;
    std::deque<Script> scripts_;
    std::vector<std::string> calls_;
};

}  // namespace Vesk::platform
