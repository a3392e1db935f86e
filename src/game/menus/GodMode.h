#pragma once

#include <array>
#include <memory>
#include <string>

#include "engine/containers/Deque.h"
#include "engine/core/Value.h"
#include "game/ui/Node.h"

namespace Vesk {

// The hidden cheat mode of the title screen: four invisible buttons near its bottom-left corner;
// when the last eight released among them form the fixed sequence, the mode switches (on, or off
// again) and grants currencies. While it is on every track counts as unlocked. It is never saved.
class GodMode {
public:
    static constexpr std::array<const char*, 8> kSequence = {"up",   "up",    "down", "down",
                                                             "left", "right", "left", "right"};
    static constexpr std::size_t kHistory = kSequence.size();

    // Builds the group of the four buttons under `parent` (depth 10 at 0.1, 0.1) with a press
    // history of its own, and returns the group.
    static NodePtr CreateButtons(const NodePtr& parent);
    // Switches the mode and grants 10 jam (counted as bought), 1 emerald and 1000 ingredients,
    // then writes the save data.
    static void Toggle();
    static bool IsOn();
    // A new run starts with it off (tests run several games in one process).
    static void Reset();

    // One release on the button `id` with the history `history`: true when it switched the mode.
    static bool Release(Deque<std::string>& history, const std::string& id);
};

}  // namespace Vesk
