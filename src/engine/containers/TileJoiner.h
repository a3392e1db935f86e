#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "platform/Log.h"

namespace Vesk {

// Joins tile sprites that show neighbouring cells of one texture at neighbouring places into larger
// sprites, so that a tile layer draws a few big quads instead of many small ones. The game does not
// use it (its maps are streamed in chunks instead); it is kept for tools and experiments.
class TileJoiner {
public:
    // One tile as the joining sees it.
    struct Tile {
        double x = 0, y = 0;              // the position in pixels (of the anchor point), y up
        double anchorX = 0, anchorY = 0;  // fractions of the displayed cell
        // The texture rectangle in texture pixels, y down from the top of the texture.
        double cellX = 0, cellY = 0, cellWidth = 0, cellHeight = 0;
        double scale = 1;
    };

    // A rectangle of tiles that becomes one sprite.
    struct Block {
        std::size_t first = 0;  // index of its top-left tile among the tiles given to Join
        int columns = 1, rows = 1;
        std::vector<std::size_t> tiles;  // every tile it covers, the first one included
    };

    // "<texture name>_<cell width>x<cell height>_<scale>": only tiles of one key are joined.
    static std::string GroupKey(const std::string& textureName, const Tile& tile);

    // Grows rectangular blocks over the tiles of one group, visiting them top row first, left to
    // right: a tile extends the first row of an open block when it shows the next atlas cell at the
    // next grid column; the first tile that does not fixes the block's width; a tile starts a
    // further row when it shows the block's first atlas column one atlas row down at the block's
    // first grid column one grid row down and the next tiles complete that row; a tile two or more
    // atlas rows below a block's last row closes it; any other tile opens a block of its own.
    static std::vector<Block> Join(const std::vector<Tile>& tiles);

    // Where the sprite of a block goes: its top-left cell lies where the first tile was.
    static void BlockPosition(const Tile& first, const Block& block, double& x, double& y);

    // Joins the tile sprites among the direct children of `node` and gives the node back. A direct
    // child that is no sprite but has children is joined the same way first. A tile is a sprite
    // without children or physics body, unrotated and evenly scaled; the tiles of each key with two
    // or more members are replaced by one sprite per block ("JOINED <n> tiles into <m> tiles.").
    //
    // Works on any scene classes that offer what the game's Node and Sprite offer: GetChildren,
    // AddChild, RemoveChild, GetId/SetId, GetPixelX/GetPixelY/SetPixelPosition, GetAnchor/SetAnchor,
    // GetScale/GetScaleX/GetScaleY/SetScale, GetRotation, GetPhysicsBody, GetLocalZ/SetLocalZ,
    // GetGlobalZ/SetGlobalZ, GetCameraMask/SetCameraMask, GetOpacity/SetOpacity,
    // GetColor/SetColor, IsVisible/SetVisible, GetShader/SetShader, and on sprites GetTexture,
    // GetTextureName, SetTexture, GetPixelRect and SetPixelRect.
    template <class SpriteT, class NodeT>
    static std::shared_ptr<NodeT> JoinTiles(const std::shared_ptr<NodeT>& node);

private:
    template <class SpriteT>
    static bool IsTile(const SpriteT& sprite);
    template <class SpriteT>
    static Tile TileOf(const SpriteT& sprite);
    template <class SpriteT>
    static std::shared_ptr<SpriteT> MakeBlockSprite(const SpriteT& first, const Tile& tile,
                                                    const Block& block);
};

template <class SpriteT>
bool TileJoiner::IsTile(const SpriteT& sprite) {
    const auto rect = sprite.GetPixelRect();
    // A rotated, flipped or stretched tile would not line up with its neighbours once joined.
    return sprite.GetChildren().empty() && !sprite.GetPhysicsBody() && sprite.GetTexture() &&
           sprite.GetRotation() == 0 && sprite.GetScaleX() == sprite.GetScaleY() && sprite.GetScaleX() > 0 &&
           rect.width > 0 && rect.height > 0;
}

template <class SpriteT>
TileJoiner::Tile TileJoiner::TileOf(const SpriteT& sprite) {
    const auto rect = sprite.GetPixelRect();
    const auto anchor = sprite.GetAnchor();
    Tile t;
    t.x = sprite.GetPixelX();
    t.y = sprite.GetPixelY();
    t.anchorX = anchor.x;
    t.anchorY = anchor.y;
    t.cellX = rect.x;
    t.cellY = rect.y;
    t.cellWidth = rect.width;
    t.cellHeight = rect.height;
    t.scale = sprite.GetScale();
    return t;
}

template <class SpriteT>
std::shared_ptr<SpriteT> TileJoiner::MakeBlockSprite(const SpriteT& first, const Tile& tile,
                                                     const Block& block) {
    auto sprite = std::make_shared<SpriteT>();
    sprite->SetId(first.GetId());
    sprite->SetTexture(first.GetTexture());
    auto rect = first.GetPixelRect();
    rect.width = tile.cellWidth * block.columns;
    rect.height = tile.cellHeight * block.rows;
    sprite->SetPixelRect(rect);
    sprite->SetAnchor(first.GetAnchor());
    sprite->SetScale(first.GetScale());
    double x = 0, y = 0;
    BlockPosition(tile, block, x, y);
    sprite->SetPixelPosition(x, y);
    // The joined sprite draws where and how its tiles did (camera, order, colour).
    sprite->SetLocalZ(first.GetLocalZ());
    sprite->SetGlobalZ(first.GetGlobalZ());
    sprite->SetCameraMask(first.GetCameraMask());
    sprite->SetOpacity(first.GetOpacity());
    sprite->SetColor(first.GetColor());
    sprite->SetVisible(first.IsVisible());
    sprite->SetShader(first.GetShader());
    return sprite;
}

template <class SpriteT, class NodeT>
std::shared_ptr<NodeT> TileJoiner::JoinTiles(const std::shared_ptr<NodeT>& node) {
    if (!node) return node;
    std::vector<std::string> keys;  // in the order the groups first appear
    std::map<std::string, std::vector<std::shared_ptr<SpriteT>>> groups;
    const auto children = node->GetChildren();  // a copy: the children change below
    for (const auto& child : children) {
        if (!child) continue;
        auto sprite = std::dynamic_pointer_cast<SpriteT>(child);
        if (!sprite) {
            if (!child->GetChildren().empty()) JoinTiles<SpriteT>(child);
            continue;
        }
        if (!IsTile(*sprite)) continue;
        std::string key = GroupKey(sprite->GetTextureName(), TileOf(*sprite));
        auto& group = groups[key];
        if (group.empty()) keys.push_back(key);
        group.push_back(sprite);
    }
    for (const auto& key : keys) {
        const auto& group = groups[key];
        if (group.size() < 2) continue;
        std::vector<Tile> tiles;
        tiles.reserve(group.size());
        for (const auto& sprite : group) tiles.push_back(TileOf(*sprite));
        const auto blocks = Join(tiles);
        for (const auto& sprite : group) node->RemoveChild(sprite);
        for (const auto& block : blocks)
            node->AddChild(MakeBlockSprite(*group[block.first], tiles[block.first], block));
        Log("JOINED " + std::to_string(group.size()) + " tiles into " + std::to_string(blocks.size()) +
            " tiles.");
    }
    return node;
}

}  // namespace Vesk
