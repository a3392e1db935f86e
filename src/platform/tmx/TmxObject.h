#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/tmx/TmxProperties.h"

namespace Vesk::platform {

// Flip flags of a tile, taken from the top bits of a gid and kept beside the cleaned gid.
enum TmxFlip : std::uint8_t {
    kTmxFlipNone = 0,
    kTmxFlipHorizontal = 1,
    kTmxFlipVertical = 2,
    kTmxFlipDiagonal = 4,
    kTmxFlipRotatedHex = 8,  // only meaningful on hexagonal maps, cleared all the same
};

// Splits a gid as written into the tile's gid and its flip flags.
struct TmxGid {
    std::uint32_t gid = 0;
    std::uint8_t flags = kTmxFlipNone;
};
TmxGid SplitTmxGid(std::uint32_t raw);

struct TmxPoint {
    double x = 0.0;
    double y = 0.0;
};

enum class TmxObjectShape { Rectangle, Ellipse, Point, Polygon, Polyline, Text };

// One object of an object group (or of a tile's collision group). Coordinates are pixels as
// written: x, y the object's origin, points relative to it; a tile object's gid is cleaned.
struct TmxObject {
    int id = 0;
    std::string name;
    std::string type;  // the "type" attribute, or "class" in newer files
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
    bool hasSize = false;   // width and height were both written
    double rotation = 0.0;  // degrees, clockwise
    std::uint32_t gid = 0;
    std::uint8_t flipFlags = kTmxFlipNone;
    bool visible = true;
    TmxObjectShape shape = TmxObjectShape::Rectangle;
    std::vector<TmxPoint> points;  // polygon and polyline
    std::string text;              // text objects
    TmxProperties properties;
};

}  // namespace Vesk::platform
