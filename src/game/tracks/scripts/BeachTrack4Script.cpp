/*
 * Shows or hides the three wave layers on every update, depending on how far the runner has come.
 */
#include "game/tracks/scripts/BeachTrack4Script.h"

#include "engine/meta/Units.h"
#include "game/tracks/Layer.h"
#include "game/tracks/Track.h"
#include "game/tracks/scripts/ScriptNodes.h"

namespace Vesk {

std::unique_ptr<TrackScript> BeachTrack4Script::Make() {
    return std::make_unique<BeachTrack4Script>();
}

void BeachTrack4Script::Update(Track& track) {
    NodePtr runner = ScriptNodes::Runner(track);
    // Without a runner this is false, so the waves stay; at exactly 210 they still show.
    const bool beyond = runner && runner->GetX() * Units::GetAspectCoefficient() > kWavesEnd;
    for (const char* name : {"Waves1", "Waves2", "Waves3"})
        if (auto layer = track.GetLayer(name)) layer->SetVisible(!beyond);
}

}  // namespace Vesk
