/*
 * Fills a track's three wave layers with looping wave skeletons and lifts its clouds above the
 * ocean. Load does the clouds first and then the waves; both steps are static and protected, so
 * derived scripts can pick the ones they need.
 */
#include "game/tracks/Beach/Track1/Track1Script.h"

#include "engine/core/Error.h"
#include "engine/meta/Units.h"
#include "game/physics/Physics.h"
#include "game/tracks/Layer.h"
#include "game/tracks/Track.h"
#include "game/ui/SkeletonAnimation.h"
#include "platform/Log.h"

namespace Vesk {

namespace {

// Wave k of a row, counted from 1, stands at x0 + (k - 1) * step before the aspect division.
struct WaveRow {
    const char* layer;
    int count;
    double x0, step, scale, timeScale;
};

constexpr WaveRow kRows[] = {
    {"Waves1", 2, 5, 21.5, 4.5, 1.5},
    {"Waves2", 2, 21, 68, 8, 1.05},
    {"Waves3", 2, 52, 106, 10, 0.55},
};

std::shared_ptr<Layer> RequiredLayer(Track& track, const char* name) {
    auto layer = track.GetLayer(name);
    // The description names the layers its script uses; a missing one is broken data.
    if (!layer) throw Error(std::string("Beach track script: the track has no layer \"") + name + "\"");
    return layer;
}

}  // namespace

Track1Script::Track1Script() : Track1Script(true) {}

Track1Script::Track1Script(bool banner) {
    if (banner) Log("!:! TRACK SCRIPT");
}

std::unique_ptr<TrackScript> Track1Script::Make() {
    return std::make_unique<Track1Script>();
}

void Track1Script::CloudFix(Track& track, const char* reference) {
    auto clouds = track.GetLayer("Clouds");
    auto other = track.GetLayer(reference);
    // An ocean at z 3 puts the clouds at 8. Unlike the wave layers, a missing layer here is simply
    // skipped.
    if (clouds && other) clouds->SetLocalZ(other->GetLocalZ() + 5);
}

void Track1Script::LoadWaves(Track& track) {
    // This pass also looks up all three layers, so a missing one throws before any wave is
    // created.
    for (int i = 0; i < 3; ++i)
        Log("!:! SCALE " + std::to_string(i + 1) + ": " +
            FormatNumber(RequiredLayer(track, kRows[i].layer)->GetScale()));
    const double a = Units::GetAspectCoefficient();
    for (const WaveRow& row : kRows) {
        auto layer = RequiredLayer(track, row.layer);
        for (int k = 1; k <= row.count; ++k) {
            SkeletonParams p;
            p.parent = layer;
            p.id = "Waves";
            p.json = "data/game/res/wave.json";
            p.atlas = "tracks/Beach/wave.atlas";
            p.scale = row.scale;
            p.timeScale = row.timeScale;
            // "Waves1" gives 5 and 26.5; at an aspect of 0.8 they become 6.25 and 33.125.
            p.x = (row.x0 + (k - 1) * row.step) / a;
            p.y = 0;
            p.cameraMask = Physics::kTrackCameraFlag;
            auto wave = SkeletonAnimation::Create(p);
            wave->SetAnimation(0, "animationLoop1", true);
            // Mirrored: the waves roll towards the shore.
            wave->SetScaleX(-wave->GetScale());
        }
    }
}

void Track1Script::Load(Track& track) {
    Log("!:! LOADING TRACK");
    CloudFix(track, "Ocean");
    LoadWaves(track);
}

}  // namespace Vesk
