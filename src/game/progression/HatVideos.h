#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Task.h"
#include "engine/core/TaskTable.h"
#include "engine/core/Value.h"
#include "game/progression/HatVideoView.h"

namespace Vesk {

class AdManager;
class VideoAdSpinner;
class VideoAdLabel;

// The hat's rewarded videos: one emerald per video watched, rationed by times kept in the save
// data in network time (a lock-out of 20 s per press, 20 min after a reward, three rewards in a
// window of 11 h 59 min that opens at its first press); the count-down is stepped by the
// monotonic clock. Without network time the button is off.
class HatVideos {
public:
    struct Def {
        TablePtr data;                 // the save data (required)
        TaskTable* tasks = nullptr;    // the hub's task table (required)
        HatVideoView* view = nullptr;  // null: nothing shown
        AdManager* ads = nullptr;      // null: a press sets the times but plays nothing
        std::weak_ptr<VideoAdSpinner> spinner;
        std::weak_ptr<VideoAdLabel> noVideoLabel;
        std::function<double()> networkTime;  // seconds; 0: not known (required)
        std::function<double()> monotonicMs;  // empty: the platform's monotonic clock
        std::function<void()> addEmerald;     // the hat's emerald prize
        std::function<void()> updateLabels;   // the screen's UpdateLabels (which calls UpdateVideoBuffer)
        std::function<std::string(const std::string&)> translate;  // empty: keys themselves
        std::function<bool(const TablePtr&)> write;                // empty: WriteSaveData
    };

    static constexpr double kVideoInterval = 1200;
    static constexpr double kVideoFailInterval = 20;
    static constexpr double kDailyResetInterval = 43140;
    static constexpr int kNumberOfCom = 3;
    static constexpr const char* kBufferTask = "hat-update-video-buffer";
    static constexpr const char* kWaitTask = "waitForNetworkTime";
    static constexpr const char* kRewardTimeTask = "hat-video-reward-time";

    explicit HatVideos(Def def);
    ~HatVideos();
    HatVideos(const HatVideos&) = delete;
    HatVideos& operator=(const HatVideos&) = delete;

    // Network time in whole seconds, or nothing while it is not known.
    std::optional<double> GetServerTime() const;
    // Closes the video window.
    void ResetDailyVideos();
    // The wait after a reward: from `startTime` for 1200 s.
    void SetTimers(double startTime);
    // A touch ended on "video"; false when nothing happened (no network time).
    bool PressVideo();
    // Shows the button or the count-down in its place.
    void UpdateVideoBuffer();

    // The reward and end actions of a video (public so a screen with its own player can call them).
    void OnVideoReward();
    void OnVideoEnd();

private:
    Task CountDown();
    Task WaitForNetworkTime();
    Task RewardTimes();
    void ApplyRewardTimes(double t);
    TablePtr Hat() const;
    double Time(const char* key) const;
    double MonotonicSecond() const;
    std::string Text(const std::string& key) const;
    bool Write();

    Def def_;
    std::string nextVideo_;
    std::shared_ptr<bool> alive_;  // the video's actions do nothing once this object is gone
};

}  // namespace Vesk
