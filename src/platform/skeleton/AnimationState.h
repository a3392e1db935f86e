#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/SkeletonData.h"
#include "platform/skeleton/SkeletonPose.h"
#include "platform/skeleton/TrackEntry.h"

namespace Vesk::platform {

// Plays animations on numbered tracks and poses a skeleton with them. Each track shows its
// current entry, faded in from the entries it replaced over the mix duration of the pair; higher
// tracks go over lower ones. Apply starts every frame from the setup pose, so a property that no
// playing animation keys is in its setup pose.
class AnimationState {
public:
    static constexpr int kMaxTracks = 16;
    static constexpr int kMaxMixChain = 8;  // entries fading out at once on one track

    using Listener = TrackEntry::Listener;

    explicit AnimationState(std::shared_ptr<const SkeletonData> data);

    // Cross-fade seconds when `to` replaces `from` (names need not exist yet).
    void SetMix(const std::string& from, const std::string& to, float seconds);
    void SetDefaultMix(float seconds);
    float DefaultMix() const { return defaultMix_; }
    float GetMix(const std::string& from, const std::string& to) const;

    // Plays `name` now on `track`, dropping what was queued there; the entry it replaces fades
    // out. Null with a logged line when there is no such animation or track.
    std::shared_ptr<TrackEntry> SetAnimation(int track, std::string_view name, bool loop);
    // Queues `name` after the last entry of `track`. A delay above 0 is seconds of that entry's
    // time; at or below 0 it is counted back from where that entry ends (its next loop end when
    // looping) minus the mix duration. On an empty track it plays at once, after the delay.
    std::shared_ptr<TrackEntry> AddAnimation(int track, std::string_view name, bool loop, float delay);
    // Stops a track at once (no fade).
    void ClearTrack(int track);
    void ClearTracks();
    std::shared_ptr<TrackEntry> GetCurrent(int track) const;

    // Speed of every track (1 normal); entries have their own scale on top.
    void SetTimeScale(float scale);
    float TimeScale() const { return timeScale_; }

    // Called for every start, end, complete and event of every entry, after the entry's own listener.
    void SetListener(Listener listener) { listener_ = std::move(listener); }

    // Advances time; listeners are called when the tracks are consistent again.
    void Update(float seconds);
    // Poses the skeleton's local pose; call Skeleton::UpdateWorldTransform afterwards.
    void Apply(Skeleton& skeleton);

private:
    struct Queued {
        std::shared_ptr<TrackEntry> entry;
        AnimationEventType type;
        const Event* event;
    };

    std::shared_ptr<TrackEntry> NewEntry(int track, const Animation& animation, bool loop);
    bool CheckTrack(int track) const;
    void SetCurrent(int track, const std::shared_ptr<TrackEntry>& entry);
    void AdvanceMixes(TrackEntry& to, float seconds);
    void Report(const std::shared_ptr<TrackEntry>& entry, float from, float to, bool first);
    void Enqueue(const std::shared_ptr<TrackEntry>& entry, AnimationEventType type,
                 const Event* event = nullptr);
    void Drain();
    const SkeletonPose& Compose(TrackEntry& entry, const SkeletonPose& base, std::size_t depth);

    std::shared_ptr<const SkeletonData> data_;
    std::vector<std::shared_ptr<TrackEntry>> tracks_;
    std::unordered_map<std::string, float> mixes_;
    float defaultMix_ = 0;
    float timeScale_ = 1;
    Listener listener_;
    std::vector<Queued> queue_;
    bool draining_ = false;
    std::vector<SkeletonPose> scratch_;
};

}  // namespace Vesk::platform
