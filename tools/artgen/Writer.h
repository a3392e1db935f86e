#pragma once

#include <filesystem>
#include <vector>

#include "Library.h"

namespace Vesk::art {

// Renders every texture of the library at `scale` into `setDir` (a texture set folder).
// Both return the files they wrote.
std::vector<std::filesystem::path> WriteTextures(const Library& library, const std::filesystem::path& setDir,
                                                 double scale, int threads);
// Packs, renders and describes every atlas at `scale` into `setDir`.
std::vector<std::filesystem::path> WriteAtlases(const Library& library, const std::filesystem::path& setDir,
                                                double scale, int threads);
// Writes the skeleton JSON files below `dataDir` (the generated data/game folder).
void WriteSkeletons(const Library& library, const std::filesystem::path& dataDir);

}  // namespace Vesk::art
