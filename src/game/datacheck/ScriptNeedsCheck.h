#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace Vesk {
class TrackDescription;
}

namespace Vesk::datacheck {

// What a track's built-in script looks up, checked against the track's data: the layers of its
// description, the top nodes of its gameplay maps (tile layers and object groups by name, not
// swallowed by a tile layer whose name begins theirs) and the identifiers it reads. Each problem
// names the script's module and the missing name; a track without a script has none.
std::vector<std::string> CheckTrackScript(const TrackDescription& description,
                                          const std::filesystem::path& folder, const std::string& area,
                                          const std::string& track, const std::set<std::string>& identifiers);

}  // namespace Vesk::datacheck
