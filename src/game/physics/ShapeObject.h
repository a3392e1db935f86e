#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/physics/PhysicsShape.h"

namespace Vesk {

// What a shape is made from: a map object without a tile, an item's sensor or a script's request.
// Pixels, y up; x and y are the shape's origin relative to its body, points relative to that
// origin as the map writes them (y down, unscaled).
struct ShapeObject {
    double x = 0;
    double y = 0;
    std::vector<platform::PhysicsPoint> points;
    std::vector<platform::PhysicsPoint> polylinePoints;
    std::optional<std::string> rectangle;  // present and not "false": a box
    std::optional<double> width;
    std::optional<double> height;
    std::optional<double> radius;
    std::string type;
};

}  // namespace Vesk
