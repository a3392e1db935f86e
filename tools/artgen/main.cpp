// Draws the game's textures, skeletons and atlases from the descriptions in this folder.
//   fennok-artgen <data dir> 540|720|1080   one texture set (textures, atlas pages, atlases, marker "_")
//   fennok-artgen <data dir> skeletons      the skeleton files (shared by every set)
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "Library.h"
#include "Writer.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <data dir> 540|720|1080|skeletons\n", argv[0]);
        return 2;
    }
    try {
        namespace fs = std::filesystem;
        const fs::path dataDir = argv[1];
        const std::string mode = argv[2];
        Vesk::art::Library library;
        Vesk::art::BuildTextures(library);
        Vesk::art::BuildCharacters(library);
        Vesk::art::BuildProps(library);
        if (mode == "skeletons") {
            Vesk::art::WriteSkeletons(library, dataDir);
            std::ofstream(dataDir / "res" / ".skeletons") << library.skeletons.size() << "\n";
            return 0;
        }
        double scale = 0;
        if (mode == "1080") scale = 1.0;
        if (mode == "720") scale = 2.0 / 3.0;
        if (mode == "540") scale = 0.5;
        if (scale == 0) {
            std::fprintf(stderr, "unknown texture set %s\n", mode.c_str());
            return 2;
        }
        const fs::path setDir = dataDir / "textures" / mode;
        fs::remove(setDir / "_");
        fs::create_directories(setDir);
        const int threads = static_cast<int>(std::max(2u, std::thread::hardware_concurrency() / 3));
        Vesk::art::WriteTextures(library, setDir, scale, threads);
        Vesk::art::WriteAtlases(library, setDir, scale, threads);
        // The marker last: a set is present only once it is complete.
        std::ofstream(setDir / "_").flush();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fennok-artgen: %s\n", e.what());
        return 1;
    }
}
