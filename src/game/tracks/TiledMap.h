#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/ui/Node.h"
#include "game/ui/Rect.h"
#include "platform/tmx/TmxMap.h"

namespace Vesk {

class Sprite;

struct TiledMapParams {
    std::optional<std::string> tmx;     // the map file; else the `tmx` attribute of `xml`
    pugi::xml_node xml;                 // the `tiledmap` element of a track description
    std::optional<bool> ignorePhysics;  // else `ignore-physics` of `xml` is "true"
    NodePtr camera;                     // the track camera: its presence turns draw distances on
    // Folder tileset images are found in; empty: the chosen texture set of the view.
    std::optional<std::string> textureFolder;
    // Folder the map and the tilesets it names must stay inside (they may climb out of the map's
    // own folder, as in a Tiled project). Absent: the game's data folder for a map named by its
    // data path ("data/game/..."), else the map's own folder.
    std::optional<std::string> dataRoot;
};

// A map of the track's art and geometry, rescaled to the texture set in use and turned into
// nodes: a node per tile layer holding a sprite per tile, and a node per object group whose
// objects become sprites, skeletal animations or physics shapes. Only the nodes live on.
class TiledMap {
public:
    // One picture of an image collection: its own image, and the part of it the tile shows
    // (width and height 0: the whole image).
    struct CollectionTile {
        std::string imageSource;
        std::string imagePath;
        double imageWidth = 0, imageHeight = 0;
        double x = 0, y = 0, width = 0, height = 0;
    };

    // One tileset at the texture set in use; pixel sizes are rescaled except the margin.
    struct Tileset {
        std::string name;
        std::uint32_t firstGid = 1;
        std::uint32_t lastGid = 0;
        int columns = 0;
        int rows = 0;
        double tileWidth = 0, tileHeight = 0, spacing = 0, margin = 0;
        std::string imageSource;
        std::string imagePath;  // the image file as the reader resolved it
        double imageWidth = 0, imageHeight = 0;
        // Image collections only: the tiles that bring a picture, by gid. Copied, since the map they
        // were read from does not outlive the construction.
        std::unordered_map<std::uint32_t, CollectionTile> collection;
        std::unordered_map<std::uint32_t, Rect> rectangleForGid;
    };

    explicit TiledMap(const TiledMapParams& params);
    TiledMap(const TiledMap&) = delete;
    TiledMap& operator=(const TiledMap&) = delete;

    // The top nodes in file order, ready to be added to a parent; they have none yet.
    const std::vector<NodePtr>& GetLayers() const { return order_; }
    // A top node by name (tile layer or object group), or null.
    NodePtr GetLayer(const std::string& name) const;
    // The tileset records by name.
    const std::map<std::string, Tileset>& GetTilesets() const { return tilesets_; }
    const std::string& GetMapFile() const { return tmxMapFile_; }
    double GetDrawDistance() const { return drawDistance_; }

    // The tileset holding a gid, or null.
    const Tileset* GetTilesetForGid(std::uint32_t gid) const;
    // The texture file of a gid's tileset ("" when none).
    std::string GetTextureForGid(std::uint32_t gid) const;
    // The gid's rectangle in fractions of its image from the top left (computed once per gid);
    // the whole texture for a gid of no tileset.
    Rect GetRectangleForGid(std::uint32_t gid);

    // Shows a tile flipped as the map format says: sets the rotation, scale and anchor of a node
    // whose content box stands with its lower left corner at the node's position.
    static void ApplyFlip(Node& node, std::uint8_t flags);

private:
    void ReadTmx(const std::optional<std::string>& dataRoot);
    void GetTilesetInfo();
    // The image file of a gid as the reader resolved it ("" when none).
    std::string ImagePathForGid(std::uint32_t gid) const;
    platform::TexturePtr TextureForGid(std::uint32_t gid);
    std::shared_ptr<Sprite> MakeTileSprite(std::uint32_t gid, std::uint8_t flags);
    NodePtr CreateNode(const NodePtr& group, const platform::TmxObject& object);
    NodePtr CreateSkeletonAnimation(const NodePtr& group, const platform::TmxObject& object,
                                    const std::string& json, const std::string& atlas,
                                    const std::string& animation);
    void Join(const NodePtr& group, const NodePtr& node, const std::string& name);
    void LoadTileLayers();
    void LoadObjectGroups();
    void Keep(const std::string& name, const NodePtr& node, double fileOrder);
    // An object's position in design pixels with y up from the map's bottom.
    Vec2 ObjectPosition(const platform::TmxObject& object) const;

    std::string tmxMapFile_;
    bool ignorePhysics_ = false;
    std::string textureFolder_;
    std::unique_ptr<platform::TmxMap> map_;
    double mapHeight_ = 0;  // pixels at the texture set in use
    double drawDistance_ = 1;
    std::map<std::string, Tileset> tilesets_;
    std::unordered_map<std::string, platform::TexturePtr> textures_;
    std::map<std::string, NodePtr> layers_;
    std::vector<NodePtr> order_;
    std::map<const Node*, double> tileLayerZ_;
    std::map<const Node*, double> fileOrder_;
};

}  // namespace Vesk
