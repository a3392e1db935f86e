/*
 * Holds the fixed table of pots and looks them up by name; Get falls back to the first row, so
 * IsPot is what tells an unknown name from "small".
 */
#include "game/progression/KitchenPot.h"

namespace Vesk {

namespace {

// KitchenPot.h repeats two limits of this table: 360 as the slowest cookTime, and 12 jars from the
// largest size, 1200 at 100 per jar. Changed rows must keep them true.
const KitchenPot kPots[] = {
    {"small", 360, 500, 80, 4, "emptySmall", "fillingSmall", "boilingSmall", 0.6, "medium"},
    {"medium", 225, 800, 80, 4, "emptyMedium", "fillingMedium", "boilingMedium", 0.62, "large"},
    {"large", 150, 1200, 0, 0, "emptyLarge", "fillingLarge", "boilingLarge", 0.7, ""},
};

}  // namespace

const KitchenPot& KitchenPot::Get(const std::string& name) {
    for (const auto& p : kPots)
        if (p.name == name) return p;
    return kPots[0];
}

bool KitchenPot::IsPot(const std::string& name) {
    for (const auto& p : kPots)
        if (p.name == name) return true;
    return false;
}

}  // namespace Vesk
