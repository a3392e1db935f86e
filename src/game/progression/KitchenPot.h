#pragma once

#include <string>

namespace Vesk {

// One pot of the kitchen: how fast it cooks, how much it holds, the price of the upgrade to the
// next pot and its animations. The three pots are fixed.
struct KitchenPot {
    std::string name;          // "small", "medium", "large"
    double cookTime = 0;       // seconds per jar
    int size = 0;              // capacity in ingredients
    double updateCost = 0;     // jam for the upgrade to the next pot
    double updateEmerald = 0;  // emeralds for the upgrade
    std::string empty, filling, boiling;
    double labelY = 0;  // the pot label's place, in parts of the background's height
    std::string next;   // the pot the upgrade leads to; "" for the large pot

    // The pot of that name; an unknown name gives the small pot.
    static const KitchenPot& Get(const std::string& name);
    static bool IsPot(const std::string& name);
    // The slowest cooking of any pot (bounds a saved batch's length).
    static constexpr double kSlowestCookTime = 360;
    // The most jars any pot holds.
    static constexpr int kMostJars = 12;
};

}  // namespace Vesk
