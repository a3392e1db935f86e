#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Task.h"
#include "engine/core/TaskTable.h"
#include "game/adverts/VideoAdWidgets.h"
#include "game/audio/Audio.h"
#include "platform/video/RewardedVideo.h"

namespace Vesk {

// The game's side of rewarded videos: one video at a time as a task with a spinner, the game
// silenced while it plays, a failure text when none could be shown, and the reward only for a
// video watched to its end.
class AdManager {
public:
    using Translate = std::function<std::string(const std::string&)>;

    // `translate` gives the text shown for a key (the localizer); empty: the key itself.
    AdManager(platform::RewardedVideo& service, Audio& audio, Translate translate = {});

    void ShowAdBanner() {}  // banners are never shown
    void HideAdBanner() { service_.HideAdBanner(); }
    void ShowNativeAdLoading() { service_.ShowNativeAdLoading(false); }
    void HideNativeAdLoading() { service_.HideNativeAdLoading(false); }
    void HideNativeAdLoadingIndicator() { service_.HideNativeAdLoadingIndicator(); }
    bool IsLoadedVideoAd() const { return service_.IsLoadedVideoAd(); }

    // Plays one video as the task `id` of `tasks`; nothing while that task exists. `onEnd` runs
    // after every video (failed ones too), `onReward` only after one watched to its end.
    void ShowVideoAd(TaskTable& tasks, std::weak_ptr<VideoAdSpinner> spinner, std::weak_ptr<VideoAdLabel> label,
                     std::function<void()> onEnd = {}, std::function<void()> onReward = {},
                     const std::string& id = "ShowingVideo");

private:
    Task VideoTask(TaskTable* tasks, std::weak_ptr<VideoAdSpinner> spinner, std::weak_ptr<VideoAdLabel> label,
                   std::function<void()> onEnd, std::function<void()> onReward, std::string id);
    static Task FadeFailureText(TaskTable* tasks, std::weak_ptr<VideoAdLabel> label, std::string id);
    static Task FadeOpacity(TaskTable* tasks, std::weak_ptr<VideoAdLabel> label, double target, double duration,
                            std::string id);
    std::string Text(const std::string& key) const { return translate_ ? translate_(key) : key; }

    platform::RewardedVideo& service_;
    Audio& audio_;
    Translate translate_;
};

}  // namespace Vesk
