/*
 * Finds and reads game data through an ordered list of folders, picks the folder for saves, and
 * replaces files without exposing half-written content. The folder list, the save folder override
 * and the write hook share one static FileState with no locking, so changing them needs to stay on
 * one thread. Reads go through FullPathForFilename, which applies the search order; writes take
 * their path as given. WriteFileAtomic asks the hook before each step, and a failure reported
 * before the rename removes the temporary file and leaves the target as it was.
 */
#include "platform/files/FileUtils.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>

#include "platform/Log.h"

namespace Vesk::platform {

namespace fs = std::filesystem;

namespace {

struct FileState {
    std::vector<std::string> searchPaths;
    std::string writableOverride;
    WriteHook writeHook;
};

FileState& State() {
    static FileState state;
    return state;
}

bool Exists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec);
}

bool IsRegularFile(const std::string& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// Asks the test hook about a step; true means the step is to fail.
bool HookFails(WriteStep step, const std::string& target) {
    const auto& hook = State().writeHook;
    return hook && hook(step, target);
}

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

bool WriteAll(std::FILE* f, std::string_view bytes) {
    // Empty input succeeds without calling fwrite; a short count means an error.
    return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
}

bool SyncFolderOf(const std::string& path) {
    fs::path folder = fs::path(path).parent_path();
    // A bare name such as "save.dat" has no parent part, so the current directory is synced.
    if (folder.empty()) folder = ".";
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    int rc = ::fsync(fd);
    // Some file systems cannot sync a folder at all; the rename is then as durable as it gets.
    bool ok = rc == 0 || errno == EINVAL;
    ::close(fd);
    return ok;
}

}  // namespace

void AddSearchPath(const std::string& dir) {
    auto& paths = State().searchPaths;
    for (const auto& p : paths)
        if (p == dir) return;
    paths.push_back(dir);
}

void ClearSearchPaths() {
    State().searchPaths.clear();
}

const std::vector<std::string>& GetSearchPaths() {
    return State().searchPaths;
}

void SetSearchPaths(std::vector<std::string> dirs) {
    State().searchPaths = std::move(dirs);
}

void AddDefaultSearchRoots() {
    std::vector<std::string> candidates;
    if (const char* env = std::getenv("FENNOK_DATA_ROOT"); env && *env) candidates.emplace_back(env);
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    if (!ec) candidates.push_back(cwd.string());
    candidates.emplace_back(FENNOK_SOURCE_DIR);
    candidates.emplace_back(FENNOK_BUILD_DIR);
    for (const auto& c : candidates) {
        // Canonical form lets AddSearchPath, which compares plain strings, drop duplicates: when
        // the program starts in the source folder, both candidates give one entry.
        std::string root = fs::weakly_canonical(fs::absolute(c, ec), ec).string();
        if (!root.empty()) AddSearchPath(root);
    }
}

std::string FullPathForFilename(const std::string& relative) {
    if (relative.empty()) return "";
    fs::path given(relative);
    if (given.is_absolute()) return Exists(given) ? relative : "";
    const auto& paths = State().searchPaths;
    // With the folders "tex/720" and "/data", "a.png" is tried as /data/tex/720/a.png, then
    // /data/a.png, then a.png in the current directory. One absolute folder is enough to stop
    // relative folders from being tried below the current directory, so this must be known before
    // the search starts.
    bool anyAbsolute = false;
    for (const auto& dir : paths) anyAbsolute = anyAbsolute || fs::path(dir).is_absolute();
    for (const auto& dir : paths) {
        fs::path d(dir);
        if (d.is_absolute()) {
            if (Exists(d / given)) return (d / given).string();
        } else if (!anyAbsolute) {
            if (Exists(d / given)) return (d / given).string();
        } else {
            // A relative folder (a texture set, say) hangs below every data root.
            for (const auto& root : paths) {
                if (!fs::path(root).is_absolute()) continue;
                fs::path candidate = fs::path(root) / d / given;
                if (Exists(candidate)) return candidate.string();
            }
        }
    }
    // Last, relative to the current directory; the search folders come first so that
    // $FENNOK_DATA_ROOT can stand in for data that the working folder also holds.
    return Exists(given) ? relative : "";
}

bool FileExists(const std::string& path) {
    std::string full = FullPathForFilename(path);
    return !full.empty() && IsRegularFile(full);
}

