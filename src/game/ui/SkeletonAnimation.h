#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/ui/Node.h"

namespace Vesk {

struct SkeletonParams : NodeParams {
    std::optional<std::string> json;   // else the attribute `json`
    std::optional<std::string> atlas;  // else the attribute `atlas`
    std::optional<double> timeScale;   // else the attribute `timeScale`, else 1
    // `scale` (of the node parameters, else the attribute) also sizes the skeleton when it is loaded.
};

// A skeletal animation node. It keeps the state of the animation calls (tracks, queues, mixes,
// time scale); the skeleton itself is drawn by the skeletal runtime once it is joined here.
class SkeletonAnimation : public Node {
public:
    struct TrackEntry {
        std::string animation;
        bool loop = false;
        double delay = 0;  // seconds after the entry before it, for queued entries
    };

    explicit SkeletonAnimation(std::string boundClass = "Vesk.SkeletonAnimation");
    static std::shared_ptr<SkeletonAnimation> Create(const SkeletonParams& params = {});
    // The creation step: files, load scale and time scale.
    void ApplySkeletonParameters(const SkeletonParams& params);

    const std::string& GetJsonFile() const { return json_; }
    const std::string& GetAtlasFile() const { return atlas_; }
    // The scale the skeleton data is loaded at: scale times the resolution coefficient.
    double GetLoadScale() const { return loadScale_; }
    double GetTimeScale() const { return timeScale_; }
    void SetTimeScale(double t) { timeScale_ = t; }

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

private:
    std::string json_;
    std::string atlas_;
    double loadScale_ = 1;
    double timeScale_ = 1;
    std::map<int, std::vector<TrackEntry>> tracks_;
    std::map<std::pair<std::string, std::string>, double> mixes_;
};

}  // namespace Vesk
