#pragma once

#include <optional>
#include <vector>

namespace Vesk {
class Track;
}

namespace Vesk {

// What a runner meets along a track, in the units of the "Gameplay" layer: the ground height of
// every one-unit column (none over a gap), the obstacles and the pick-ups.
struct RaceCourse {
    struct Thing {
        double x = 0;  // left edge
        double y = 0;  // bottom
        double width = 1;
        double height = 1;
        bool basket = false;
    };
    double originX = 0;
    double tileWidth = 1;
    double tileHeight = 1;
    std::vector<std::optional<double>> ground;  // one entry per tile column
    std::vector<Thing> obstacles;               // sorted by x
    std::vector<Thing> pickUps;                 // sorted by x

    // The ground's height at x; none over a gap or off the course.
    std::optional<double> GroundAt(double x) const;
    // The first obstacle or gap whose left edge lies ahead of x (within `range`): its distance.
    std::optional<double> NextDanger(double x, double range) const;
    // Read from the track's "Gameplay" layer; empty without one.
    static RaceCourse FromTrack(const Track& track);
};

}  // namespace Vesk
