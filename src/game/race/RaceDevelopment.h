#pragma once

#include <memory>

namespace Vesk {

class Track;
class RaceRunner;
class GameInterface;

// What a race does for the development tools (development versions only; elsewhere nothing).
namespace RaceDevelopment {

// A new race profiles afresh: the profiler's "Update" timer and its children lose their samples.
void ResetProfile();
// Names the race's parts for the development console: TRACK, CAMERA (the track's race camera),
// PLAYER (the local runner's node, when it has one) and INTERFACE.
void Publish(const std::shared_ptr<Track>& track, const RaceRunner* player,
             const std::shared_ptr<GameInterface>& interface);

}  // namespace RaceDevelopment
}  // namespace Vesk
