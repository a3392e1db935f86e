// What the fuzz targets share: splitting one input into several files, a scratch save folder per
// process, and a check that stops the run (so the fuzzer keeps the input) when an invariant breaks.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/Log.h"

namespace Vesk::fuzz {

// Parts of an input are separated by this line; corpus files made by hand use it too.
inline constexpr std::string_view kSeparator = "\n%%%%\n";

// The input cut into at most `count` parts; missing parts are absent (std::nullopt would be
// heavier than a flag: `present[i]` says whether part i was there).
struct Parts {
    std::vector<std::string_view> text;
    std::vector<bool> present;
};

inline Parts Split(std::string_view data, std::size_t count) {
    Parts parts;
    for (std::size_t i = 0; i < count; ++i) {
        if (data.data() == nullptr) {
            parts.text.emplace_back();
            parts.present.push_back(false);
            continue;
        }
        std::size_t at = i + 1 < count ? data.find(kSeparator) : std::string_view::npos;
        parts.text.push_back(data.substr(0, at));
        parts.present.push_back(true);
        data = at == std::string_view::npos ? std::string_view() : data.substr(at + kSeparator.size());
    }
    return parts;
}

inline void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

// Log lines would cost more than the reading itself; FENNOK_FUZZ_LOG=1 shows them.
inline void QuietLog() {
    if (std::getenv("FENNOK_FUZZ_LOG"))
        SetLogSink({});
    else
        SetLogSink([](std::string_view) {});
}

// An empty folder of this process, removed when the process ends.
inline const std::filesystem::path& ScratchFolder() {
    static const std::filesystem::path folder = [] {
        // Memory, where there is such a folder: every save is synced to disk, and a disk makes
        // that the whole cost of a run.
        std::error_code ec;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        std::string pattern = (base / "fennok-fuzz-XXXXXX").string();
        char* made = ::mkdtemp(pattern.data());
        Check(made != nullptr, "mkdtemp");
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(ScratchFolder(), ec);
        });
        return std::filesystem::path(pattern);
    }();
    return folder;
}

inline void EmptyFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        std::filesystem::remove_all(e.path(), ec);
}

inline void PutFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace Vesk::fuzz
