#pragma once

#include <optional>
#include <string>

#include "engine/core/Value.h"

namespace Vesk {

// The price of a locked world and its purchase, apart from the screen that shows them.
class WorldUnlock {
public:
    static constexpr double kCountMs = 400;
    // "guid_<guid>" of an identifier name; empty when GUIDS lacks the name.
    static std::string GuidKey(const TablePtr& guids, const std::string& name);
    // Whether a world still has to be bought. A world whose purchase key is missing from GUIDS
    // counts as free, with a logged line: it could never be bought otherwise.
    static bool IsLocked(const TablePtr& world, const TablePtr& data, const TablePtr& guids);
    static int Price(const TablePtr& world);
    static int EmeraldPrice(const TablePtr& world);

    struct Purchase {
        int oldJam = 0, oldEmerald = 0, newJam = 0, newEmerald = 0;
    };
    // Takes both prices, marks the world bought and selected, all in one step, so that the save
    // written right after holds either all of it or none. Nothing when the world is free or
    // bought, or the player lacks jam or emeralds.
    static std::optional<Purchase> Buy(const TablePtr& world, const TablePtr& data, const TablePtr& guids);
    // The counter shown `elapsedMs` into the count-down from `old` by `price`: never past the end.
    static int CountedValue(int old, int price, double elapsedMs);
};

}  // namespace Vesk
