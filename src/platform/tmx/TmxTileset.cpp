/*
 * Turns the gids stored in a map into tile records and picture rectangles. SplitTmxGid strips the
 * flip bits first, because the lookups compare whole numbers and a flagged value would match no
 * range. The tileset holding the plain gid then subtracts firstGid, and that local id picks either
 * a record from the sorted tile list or a cell of the shared image.
 */
#include "platform/tmx/TmxTileset.h"

#include <algorithm>
#include <cmath>

namespace Vesk::platform {

// 0x80000005 gives gid 5 with the horizontal flip set.
TmxGid SplitTmxGid(std::uint32_t raw) {
    TmxGid out;
    if (raw & 0x80000000u) out.flags |= kTmxFlipHorizontal;
    if (raw & 0x40000000u) out.flags |= kTmxFlipVertical;
    if (raw & 0x20000000u) out.flags |= kTmxFlipDiagonal;
    if (raw & 0x10000000u) out.flags |= kTmxFlipRotatedHex;
    out.gid = raw & 0x0FFFFFFFu;
    return out;
}

const TmxTile* TmxTileset::FindTile(int id) const {
    // The search relies on tiles being sorted by id; it stops at the first id not below the wanted
    // one, hence the equality check.
    auto it = std::lower_bound(tiles.begin(), tiles.end(), id,
                               [](const TmxTile& t, int value) { return t.id < value; });
    if (it == tiles.end() || it->id != id) return nullptr;
    return &*it;
}

const TmxTile* TmxTileset::FindTileForGid(std::uint32_t gid) const {
    if (!ContainsGid(gid)) return nullptr;
    return FindTile(static_cast<int>(gid - firstGid));
}

int TmxTileset::ImageColumns() const {
    if (columns > 0) return columns;
    const double step = tileWidth + spacing;
    // The last column has no gap after it, so one spacing is added back: width 68, margin 1,
    // spacing 2 and tile width 32 give 68 / 34 = 2 columns.
    const double room = image.width - 2.0 * margin + spacing;
    if (!(step > 0) || !(room > 0)) return 0;
    return static_cast<int>(std::floor(room / step));
}

bool TmxTileset::TileImageForGid(std::uint32_t gid, TmxTileImage& out) const {
    if (!ContainsGid(gid)) return false;
    const std::uint32_t id = gid - firstGid;
    if (IsImageCollection()) {
        const TmxTile* tile = FindTile(static_cast<int>(id));
        if (!tile || tile->image.Empty()) return false;
        out.image = &tile->image;
        out.x = tile->x;
        out.y = tile->y;
        out.width = tile->width > 0 ? tile->width : tile->image.width;
        out.height = tile->height > 0 ? tile->height : tile->image.height;
        return true;
    }
    const int cols = ImageColumns();
    if (cols <= 0) return false;
    out.image = &image;
    out.x = margin + static_cast<double>(id % static_cast<std::uint32_t>(cols)) * (tileWidth + spacing);
    out.y = margin + static_cast<double>(id / static_cast<std::uint32_t>(cols)) * (tileHeight + spacing);
    out.width = tileWidth;
    out.height = tileHeight;
    return true;
}

}  // namespace Vesk::platform
