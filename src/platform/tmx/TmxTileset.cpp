#include "platform/tmx/TmxTileset.h"

#include <algorithm>

namespace Vesk::platform {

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
    auto it = std::lower_bound(tiles.begin(), tiles.end(), id,
                               [](const TmxTile& t, int value) { return t.id < value; });
    if (it == tiles.end() || it->id != id) return nullptr;
    return &*it;
}

const TmxTile* TmxTileset::FindTileForGid(std::uint32_t gid) const {
    if (!ContainsGid(gid)) return nullptr;
    return FindTile(static_cast<int>(gid - firstGid));
}

}  // namespace Vesk::platform
