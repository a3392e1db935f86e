#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Vesk::platform {

// Read-only game data is found through an ordered list of search folders. A relative folder (a
// texture set such as "data/game/textures/720") is tried below every absolute one (the data
// roots), or below the current directory when there is no absolute one.
void AddSearchPath(const std::string& dir);
void ClearSearchPaths();
const std::vector<std::string>& GetSearchPaths();
// Replaces the whole lookup order (the localizer puts its language folders first).
void SetSearchPaths(std::vector<std::string> dirs);

// Adds the data roots in this order: $FENNOK_DATA_ROOT (when set), the current directory, the
// source folder and the build folder (where generated data lands in data/game).
void AddDefaultSearchRoots();

// The full path of a data file: an absolute path is used as it is; a relative one is looked up in
// the search folders in order, then as given (relative to the current directory). "" when the
// file is found nowhere.
std::string FullPathForFilename(const std::string& relative);

// True when FullPathForFilename finds a regular file.
bool FileExists(const std::string& path);

// Files larger than this are refused by ReadFile unless the caller gives its own limit.
inline constexpr std::size_t kDefaultMaxReadBytes = 64u * 1024u * 1024u;

// Reads the whole file (search folders applied) into `out`; false when missing, unreadable or
// larger than `maxBytes` (then `out` is left empty).
bool ReadFile(const std::string& path, std::string& out, std::size_t maxBytes = kDefaultMaxReadBytes);

// The folder for saves, ending with '/': SDL's preference folder for the game (below
// $XDG_DATA_HOME on Linux), or the folder set by SetWritablePath. "" when there is none.
std::string GetWritablePath();
// Makes GetWritablePath answer `dir` (a '/' is added when missing); "" goes back to SDL's folder.
void SetWritablePath(const std::string& dir);

// The steps of an atomic write, in order; a test hook is asked before each one.
enum class WriteStep {
    Open,             // create the temporary file beside the target
    WriteFirstHalf,   // write the first half of the bytes
    WriteSecondHalf,  // write the rest
    Flush,            // flush the stdio buffer
    Sync,             // fsync the temporary file
    Close,            // close it
    Rename,           // rename it over the target
    SyncFolder,       // fsync the folder so the rename itself is durable
};
inline constexpr int kWriteStepCount = 8;
const char* WriteStepName(WriteStep step);

// A hook that returns true makes the step fail as an I/O error would (the write cleans up and
// reports false). A hook that throws stops the write on the spot, the way a killed process would.
using WriteHook = std::function<bool(WriteStep step, const std::string& target)>;
// Installs the hook (an empty one removes it); returns the previous hook.
WriteHook SetWriteHook(WriteHook hook);

// Writes `bytes` to `path` so that at every moment the file holds either its old content or the
// whole new content: temporary file in the same folder, flush, fsync, rename, fsync the folder.
bool WriteFileAtomic(const std::string& path, std::string_view bytes);

}  // namespace Vesk::platform
