/*
 * Answers questions about a layer's tile grid: the gid or flags of a cell, with 0 outside the grid
 * or past the stored data, and totals over all gids.
 */
#include "platform/tmx/TmxLayer.h"

namespace Vesk::platform {

std::uint32_t TmxLayer::GidAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    // Cells are stored row by row: with width 10, x 3, y 2 is index 23.
    std::size_t i =
        static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
    return i < gids.size() ? gids[i] : 0;
}

std::uint8_t TmxLayer::FlagsAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    std::size_t i =
        static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
    return i < flags.size() ? flags[i] : 0;
}

std::size_t TmxLayer::CountTiles() const {
    std::size_t n = 0;
    for (std::uint32_t g : gids) n += g != 0 ? 1 : 0;
    return n;
}

std::uint64_t TmxLayer::SumGids() const {
    std::uint64_t sum = 0;
    for (std::uint32_t g : gids) sum += g;
    return sum;
}

}  // namespace Vesk::platform
