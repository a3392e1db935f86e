/*
 * Plays a rewarded video as a coroutine that polls the service once per frame. ShowVideoAd starts
 * VideoTask in the caller's task table; after the video the task grants the reward or starts
 * FadeFailureText, which later starts FadeOpacity. Each task removes its own id when done. Widgets
 * are held weakly and locked again after each wait, so a screen may go away while a video runs.
 */
#include "game/adverts/AdManager.h"

#include "engine/core/Frame.h"

namespace Vesk {

namespace {

// Robert Penner's ease-in-out quadratic: value at time t of a change c from b over d.
double EaseInOutQuad(double t, double b, double c, double d) {
    // Time is counted in halves of the duration. Fading 255 to 0 over 1000, t = 500 becomes 1,
    // takes the second branch and gives 127.5.
    t /= d / 2;
    if (t < 1) return c / 2 * t * t + b;
    t -= 1;
    return -c / 2 * (t * (t - 2) - 1) + b;
}

}  // namespace

AdManager::AdManager(platform::RewardedVideo& service, Audio& audio, Translate translate)
    : service_(service), audio_(audio), translate_(std::move(translate)) {}

void AdManager::ShowVideoAd(TaskTable& tasks, std::weak_ptr<VideoAdSpinner> spinner, std::weak_ptr<VideoAdLabel> label,
                            std::function<void()> onEnd, std::function<void()> onReward, const std::string& id) {
    if (tasks.Has(id)) return;  // no second video while one runs
    tasks.Start(id, VideoTask(&tasks, std::move(spinner), std::move(label), std::move(onEnd), std::move(onReward), id));
}

Task AdManager::VideoTask(TaskTable* tasks, std::weak_ptr<VideoAdSpinner> spinner, std::weak_ptr<VideoAdLabel> label,
                          std::function<void()> onEnd, std::function<void()> onReward, std::string id) {
    // The task uses this manager and the table across its waits, so both must outlive it.
    service_.HideAdBanner();
    if (auto s = spinner.lock()) s->SetVisible(true);
    service_.ShowVideoAd();

    co_await WaitMs(800);
    bool muted = false;
    if (!audio_.IsMuted()) {
        // Not Mute(): that would store the silence, and a game ended during the video would
        // start muted for good.
        audio_.MuteForVideo();
        muted = true;
    }

    bool failed = false;
    while (!service_.IsClosedVideoAd()) {
        if (service_.WasFailedVideoAd()) {
            failed = true;
            break;
        }
        // Scaled by the frame time, so the speed does not depend on the frame rate.
        if (auto s = spinner.lock()) s->SetRotation(s->Rotation() + Delta() / 3);
        co_await Yield();
    }

    // Only a mute made by this task is lifted; a player who had already silenced the game stays in
    // silence.
    if (muted) audio_.EndVideoMute();

    if (failed || service_.WasFailedVideoAd()) {
        if (auto l = label.lock()) {
            l->SetText(Text("Could not load video,") + "\n" + Text("please try again later"));
            l->SetVisible(true);
            l->SetOpacity(255);
        }
        tasks->Start(id + "not-load", FadeFailureText(tasks, label, id + "not-load"));
    } else if (service_.WasRewardedVideoAd() && onReward) {
        // A dismissed video closes too, but it was not watched: no reward for it.
        onReward();
    }
    if (onEnd) onEnd();

    if (auto s = spinner.lock()) s->SetVisible(false);
    // Until this point ShowVideoAd ignores further calls with the same id.
    tasks->Remove(id);
}

Task AdManager::FadeFailureText(TaskTable* tasks, std::weak_ptr<VideoAdLabel> label, std::string id) {
    co_await WaitMs(3000);
    tasks->Start("not-load-opacity", FadeOpacity(tasks, label, 0, 1000, "not-load-opacity"));
    tasks->Remove(id);
}

Task AdManager::FadeOpacity(TaskTable* tasks, std::weak_ptr<VideoAdLabel> label, double target, double duration,
                            std::string id) {
    auto l = label.lock();
    if (!l) {
        tasks->Remove(id);
        co_return;
    }
    const double start = l->Opacity();
    // Dropped so that the task does not keep the label alive while it waits.
    l.reset();
    double elapsed = 0;
    while (elapsed <= duration) {
        elapsed += Delta();
        auto node = label.lock();
        if (!node) break;
        // The last step usually overshoots the duration, and beyond it the curve would turn back,
        // so the time is clamped.
        node->SetOpacity(EaseInOutQuad(elapsed < duration ? elapsed : duration, start, target - start, duration));
        node.reset();
        co_await Yield();
    }
    if (auto node = label.lock()) node->SetOpacity(target);
    tasks->Remove(id);
}

}  // namespace Vesk
