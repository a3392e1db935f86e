/*
 * Loads only the inherited waves, without CloudFix; a missing wave layer still throws from
 * LoadWaves.
 */
#include "game/tracks/Beach/Track2/Track2Script.h"

#include "platform/Log.h"

namespace Vesk {

Track2Script::Track2Script() : Track1Script(true) {}

std::unique_ptr<TrackScript> Track2Script::Make() {
    return std::make_unique<Track2Script>();
}

void Track2Script::Load(Track& track) {
    Log("!:! LOADING TRACK");
    LoadWaves(track);
}

}  // namespace Vesk
