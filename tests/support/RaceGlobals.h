#pragma once

#include <filesystem>
#include <string>

#include "engine/core/Value.h"

namespace Vesk::testing {

// A table from one of the game's XML data files, read as the game reads it.
TablePtr ReadGameTable(const std::string& path, bool attributesAsTexts);

// The game's own globals for races over the fresh save folder `saves`: the save data with the
// first-race lesson seen (it waits for touches and has tests of its own), GUIDS, the world
// catalogue and its first world.
void SetUpRaceGlobals(const std::filesystem::path& saves);

// Marks the medal `identifier` (a GUIDS name) as won in the save data.
void HoldMedal(const std::string& identifier);

}  // namespace Vesk::testing
