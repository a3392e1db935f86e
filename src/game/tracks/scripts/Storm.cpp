/*
 * Runs a track's weather by hanging a rain skeleton, and a cloud if the spec asks for one, on the
 * track's layers and then driving sound and tilt frame by frame. The nodes are held only weakly,
 * so Update locks the rain each frame and goes on with the sounds if it is gone. An end mark in
 * the spec adds a last phase, in which both sound timers stand still while the rain slides out.
 */
#include "game/tracks/scripts/Storm.h"

#include "engine/core/Frame.h"
#include "engine/meta/Units.h"
#include "game/tracks/Layer.h"
#include "game/tracks/Track.h"
#include "game/tracks/TrackScripts.h"
#include "game/tracks/scripts/ScriptNodes.h"
#include "game/ui/SkeletonAnimation.h"

namespace Vesk {

Storm::Storm(StormSpec spec) : spec_(std::move(spec)) {}

void Storm::Load(Track& track, const std::string& module) {
    const double a = Units::GetAspectCoefficient();
    ScriptNodes::SkeletonSpec rain;
    rain.parent = ScriptNodes::RequireLayer(track, module, "RainFront");
    rain.id = "rain";
    rain.json = "data/game/res/trackside-characters/rain.json";
    rain.atlas = "effects.atlas";
    rain.animation = "animationLoop1";
    rain.ax = 0;
    rain.x = 11.5 / a;
    rain.y = 0;
    rain.scale = 5.5;
    rain.timeScale = 1.5;
    rain_ = ScriptNodes::MakeSkeleton(rain);
    cloud_.reset();
    cloudLayer_.reset();
    if (spec_.cloud) {
        auto layer = ScriptNodes::RequireLayer(track, module, "DarkCloud");
        ScriptNodes::SkeletonSpec cloud;
        cloud.parent = layer;
        cloud.id = "cloud";
        cloud.json = "data/game/res/trackside-characters/thunderstorm-clouds.json";
        cloud.atlas = "effects.atlas";
        cloud.animation = "thunder2";
        cloud.ax = 0;
        cloud.x = 90 / a;
        cloud.y = 110 / a;
        cloud.scale = spec_.cloudScale;
        cloud.timeScale = 1;
        cloud_ = ScriptNodes::MakeSkeleton(cloud);
        cloudLayer_ = layer;
    }
    if (spec_.loopedRain) ScriptNodes::PlaySound(kRainSound, true);
}

void Storm::DrawInterval() {
    std::mt19937* random = TrackScripts::RaceRandom();
    // Both bounds are included, so a wait is a whole number from 8000 to 15000.
    std::uniform_int_distribution<int> wait(kThunderMinMs, kThunderMaxMs);
    interval_ = wait(random ? *random : ownRandom_);
}

void Storm::Thunder() {
    if (!spec_.thunder) return;
    if (!interval_) DrawInterval();
    thunderTime_ += Delta();
    if (thunderTime_ > *interval_) {
        ScriptNodes::PlaySound(kThunderSound);
        // The overshoot is kept: with a wait of 8000 and a time of 8016, the next wait starts at
        // 16.
        thunderTime_ -= *interval_;
        DrawInterval();
    }
}

void Storm::RainOneShot() {
    rainTime_ += Delta();
    if (rainTime_ > kRainFirstMs) {
        ScriptNodes::PlaySound(kRainSound);
        // The first sound comes just after 1000. The timer then drops to about 1000 - 5000 =
        // -4000, so it needs 5000 more to pass 1000 again.
        rainTime_ -= kRainEveryMs;
    }
}

void Storm::Update(Track& track) {
    const double a = Units::GetAspectCoefficient();
    NodePtr runner = ScriptNodes::Runner(track);
    const double vx = ScriptNodes::RunnerVelocityX(runner);
    auto rain = rain_.lock();
    if (!spec_.endMark) {
        Thunder();
        RainOneShot();
        if (rain) rain->SetRotation(vx / a / kTiltDivisor);
        return;
    }
    // Multiplying by the coefficient undoes the division that Load applies to positions, so the
    // mark does not depend on the aspect. Without a runner the position counts as 0.
    const double p = runner ? runner->GetX() * a : 0;
    if (p <= *spec_.endMark) {
        Thunder();
        RainOneShot();
        if (rain) rain->SetRotation(vx * a / kTiltDivisor);
    } else if (rain && rain->IsVisible()) {
        // The further past the mark, the faster the rain slides away.
        rain->SetX(rain->GetX() - (p - *spec_.endMark));
        // Hiding the rain makes the visibility test above fail on later frames, so the sounds are
        // stopped once and not on each frame.
        if (rain->GetX() < 0) {
            rain->SetVisible(false);
            if (auto layer = cloudLayer_.lock()) layer->SetVisible(false);
            ScriptNodes::StopSounds();
        }
    }
}

}  // namespace Vesk
