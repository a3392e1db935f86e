#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/ui/Node.h"
#include "platform/skeleton/AnimationState.h"
#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/SkeletonData.h"

namespace Vesk {

struct SkeletonParams : NodeParams {
    std::optional<std::string> json;   // else the attribute `json`
    std::optional<std::string> atlas;  // else the attribute `atlas`
    std::optional<double> timeScale;   // else the attribute `timeScale`, else 1
    // `scale` (of the node parameters, else the attribute) also sizes the skeleton when it is loaded.
};

// A skeletal animation node: a skeleton of the JSON skeleton format with its text atlas, posed by an
// animation state and drawn with the node's transform, opacity and colour.
//
// Files are found through the data search paths; atlas pages are textures from the scene services.
// The skeleton is loaded at scale times the resolution coefficient and the node's own scale acts on
// top of that when drawing, so a given scale shows squared. Loaded skeleton data is kept in a small
// cache shared by every node of the same files and load scale.
//
// Time: `Update(ms)` advances the animations by ms times the time scale. A node has no update of
// its own, so when nobody called `Update` in the current frame (Director's frame count), visiting
// the node for drawing advances it by the frame's `Delta()`; calling `Update` yourself (say from a
// runner's per-frame update, so that callbacks come at a known point) replaces that step for the
// frame. A node that is never visited and never updated stands still.
//
// Without a loaded skeleton (no files given, a file missing or refused, which is logged) the node
// draws nothing and keeps the animation calls as it was given them, so game logic that reads back
// its animation keeps working.
class SkeletonAnimation : public Node {
public:
    struct TrackEntry {
        std::string animation;
        bool loop = false;
        double delay = 0;  // seconds after the entry before it, for queued entries
    };

    // Track and animation of a start, end or complete.
    using AnimationListener = std::function<void(int track, const std::string& animation)>;
    using EventListener =
        std::function<void(int track, const std::string& animation, const platform::Event& event)>;

    explicit SkeletonAnimation(std::string boundClass = "Vesk.SkeletonAnimation");
    static std::shared_ptr<SkeletonAnimation> Create(const SkeletonParams& params = {});
    // The creation step: files, load scale and time scale; loads the skeleton.
    void ApplySkeletonParameters(const SkeletonParams& params);

    const std::string& GetJsonFile() const { return json_; }
    const std::string& GetAtlasFile() const { return atlas_; }
    // The scale the skeleton data is loaded at: scale times the resolution coefficient.
    double GetLoadScale() const { return loadScale_; }
    double GetTimeScale() const { return timeScale_; }
    // A negative or non-finite time scale is refused with a logged line.
    void SetTimeScale(double t);

    // Replaces what plays on the track.
    void SetAnimation(int track, const std::string& name, bool loop);
    // Queues behind the track's current entry after `delay` seconds.
    void AddAnimation(int track, const std::string& name, bool loop, double delay = 0);
    // Cross-fade time in seconds from one animation to another.
    void SetMix(const std::string& from, const std::string& to, double duration);
    double GetMix(const std::string& from, const std::string& to) const;
    // The animation playing on the track ("" when none).
    std::string GetCurrentAnimation(int track) const;
    bool IsLooping(int track) const;
    // Every entry of the track, the playing one first.
    std::vector<TrackEntry> GetTrack(int track) const;
    void ClearTrack(int track);
    void ClearTracks();

    // Advances the animations by `ms` milliseconds of frame time (times the time scale).
    void Update(double ms);
    // Seconds into the animation shown on the track (wrapped when looping); -1 when none.
    double GetAnimationTime(int track) const;
    // Whether the track's once-animation has played to its end (looping ones: one loop done).
    bool IsComplete(int track) const;

    // Called from within SetAnimation, AddAnimation, ClearTrack(s) and Update as the animations
    // start, end, complete a loop or pass an event key; a listener may change the tracks or release
    // the node. Capture the node weakly: a listener that holds it keeps it alive for ever.
    void SetStartListener(AnimationListener listener) { startListener_ = std::move(listener); }
    void SetEndListener(AnimationListener listener) { endListener_ = std::move(listener); }
    void SetCompleteListener(AnimationListener listener) { completeListener_ = std::move(listener); }
    void SetEventListener(EventListener listener) { eventListener_ = std::move(listener); }

    // Whether skeleton data is loaded (the node draws).
    bool IsLoaded() const { return skeleton_ != nullptr; }
    const std::shared_ptr<const platform::SkeletonData>& GetSkeletonData() const { return data_; }
    // The posed skeleton and the animation state; null when nothing is loaded.
    const platform::Skeleton* GetSkeleton() const;
    platform::AnimationState* GetAnimationState() { return state_.get(); }
    const platform::AnimationState* GetAnimationState() const { return state_.get(); }

    // Forgets the shared skeleton data (when the renderer that owns the page textures goes; tests).
    static void ClearCache();
    static std::size_t CacheSize();
    // Most skeleton data sets kept at once; the least recently used goes first.
    static constexpr std::size_t kCacheCapacity = 32;

    void Visit(platform::Renderer& renderer, const Affine& toTarget, double parentOpacity = 1,
               std::uint32_t cameraFlag = 1) override;

protected:
    void Draw(platform::Renderer& renderer, const Affine& toTarget, double opacity) override;

private:
    void Load();
    void Unload();
    void Pose() const;
    void OnAnimationEvent(platform::TrackEntry& entry, platform::AnimationEventType type,
                          const platform::Event* event);
    double RequestedDelay(const platform::TrackEntry& entry) const;

    std::string json_;
    std::string atlas_;
    double loadScale_ = 1;
    double timeScale_ = 1;
    // What the callers asked for while no skeleton is loaded.
    std::map<int, std::vector<TrackEntry>> tracks_;
    std::map<std::pair<std::string, std::string>, double> mixes_;

    std::shared_ptr<const platform::SkeletonData> data_;
    std::shared_ptr<platform::Skeleton> skeleton_;
    std::shared_ptr<platform::AnimationState> state_;
    // The delays queued entries were given (the runtime keeps a derived one for delay 0).
    std::vector<std::pair<std::weak_ptr<platform::TrackEntry>, double>> delays_;
    mutable bool poseDirty_ = true;
    std::int64_t advancedFrame_ = -1;
    std::vector<platform::SkeletonQuad> quads_;

    AnimationListener startListener_, endListener_, completeListener_;
    EventListener eventListener_;
};

}  // namespace Vesk