bool ReadFile(const std::string& path, std::string& out, std::size_t maxBytes) {
    out.clear();
    std::string full = FullPathForFilename(path);
    if (full.empty() || !IsRegularFile(full)) return false;
    FilePtr f(std::fopen(full.c_str(), "rb"));
    if (!f) return false;
    std::string data;
    char buffer[65536];
    for (;;) {
        std::size_t n = std::fread(buffer, 1, sizeof buffer, f.get());
        if (n > 0) {
            // Checked before appending, so data stays within the limit; exactly maxBytes is
            // accepted. With a limit of 100000, a file of 131072 bytes passes at 65536 and is
            // refused at the second block.
            if (data.size() + n > maxBytes) return false;
            data.append(buffer, n);
        }
        // A short block means end of file or an error; ferror below tells them apart. A file of
        // exactly 65536 bytes takes one more read, which returns 0.
        if (n < sizeof buffer) break;
    }
    if (std::ferror(f.get())) return false;
    out = std::move(data);
    return true;
}

std::string GetWritablePath() {
    const auto& fixed = State().writableOverride;
    if (!fixed.empty()) return fixed;
    char* pref = SDL_GetPrefPath("VantorGames", "Fennok");
    if (!pref) {
        Log(std::string("FileUtils: no writable folder: ") + SDL_GetError());
        return "";
    }
    std::string path(pref);
    SDL_free(pref);
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

void SetWritablePath(const std::string& dir) {
    std::string d = dir;
    // An empty string stays empty, since GetWritablePath takes that as no override.
    if (!d.empty() && d.back() != '/') d += '/';
    State().writableOverride = std::move(d);
}

const char* WriteStepName(WriteStep step) {
    switch (step) {
        case WriteStep::Open:
            return "open";
        case WriteStep::WriteFirstHalf:
            return "write first half";
        case WriteStep::WriteSecondHalf:
            return "write second half";
        case WriteStep::Flush:
            return "flush";
        case WriteStep::Sync:
            return "sync";
        case WriteStep::Close:
            return "close";
        case WriteStep::Rename:
            return "rename";
        case WriteStep::SyncFolder:
            return "sync folder";
    }
    return "?";
}

WriteHook SetWriteHook(WriteHook hook) {
    return std::exchange(State().writeHook, std::move(hook));
}

bool WriteFileAtomic(const std::string& path, std::string_view bytes) {
    if (path.empty()) return false;
    // Placed in the target's folder so that the rename stays within one file system, where it
    // replaces the target in one step. If a hook throws, this file is left behind, and the next
    // write truncates it.
    const std::string temp = path + ".tmp";
    // The line names the step and why it failed ("No space left on device", "Permission denied"),
    // so that a player's report says what to fix. A step failed by the test hook reads as an I/O error.
    auto fail = [&](const char* what, int error) {
        // The error number comes in as an argument, taken before logging and removal can change
        // errno.
        Log("FileUtils: could not write " + path + " (" + what + ": " + std::strerror(error) + ")");
        std::error_code ec;
        fs::remove(temp, ec);
        return false;
    };
    auto failed = [&](WriteStep step) { return HookFails(step, path) ? (errno = EIO, true) : false; };

    if (failed(WriteStep::Open)) return fail("open", errno);
    errno = 0;
    FilePtr f(std::fopen(temp.c_str(), "wb"));
    if (!f) return fail("open", errno);

    // 5 bytes split into 2 and 3; a single byte makes the first half empty. The split gives the
    // hook a point between two partial writes.
    std::string_view first = bytes.substr(0, bytes.size() / 2);
    std::string_view second = bytes.substr(first.size());
    if (failed(WriteStep::WriteFirstHalf) || !WriteAll(f.get(), first)) return fail("write", errno);
    if (failed(WriteStep::WriteSecondHalf) || !WriteAll(f.get(), second)) return fail("write", errno);
    if (failed(WriteStep::Flush) || std::fflush(f.get()) != 0) return fail("flush", errno);
    // fsync covers only what has reached the kernel, so the flush must come before it. Both
    // precede the rename; otherwise a crash could leave the target's name on incomplete data.
    if (failed(WriteStep::Sync) || ::fsync(::fileno(f.get())) != 0) return fail("sync", errno);
    if (failed(WriteStep::Close)) return fail("close", errno);
    // release gives up ownership first, as fclose ends the stream even when it fails and must not
    // be called twice.
    if (std::fclose(f.release()) != 0) return fail("close", errno);
    if (failed(WriteStep::Rename) || std::rename(temp.c_str(), path.c_str()) != 0)
        return fail("rename", errno);
    // The new content is in place from here on; a failed folder sync only weakens durability.
    if (failed(WriteStep::SyncFolder) || !SyncFolderOf(path)) {
        Log("FileUtils: could not sync the folder of " + path + " (" + std::strerror(errno) + ")");
        // False here does not mean the old content is still there: the rename has already
        // happened.
        return false;
    }
    return true;
}

}  // namespace Vesk::platform
