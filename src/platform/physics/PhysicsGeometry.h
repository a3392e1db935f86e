#pragma once

#include <vector>

#include "platform/physics/PhysicsShape.h"

namespace Vesk::platform {

// Outline helpers for turning map polygons into pieces Box2D accepts: convex, at most eight
// corners, no corner closer to the next than `minEdge`, no piece thinner than `minArea`.
class PhysicsGeometry {
public:
    static double SignedArea(const std::vector<PhysicsPoint>& points);
    static bool IsConvex(const std::vector<PhysicsPoint>& points);
    // Drops repeated corners (closer than minEdge to the previous one, the last compared to the first).
    static std::vector<PhysicsPoint> Clean(const std::vector<PhysicsPoint>& points, double minEdge);
    // Convex pieces covering the outline, counter-clockwise: the outline itself when it is convex
    // with at most `maxCorners` corners, else triangles cut off ear by ear.
    static std::vector<std::vector<PhysicsPoint>> ConvexPieces(const std::vector<PhysicsPoint>& points,
                                                               double minEdge, double minArea,
                                                               int maxCorners = 8);
};

}  // namespace Vesk::platform
