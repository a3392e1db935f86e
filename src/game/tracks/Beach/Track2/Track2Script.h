#pragma once

#include <memory>

#include "game/tracks/Beach/Track1/Track1Script.h"

namespace Vesk {

// The beach's second track: the first track's waves, with the clouds left where the track
// description draws them.
class Track2Script : public Track1Script {
public:
    Track2Script();
    void Load(Track& track) override;

    static std::unique_ptr<TrackScript> Make();
};

}  // namespace Vesk
