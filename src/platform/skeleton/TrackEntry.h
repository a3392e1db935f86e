#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/skeleton/Animation.h"

namespace Vesk::platform {

enum class AnimationEventType { Start, End, Complete, Event };

// One animation played on a track of an AnimationState, or waiting in its queue.
class TrackEntry {
public:
    // `event` is set for AnimationEventType::Event only.
    using Listener = std::function<void(TrackEntry& entry, AnimationEventType type, const Event* event)>;

    const Animation& GetAnimation() const { return *animation_; }
    const std::string& AnimationName() const { return animation_->Name(); }
    int Track() const { return track_; }
    bool Loop() const { return loop_; }
    void SetLoop(bool loop) { loop_ = loop; }
    // Seconds still to wait before it plays (queued entries: of the previous entry's time).
    float Delay() const { return delay_; }
    // Seconds played, times the time scales; grows past the duration.
    float TrackTime() const { return trackTime_; }
    void SetTrackTime(float seconds) {
        if (seconds >= 0 && seconds <= 1e9f) trackTime_ = seconds;
    }
    // The time in the animation that is shown: wrapped when looping, held at the end when not.
    float AnimationTime() const;
    bool IsComplete() const { return trackTime_ >= animation_->Duration(); }
    float TimeScale() const { return timeScale_; }
    void SetTimeScale(float scale);
    // How much of the track's pose goes over the tracks below it (0..1).
    float Alpha() const { return alpha_; }
    void SetAlpha(float alpha);
    float MixDuration() const { return mixDuration_; }
    void SetMixDuration(float seconds);
    float MixTime() const { return mixTime_; }
    // The entry this one fades in from, and the one queued after it.
    const std::shared_ptr<TrackEntry>& MixingFrom() const { return mixingFrom_; }
    const std::shared_ptr<TrackEntry>& Next() const { return next_; }
    void SetListener(Listener listener) { listener_ = std::move(listener); }

private:
    friend class AnimationState;
    const Animation* animation_ = nullptr;
    int track_ = 0;
    bool loop_ = false;
    float delay_ = 0;
    float trackTime_ = 0;
    float timeScale_ = 1;
    float alpha_ = 1;
    float mixDuration_ = 0;
    float mixTime_ = 0;
    bool updated_ = false;                 // advanced at least once
    bool applied_ = false;                 // shown at least once
    bool completed_ = false;               // a once-through entry reported complete
    std::vector<std::uint32_t> keyHints_;  // the keys its timelines stood at last frame
    std::shared_ptr<TrackEntry> mixingFrom_;
    std::shared_ptr<TrackEntry> next_;
    Listener listener_;
};

}  // namespace Vesk::platform
