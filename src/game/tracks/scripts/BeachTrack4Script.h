#pragma once

#include <memory>

#include "game/tracks/Beach/Track2/Track2Script.h"

namespace Vesk {

// The beach's fourth track: the second track's waves, hidden while the runner is past the point
// where the course turns away from the sea.
class BeachTrack4Script : public Track2Script {
public:
    // The runner's x times a beyond which the waves are not shown.
    static constexpr double kWavesEnd = 210;

    void Update(Track& track) override;

    static std::unique_ptr<TrackScript> Make();
};

}  // namespace Vesk
