#include "engine/containers/TileJoiner.h"

#include <algorithm>
#include <cmath>

namespace Vesk {

namespace {

// Grid and atlas places are ratios of pixel measures; a tile that is off by more than this is not
// a neighbour.
constexpr double kEpsilon = 1e-6;

bool Same(double a, double b) {
    return std::fabs(a - b) < kEpsilon;
}

// A tile's place on its layer's grid (in displayed cells, from its bottom-left corner, y up) and
// in its texture's atlas (in cells, y down).
struct Placed {
    std::size_t index = 0;
    double gridX = 0, gridY = 0;
    double atlasX = 0, atlasY = 0;
};

Placed Place(const TileJoiner::Tile& t, std::size_t index) {
    const double w = t.cellWidth * t.scale, h = t.cellHeight * t.scale;
    Placed p;
    p.index = index;
    p.gridX = (t.x - t.anchorX * w) / w;
    p.gridY = (t.y - t.anchorY * h) / h;
    p.atlasX = t.cellX / t.cellWidth;
    p.atlasY = t.cellY / t.cellHeight;
    return p;
}

struct OpenBlock {
    TileJoiner::Block block;
    Placed first;
    bool widthFixed = false;
    bool closed = false;

    // The place a tile must have to be cell (column, row) of this block.
    bool IsCell(const Placed& t, int column, int row) const {
        return Same(t.gridX, first.gridX + column) && Same(t.gridY, first.gridY - row) &&
               Same(t.atlasX, first.atlasX + column) && Same(t.atlasY, first.atlasY + row);
    }
};

}  // namespace

std::string TileJoiner::GroupKey(const std::string& textureName, const Tile& tile) {
    return textureName + "_" + FormatNumber(tile.cellWidth) + "x" + FormatNumber(tile.cellHeight) + "_" +
           FormatNumber(tile.scale);
}

void TileJoiner::BlockPosition(const Tile& first, const Block& block, double& x, double& y) {
    const double w = first.cellWidth * first.scale, h = first.cellHeight * first.scale;
    // The block keeps the first tile's anchor; shift it so that its top-left cell covers that tile.
    x = first.x + first.anchorX * (block.columns - 1) * w;
    y = first.y - (1 - first.anchorY) * (block.rows - 1) * h;
}

std::vector<TileJoiner::Block> TileJoiner::Join(const std::vector<Tile>& tiles) {
    std::vector<Placed> placed;
    std::vector<Block> out;
    placed.reserve(tiles.size());
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        if (tiles[i].cellWidth > 0 && tiles[i].cellHeight > 0 && tiles[i].scale > 0) {
            placed.push_back(Place(tiles[i], i));
        } else {
            // Without a size it has no place on a grid; it stays a block of its own, never lost.
            Block alone;
            alone.first = i;
            alone.tiles.push_back(i);
            out.push_back(std::move(alone));
        }
    }
    // Top row first, each row from the left.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        if (!Same(a.gridY, b.gridY)) return a.gridY > b.gridY;
        return a.gridX < b.gridX - kEpsilon;
    });

    std::vector<OpenBlock> blocks;
    for (std::size_t k = 0; k < placed.size(); ++k) {
        const Placed& t = placed[k];
        OpenBlock* joined = nullptr;

        for (auto& b : blocks) {
            if (b.closed || b.widthFixed) continue;
            if (!joined && b.IsCell(t, b.block.columns, 0)) {
                ++b.block.columns;
                b.block.tiles.push_back(t.index);
                joined = &b;
            } else {
                b.widthFixed = true;
            }
        }

        if (!joined) {
            for (auto& b : blocks) {
                if (b.closed || !b.widthFixed || !b.IsCell(t, 0, b.block.rows)) continue;
                const auto columns = static_cast<std::size_t>(b.block.columns);
                if (k + columns > placed.size()) continue;
                bool complete = true;
                for (std::size_t c = 1; c < columns && complete; ++c)
                    complete = b.IsCell(placed[k + c], static_cast<int>(c), b.block.rows);
                if (!complete) continue;
                for (std::size_t c = 0; c < columns; ++c) b.block.tiles.push_back(placed[k + c].index);
                ++b.block.rows;
                k += columns - 1;
                joined = &b;
                break;
            }
        }

        for (auto& b : blocks) {
            if (&b == joined || b.closed) continue;
            const double lastRow = b.first.atlasY + b.block.rows - 1;
            if (t.atlasY - lastRow >= 2 - kEpsilon) b.closed = true;
        }

        if (!joined) {
            OpenBlock b;
            b.first = t;
            b.block.first = t.index;
            b.block.tiles.push_back(t.index);
            blocks.push_back(std::move(b));
        }
    }

    out.reserve(out.size() + blocks.size());
    for (auto& b : blocks) out.push_back(std::move(b.block));
    return out;
}

}  // namespace Vesk
