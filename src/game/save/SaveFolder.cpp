/*
 * Cleans the save folder in two passes: one walk gathers the regular files whose names match, then
 * each is deleted and logged. File-system errors end the walk or are logged instead of being
 * thrown.
 */
#include "game/save/SaveFolder.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/Log.h"
#include "platform/files/FileUtils.h"

namespace Vesk {

namespace {

bool IsOurTemporary(const std::string& name) {
    // Both ends of the name must match: "data.xml.bak.tmp" passes, while "data.xml.bak" itself
    // fails here and stays.
    if (!name.ends_with(".tmp")) return false;
    return name.starts_with("data.xml") || name.starts_with("savedruns");
}

}  // namespace

std::vector<std::string> SaveFolder::RemoveStaleTemporaryFiles() {
    std::vector<std::string> removed;
    const std::string folder = platform::GetWritablePath();
    if (folder.empty()) return removed;
    std::error_code ec;
    std::vector<std::filesystem::path> stale;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->is_regular_file(typeError) && IsOurTemporary(it->path().filename().string()))
            stale.push_back(it->path());
    }
    std::sort(stale.begin(), stale.end());
    for (const auto& path : stale) {
        std::error_code removeError;
        // remove answers false without an error when the file is already gone; such a file is
        // neither reported nor logged.
        if (std::filesystem::remove(path, removeError)) {
            removed.push_back(path.filename().string());
            Log("Removed the stale temporary file " + path.filename().string());
        } else if (removeError) {
            Log("Could not remove the stale temporary file " + path.filename().string() + " (" +
                removeError.message() + ")");
        }
    }
    return removed;
}

}  // namespace Vesk
