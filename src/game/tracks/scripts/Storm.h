#pragma once

#include <memory>
#include <optional>
#include <random>
#include <string>

#include "game/tracks/scripts/ScriptRecipe.h"
#include "game/ui/Node.h"

namespace Vesk {

class SkeletonAnimation;
class Track;

// Rain on the layer "RainFront" that leans with the runner's speed, rain sounds, and on the storm
// tracks a dark cloud on "DarkCloud" with thunder at random intervals. The timers belong to the
// script module: they go on from one race on the track to the next.
class Storm {
public:
    static constexpr const char* kThunderSound = "data/game/sounds/thunder.mp3";
    static constexpr const char* kRainSound = "data/game/sounds/rain.mp3";
    static constexpr int kThunderMinMs = 8000, kThunderMaxMs = 15000;
    static constexpr double kRainFirstMs = 1000, kRainEveryMs = 5000;
    static constexpr double kTiltDivisor = 717;

    explicit Storm(StormSpec spec);

    // Builds this race's rain (and cloud) on the track, which must have their layers.
    void Load(Track& track, const std::string& module);
    // One frame: thunder, rain one-shots, the tilt and, past the end mark, the end of the storm.
    void Update(Track& track);

    const StormSpec& GetSpec() const { return spec_; }
    double GetThunderTime() const { return thunderTime_; }
    // The wait before the next clap; empty until the first frame draws it.
    std::optional<double> GetThunderInterval() const { return interval_; }
    double GetRainTime() const { return rainTime_; }
    std::shared_ptr<SkeletonAnimation> GetRain() const { return rain_.lock(); }
    std::shared_ptr<SkeletonAnimation> GetCloud() const { return cloud_.lock(); }

private:
    void DrawInterval();
    void Thunder();
    void RainOneShot();

    StormSpec spec_;
    double thunderTime_ = 0;
    std::optional<double> interval_;
    double rainTime_ = 0;
    std::weak_ptr<SkeletonAnimation> rain_;
    std::weak_ptr<SkeletonAnimation> cloud_;
    std::weak_ptr<Node> cloudLayer_;
    // Outside a race (a track only shown) the schedule still needs a generator of its own.
    std::mt19937 ownRandom_{1};
};

}  // namespace Vesk
