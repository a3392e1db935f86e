/*
 * Checks how neighbouring tiles that show neighbouring atlas cells are merged into larger
 * rectangles. The first tests work on plain Tile values: Join must split them into full
 * rectangles, and BlockPosition must place a block where its tiles were. The later tests run
 * JoinTiles on real nodes and check which sprites are replaced, which stay and what the joined
 * sprite takes over. At supplies the grid geometry for both kinds, so the expected positions all
 * derive from its formula.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/containers/TileJoiner.h"
#include "game/ui/Node.h"
#include "game/ui/Sprite.h"
#include "support/TestSupport.h"

namespace Vesk {
namespace {

constexpr double kCell = 32;

// A tile of a 32-pixel atlas: grid column and row (row 0 on top, rows going down the screen) and
// the atlas column and row it shows; anchored at its centre.
TileJoiner::Tile At(int column, int row, int atlasColumn, int atlasRow, double scale = 1) {
    TileJoiner::Tile t;
    const double shown = kCell * scale;
    t.anchorX = t.anchorY = 0.5;
    t.x = 10 + (column + 0.5) * shown;
    t.y = 500 - (row - 0.5) * shown;
    t.cellX = atlasColumn * kCell;
    t.cellY = atlasRow * kCell;
    t.cellWidth = t.cellHeight = kCell;
    t.scale = scale;
    return t;
}

// The part of a block that the tables compare: the index of its top-left tile in the list given to
// Join, and its size in cells.
struct Shape {
    std::size_t first;
    int columns, rows;
    friend bool operator==(const Shape&, const Shape&) = default;
};

std::vector<Shape> Shapes(const std::vector<TileJoiner::Block>& blocks) {
    std::vector<Shape> shapes;
    for (const auto& b : blocks) shapes.push_back({b.first, b.columns, b.rows});
    return shapes;
}

TEST(TileJoiner, GrowsRectangularBlocksOverNeighbouringCells) {
    struct Case {
        const char* what;
        std::vector<TileJoiner::Tile> tiles;
        std::vector<Shape> blocks;
    };
    // Each expected block reads {first, columns, rows}. In the first case the top-left tile At(0,
    // 0, 3, 2) is second in the list, so first is 1 even though the tile at index 0 belongs to the
    // same block. Tiles join only when they are neighbours both on the grid and in the atlas; the
    // cases break one of the two at a time.
    const std::vector<Case> cases{
        {"a 3 by 2 piece of the atlas, given in any order",
         {At(1, 1, 4, 3), At(0, 0, 3, 2), At(2, 0, 5, 2), At(0, 1, 3, 3), At(1, 0, 4, 2), At(2, 1, 5, 3)},
         {{1, 3, 2}}},
        {"the same, shown at twice the size",
         {At(0, 0, 0, 0, 2), At(1, 0, 1, 0, 2), At(0, 1, 0, 1, 2), At(1, 1, 1, 1, 2)},
         {{0, 2, 2}}},
        {"a cell out of sequence ends the row and opens a block",
         {At(0, 0, 0, 0), At(1, 0, 1, 0), At(2, 0, 5, 0), At(3, 0, 6, 0)},
         {{0, 2, 1}, {2, 2, 1}}},
        {"a gap on the grid keeps tiles apart", {At(0, 0, 0, 0), At(2, 0, 1, 0)}, {{0, 1, 1}, {1, 1, 1}}},
        {"a next row that is not complete starts no row",
         {At(0, 0, 0, 0), At(1, 0, 1, 0), At(0, 1, 0, 1), At(1, 1, 7, 7)},
         {{0, 2, 1}, {2, 1, 1}, {3, 1, 1}}},
        {"a next row must start at the block's first column",
         {At(0, 0, 0, 0), At(1, 0, 1, 0), At(1, 1, 1, 1), At(2, 1, 2, 1)},
         {{0, 2, 1}, {2, 2, 1}}},
        {"a tile two atlas rows down closes the block above",
         {At(0, 0, 0, 0), At(1, 0, 1, 0), At(5, 0, 0, 2), At(0, 1, 0, 1), At(1, 1, 1, 1)},
         {{0, 2, 1}, {2, 1, 1}, {3, 2, 1}}},
        {"without that tile the rows join",
         {At(0, 0, 0, 0), At(1, 0, 1, 0), At(0, 1, 0, 1), At(1, 1, 1, 1)},
         {{0, 2, 2}}},
        {"a single tile is a block of one", {At(3, 3, 2, 2)}, {{0, 1, 1}}},
    };
    for (const auto& c : cases) {
        const auto blocks = TileJoiner::Join(c.tiles);
        EXPECT_EQ(Shapes(blocks), c.blocks) << c.what;
        // Shapes leaves out the tile lists, so they are checked here: a 3 by 2 block must hold 6
        // tiles, and the blocks together as many as were given.
        std::size_t covered = 0;
        for (const auto& b : blocks) {
            covered += b.tiles.size();
            EXPECT_EQ(b.tiles.size(), static_cast<std::size_t>(b.columns * b.rows)) << c.what;
        }
        EXPECT_EQ(covered, c.tiles.size()) << c.what << ": every tile in exactly one block";
    }
}

TEST(TileJoiner, ATileWithoutSizeStaysAloneAndIsNotLost) {
    auto empty = At(5, 5, 0, 0);
    empty.cellWidth = 0;
    const auto blocks = TileJoiner::Join({At(0, 0, 0, 0), empty, At(1, 0, 1, 0)});
    // The tile without width, index 1, comes out first as its own block. It does not part its
    // neighbours in the list: indexes 0 and 2 still join into a 2 by 1 block.
    EXPECT_EQ(Shapes(blocks), (std::vector<Shape>{{1, 1, 1}, {0, 2, 1}}));
}

TEST(TileJoiner, KeysAndBlockPlaces) {
    // The key holds the texture name, cell size and scale, so tiles that differ in one of these
    // get different keys.
    EXPECT_EQ(TileJoiner::GroupKey("tiles.png", At(0, 0, 0, 0, 0.5)), "tiles.png_32x32_0.5");
    // A 3 by 2 block anchored at its centre: its top-left cell covers the first tile.
    const auto first = At(0, 0, 0, 0);
    TileJoiner::Block block;
    block.columns = 3;
    block.rows = 2;
    double x = 0, y = 0;
    // The first tile's centre is (26, 516), so its left edge is 10 and its top edge 532. A 96 by
    // 64 block with those edges has its centre at (58, 500).
    TileJoiner::BlockPosition(first, block, x, y);
    EXPECT_DOUBLE_EQ(x - 1.5 * kCell, first.x - 0.5 * kCell) << "left edges meet";
    EXPECT_DOUBLE_EQ(y + 1.0 * kCell, first.y + 0.5 * kCell) << "top edges meet";
    auto corner = first;
    corner.anchorX = corner.anchorY = 0;
    TileJoiner::BlockPosition(corner, block, x, y);
    EXPECT_DOUBLE_EQ(x, corner.x);
    // With the anchor at the bottom left, x stays 26, but the second row moves the bottom edge
    // down by 32, from 516 to 484.
    EXPECT_DOUBLE_EQ(y, corner.y - kCell) << "anchored at the bottom, the block reaches one row lower";
}

// A tile sprite of the 128 by 128 pixel atlas.
std::shared_ptr<Sprite> TileSprite(const platform::TexturePtr& texture, const std::string& id, int column,
                                   int row, int atlasColumn, int atlasRow) {
    auto sprite = std::make_shared<Sprite>();
    sprite->SetId(id);
    sprite->SetTexture(texture);
    sprite->SetPixelRect({atlasColumn * kCell, atlasRow * kCell, kCell, kCell});
    sprite->SetAnchor({0.5, 0.5});
    const auto t = At(column, row, atlasColumn, atlasRow);
    sprite->SetPixelPosition(t.x, t.y);
    // The mask and the local z are the same on each tile; the joined sprite is later checked for
    // both.
    sprite->SetCameraMask(2);
    sprite->SetLocalZ(3);
    return sprite;
}

TEST(TileJoiner, JoinsTheTileSpritesOfANodeAndOfItsPlainChildren) {
    auto atlas = std::make_shared<testing::FakeTexture>("tiles.png", 128, 128);
    auto other = std::make_shared<testing::FakeTexture>("rock.png", 64, 64);
    auto layer = Node::Create();
    std::vector<std::shared_ptr<Sprite>> tiles;
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column)
            tiles.push_back(
                TileSprite(atlas, "tile" + std::to_string(row * 3 + column), column, row, column, row));
    // The bottom row first: the joined sprite still takes the top-left tile's id.
    for (int i = 5; i >= 0; --i) layer->AddChild(tiles[static_cast<std::size_t>(i)]);
    auto rock = TileSprite(other, "rock", 8, 0, 0, 0);
    layer->AddChild(rock);
    // This tile and the turned one below are neighbours on the grid (columns 9 and 10) and in the
    // atlas (columns 0 and 1). They would make a 2 by 1 block if the child and the rotation did
    // not rule them out.
    auto parentTile = TileSprite(atlas, "withChild", 9, 0, 0, 0);
    parentTile->AddChild(Node::Create());
    layer->AddChild(parentTile);
    auto turned = TileSprite(atlas, "turned", 10, 0, 1, 0);
    turned->SetRotation(90);
    layer->AddChild(turned);
    auto group = Node::Create();
    group->AddChild(TileSprite(atlas, "a", 20, 0, 2, 2));
    group->AddChild(TileSprite(atlas, "b", 21, 0, 3, 2));
    layer->AddChild(group);

    testing::LogCapture log;
    EXPECT_EQ(TileJoiner::JoinTiles<Sprite>(layer), layer);
    // The pair inside the group is reported before the layer's own six, so children are joined
    // before their parent's tiles.
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{"JOINED 2 tiles into 1 tiles.", "JOINED 6 tiles into 1 tiles."}));

    // Left alone: the only tile of its texture, a sprite with children, a rotated one, the group.
    const auto& children = layer->GetChildren();
    // The six tiles are gone and one joined sprite was added after the four that stayed. The
    // assert stops the test before a missing index is read.
    ASSERT_EQ(children.size(), 5u);
    EXPECT_EQ(children[0], rock);
    EXPECT_EQ(children[1], parentTile);
    EXPECT_EQ(children[2], turned);
    EXPECT_EQ(children[3], group);
    for (const auto& tile : tiles) EXPECT_EQ(tile->GetParent(), nullptr) << tile->GetId();

    auto joined = std::dynamic_pointer_cast<Sprite>(children[4]);
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(joined->GetId(), "tile0");
    EXPECT_EQ(joined->GetTexture(), atlas);
    // Three columns by two rows of 32 pixels make 96 by 64; divided by the atlas size of 128, that
    // is 0.75 by 0.5.
    EXPECT_EQ(joined->GetPixelRect(), (Rect{0, 0, 96, 64}));
    EXPECT_EQ(joined->GetRect(), (Rect{0, 0, 0.75, 0.5}));
    EXPECT_DOUBLE_EQ(joined->GetPixelX(), tiles[1]->GetPixelX()) << "the middle column";
    // The rows' centres are 516 and 484, so the block's centre is 500.
    EXPECT_DOUBLE_EQ(joined->GetPixelY(), (tiles[0]->GetPixelY() + tiles[3]->GetPixelY()) / 2);
    EXPECT_EQ(joined->GetCameraMask(), 2u);
    EXPECT_DOUBLE_EQ(joined->GetLocalZ(), 3);

    ASSERT_EQ(group->GetChildren().size(), 1u);
    auto pair = std::dynamic_pointer_cast<Sprite>(group->GetChildren()[0]);
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->GetId(), "a");
    // The pair shows atlas columns 2 and 3 of row 2, so its rectangle starts at (64, 64) and is
    // two cells wide.
    EXPECT_EQ(pair->GetPixelRect(), (Rect{64, 64, 64, 32}));
}

TEST(TileJoiner, ANodeWithoutTilesIsLeftAsItWas) {
    testing::LogCapture log;
    auto node = Node::Create();
    auto atlas = std::make_shared<testing::FakeTexture>("tiles.png", 128, 128);
    auto lone = TileSprite(atlas, "lone", 0, 0, 0, 0);
    node->AddChild(lone);
    EXPECT_EQ(TileJoiner::JoinTiles<Sprite>(node), node);
    EXPECT_EQ(node->GetChildren(), std::vector<NodePtr>{lone});
    EXPECT_TRUE(log.Lines().empty());
    // A null node is accepted and comes back as null.
    EXPECT_EQ(TileJoiner::JoinTiles<Sprite>(std::shared_ptr<Node>()), nullptr);
}

}  // namespace
}  // namespace Vesk
