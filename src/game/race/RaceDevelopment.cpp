/*
 * Supports the development tools at race time: one function clears the profiler's samples, the
 * other puts the race's objects into the development globals. They share no state and can be
 * called in either order.
 */
#include "game/race/RaceDevelopment.h"

#include "engine/system/Debug.h"
#include "engine/system/DevelopmentGlobals.h"
#include "engine/system/TimeCop.h"
#include "game/race/PhysicsRunner.h"
#include "game/race/Player.h"
#include "game/race/RaceCamera.h"
#include "game/raceui/GameInterface.h"
#include "game/tracks/Track.h"

namespace Vesk::RaceDevelopment {

void ResetProfile() {
    if (TimeCop* cop = GetTimeCop())
        if (TimeCop* update = cop->Child("Update")) update->Reset(true);
}

void Publish(const std::shared_ptr<Track>& track, const RaceRunner* player,
             const std::shared_ptr<GameInterface>& interface) {
    if (!Debug::IsDevelopmentVersion()) return;
    DevelopmentGlobals::Set("TRACK", track);
    DevelopmentGlobals::Set("CAMERA", track ? track->GetRaceCamera() : nullptr);
    // The cast also accepts a null player; that, or a runner of another class, sets PLAYER to
    // null.
    const auto* runner = dynamic_cast<const PhysicsRunner*>(player);
    DevelopmentGlobals::Set("PLAYER", runner ? runner->GetPlayer() : nullptr);
    DevelopmentGlobals::Set("INTERFACE", interface);
}

}  // namespace Vesk::RaceDevelopment
