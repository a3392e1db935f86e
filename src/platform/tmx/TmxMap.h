#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tmx/TmxLayer.h"
#include "platform/tmx/TmxProperties.h"
#include "platform/tmx/TmxTileset.h"

namespace Vesk::platform {

// Limits a map must keep; a map beyond them is refused before anything is allocated for it.
struct TmxLimits {
    std::uint64_t maxFileBytes = 64ull << 20;   // a map or tileset file
    std::uint64_t maxLayerTiles = 16ull << 20;  // width × height of one tile layer
    std::uint64_t maxMapTiles = 32ull << 20;    // all tile layers together
    int maxGroupDepth = 32;
    std::size_t maxTilesets = 4096;
    std::size_t maxPointsPerObject = 65536;
};

struct TmxOptions {
    // The folder that the map and every file it names must stay inside. Names are relative to the
    // file that holds them and may climb out of its folder ("../tilesets/a.tsx", as a Tiled
    // project keeps maps/, tilesets/ and images/ side by side), but never out of this one; an
    // absolute name is always refused. Empty: the map's own folder.
    std::string rootDir;
    // When set, images are names inside this folder (the texture set in use), resolved against it
    // instead of the file naming them, and may not leave it.
    std::string imageDir;
    // Name used in messages for a map given as text.
    std::string name = "map";
    TmxLimits limits;
};

// An orthogonal map read from the TMX format: tilesets, then layers in file order.
class TmxMap {
public:
    // Reads a map file; the files it names are resolved against the file naming them and must stay
    // inside the root folder. Answers nullptr and sets *error (when given) to a message naming the
    // file and the fault.
    static std::unique_ptr<TmxMap> Load(const std::string& path, std::string* error,
                                        const TmxOptions& options = {});
    // Reads a map from text; `baseDir` is the folder the map stands in, which its tileset and image
    // names are relative to.
    static std::unique_ptr<TmxMap> Parse(std::string_view text, const std::string& baseDir,
                                         std::string* error, const TmxOptions& options = {});

    std::string version;
    std::string orientation;  // always "orthogonal"
    std::string renderOrder;
    std::string className;
    std::string backgroundColor;
    int width = 0;
    int height = 0;
    // Pixel sizes are numbers, not whole numbers: a map rescaled for another texture set may
    // carry fractions.
    double tileWidth = 0;
    double tileHeight = 0;
    TmxProperties properties;
    std::vector<TmxTileset> tilesets;  // sorted by firstGid
    std::vector<TmxLayer> layers;      // top level, file order; groups hold their own

    // The tileset holding a (cleaned) gid, or nullptr.
    const TmxTileset* TilesetForGid(std::uint32_t gid) const;
    // Every layer of a kind, groups walked depth first, in file order.
    std::vector<const TmxLayer*> LayersOfKind(TmxLayerKind kind) const;
    std::vector<const TmxLayer*> TileLayers() const { return LayersOfKind(TmxLayerKind::Tiles); }
    std::vector<const TmxLayer*> ObjectGroups() const { return LayersOfKind(TmxLayerKind::Objects); }
    // The first layer of that name at any depth, or nullptr.
    const TmxLayer* FindLayer(std::string_view name) const;
};

}  // namespace Vesk::platform
