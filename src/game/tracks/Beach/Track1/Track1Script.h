#pragma once

#include <memory>

#include "game/tracks/TrackScripts.h"

namespace Vesk {

// The scenery of the beach's first track: the clouds drawn in front of the ocean, and rows of
// mirrored waves on the three wave layers. The second and fourth tracks share the waves.
class Track1Script : public TrackScript {
public:
    // The module's top level: the banner line, once per run.
    Track1Script();
    void Load(Track& track) override;

    static std::unique_ptr<TrackScript> Make();

protected:
    // The waves and their log lines, shared with the other beach tracks.
    static void LoadWaves(Track& track);
    // Draws "Clouds" in front of `reference` when both layers exist.
    static void CloudFix(Track& track, const char* reference);
    explicit Track1Script(bool banner);
};

}  // namespace Vesk
