#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/tmx/TmxObject.h"
#include "platform/tmx/TmxProperties.h"

namespace Vesk::platform {

// An image a tileset, tile or image layer names. `path` is `source` resolved against the folder
// it was found in (or the image folder the caller gave); the reader never opens it.
struct TmxImage {
    std::string source;
    std::string path;
    double width = 0;
    double height = 0;
    std::string transparentColor;
    bool Empty() const { return source.empty(); }
};

struct TmxAnimationFrame {
    int tileId = 0;
    int durationMs = 0;
};

// A tile that carries data of its own: properties, a class, its image in an image collection,
// a sub-rectangle of that image, an animation or collision objects.
struct TmxTile {
    int id = 0;
    std::string type;
    double probability = 1.0;
    TmxProperties properties;
    TmxImage image;
    // Sub-rectangle of `image`; width and height 0 mean the whole image.
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    std::vector<TmxAnimationFrame> animation;
    std::vector<TmxObject> objects;
};

// Where a tile's picture is: an image and a rectangle in its pixels, from the top left.
struct TmxTileImage {
    const TmxImage* image = nullptr;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

class TmxTileset {
public:
    std::uint32_t firstGid = 1;
    std::string name;
    std::string className;
    std::string source;      // the .tsx file as the map names it; empty for an embedded tileset
    std::string sourcePath;  // that file resolved
    double tileWidth = 0;    // pixels; numbers, since a rescaled tileset may carry fractions
    double tileHeight = 0;
    double spacing = 0;
    double margin = 0;
    int tileCount = 0;
    int columns = 0;
    double offsetX = 0;
    double offsetY = 0;
    TmxImage image;  // empty for an image collection
    TmxProperties properties;
    std::vector<TmxTile> tiles;  // sorted by id

    // An image collection: every tile brings its own image.
    bool IsImageCollection() const { return image.Empty(); }
    // How many consecutive gids from `firstGid` belong to this tileset.
    std::uint32_t GidCount() const { return gidCount_; }
    bool ContainsGid(std::uint32_t gid) const { return gid >= firstGid && gid - firstGid < gidCount_; }
    // The tile record of a local id, or nullptr when the tile has no data of its own.
    const TmxTile* FindTile(int id) const;
    // The same for a gid of this tileset.
    const TmxTile* FindTileForGid(std::uint32_t gid) const;
    // Tiles per row of the image: `columns` as written, else what fits in the image.
    int ImageColumns() const;
    // The picture of a gid of this tileset; false for a gid outside it, or a collection tile
    // without an image.
    bool TileImageForGid(std::uint32_t gid, TmxTileImage& out) const;

    // Called by the reader once the tiles are known.
    void SetGidCount(std::uint32_t count) { gidCount_ = count; }

private:
    std::uint32_t gidCount_ = 0;
};

}  // namespace Vesk::platform
