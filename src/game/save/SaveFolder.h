#pragma once

#include <string>
#include <vector>

namespace Vesk {

// Housekeeping of the save folder at start-up.
class SaveFolder {
public:
    // Removes the temporary files our atomic writes leave when the game is killed mid-write
    // ("data.xml*.tmp", "savedruns*.tmp"); other files are never touched. Answers their names.
    static std::vector<std::string> RemoveStaleTemporaryFiles();
};

}  // namespace Vesk
