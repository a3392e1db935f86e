/*
 * Lets tests read and write raw bytes, and points the global writable path and search path at
 * folders below one TempDir for as long as a SaveFolder lives.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/files/FileUtils.h"
#include "support/TestSupport.h"

namespace Vesk::testing {

inline void PutFile(const std::filesystem::path& p, const std::string& bytes) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

inline std::string GetFile(const std::filesystem::path& p) {
    // A file that cannot be opened gives an empty string, the same as an empty file.
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A save folder and a data root of its own for every test.
class SaveFolder {
public:
    SaveFolder() {
        std::filesystem::create_directories(Saves());
        std::filesystem::create_directories(Root());
        platform::SetWritablePath(Saves().string());
        platform::ClearSearchPaths();
        platform::AddSearchPath(Root().string());
    }
    // The body runs before dir_ is destroyed; clearing the hook matters when a test returns early,
    // as hooks may capture its locals.
    ~SaveFolder() {
        platform::SetWritablePath("");
        platform::ClearSearchPaths();
        platform::SetWriteHook({});
    }
    std::filesystem::path Saves() const { return dir_.Path() / "saves"; }
    std::filesystem::path Root() const { return dir_.Path() / "root"; }

private:
    TempDir dir_;
};

}  // namespace Vesk::testing
