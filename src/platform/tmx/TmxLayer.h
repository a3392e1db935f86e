#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/tmx/TmxObject.h"
#include "platform/tmx/TmxProperties.h"
#include "platform/tmx/TmxTileset.h"

namespace Vesk::platform {

enum class TmxLayerKind { Tiles, Objects, Image, Group };

// One layer of a map in file order: a tile layer, an object group, an image layer or a group
// holding further layers. The fields of the other kinds stay at their defaults.
class TmxLayer {
public:
    TmxLayerKind kind = TmxLayerKind::Tiles;
    int id = 0;
    std::string name;
    std::string className;
    double opacity = 1.0;
    bool visible = true;
    double offsetX = 0.0;
    double offsetY = 0.0;
    double parallaxX = 1.0;
    double parallaxY = 1.0;
    std::string tintColor;
    TmxProperties properties;

    // Tile layers: gids row by row from the top left, flip bits cleared and kept in `flags`.
    int width = 0;
    int height = 0;
    std::string encoding;     // "csv", "base64" or "xml"
    std::string compression;  // "", "zlib", "gzip" or "zstd"
    std::vector<std::uint32_t> gids;
    std::vector<std::uint8_t> flags;

    // Object groups.
    std::string color;
    std::string drawOrder;  // "topdown" (default) or "index"
    std::vector<TmxObject> objects;

    // Image layers.
    TmxImage image;
    bool repeatX = false;
    bool repeatY = false;

    // Groups.
    std::vector<TmxLayer> children;

    // The cell at column x, row y of a tile layer; 0 and no flags outside it.
    std::uint32_t GidAt(int x, int y) const;
    std::uint8_t FlagsAt(int x, int y) const;
    // Number of non-empty cells and the sum of their gids.
    std::size_t CountTiles() const;
    std::uint64_t SumGids() const;
};

}  // namespace Vesk::platform
