// Draws the game's textures, skeletons and atlases from the descriptions in this folder.
//   fennok-artgen <data dir> 540|720|1080   one texture set (textures, atlas pages, atlases, marker "_")
//   fennok-artgen <data dir> skeletons      the skeleton files (shared by every set)
#include <cairo/cairo.h>
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Library.h"
#include "Writer.h"

namespace {

namespace fs = std::filesystem;

// Files a run wrote, listed in `manifest`; files an earlier run wrote that this one no longer
// makes are removed, so a renamed texture does not linger in the build.
void Sweep(const fs::path& root, const fs::path& manifest, const std::vector<fs::path>& written) {
    std::set<std::string> now;
    for (const auto& f : written) now.insert(fs::relative(f, root).generic_string());
    std::ifstream old(manifest);
    for (std::string line; std::getline(old, line);)
        if (!line.empty() && !now.count(line)) fs::remove(root / line);
    std::ofstream out(manifest);
    for (const auto& f : now) out << f << "\n";
}

}  // namespace

// Hands back the font caches of the digit drawings so leak checkers see a clean exit.
struct ReleaseCaches {
    ~ReleaseCaches() {
        cairo_debug_reset_static_data();
        FcFini();
    }
};

int main(int argc, char** argv) {
    ReleaseCaches release;
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <data dir> 540|720|1080|skeletons\n", argv[0]);
        return 2;
    }
    try {
        const fs::path dataDir = argv[1];
        const std::string mode = argv[2];
        Vesk::art::Library library;
        Vesk::art::BuildTextures(library);
        Vesk::art::BuildCharacters(library);
        Vesk::art::BuildProps(library);
        Vesk::art::BuildCataloguePictures(library);
        Vesk::art::BuildTitlePictures(library);
        // The hat and the kitchen.
        Vesk::art::BuildHatArt(library);
        // The menu hub.
        Vesk::art::BuildHubPictures(library);
        // Track looks: the areas' own tiles and scenery.
        Vesk::art::BuildTrackLooks(library);
        // The hat and kitchen screens.
        Vesk::art::BuildHatKitchenScreens(library);
        // The character panel and its unlock pop-up.
        Vesk::art::BuildCharacterPanelArt(library);
        // The race's look: the medal sheet and the marks of the race's buttons.
        Vesk::art::BuildRaceLook(library);
        // The world map.
        Vesk::art::BuildMapArt(library);
        // The track selection.
        Vesk::art::BuildTrackSelectionArt(library);
        // Friend races: the invitation screens.
        Vesk::art::BuildInvitePictures(library);
        if (mode == "skeletons") {
            Vesk::art::WriteSkeletons(library, dataDir);
            std::vector<fs::path> written;
            for (const auto& s : library.skeletons) written.push_back(dataDir / s.path);
            Sweep(dataDir, dataDir / "res" / ".skeletons", written);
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
        std::vector<fs::path> written = Vesk::art::WriteTextures(library, setDir, scale, threads);
        for (auto& f : Vesk::art::WriteAtlases(library, setDir, scale, threads))
            written.push_back(std::move(f));
        // What an earlier run wrote and this one did not is stale.
        Sweep(setDir, setDir / ".generated", written);
        // The marker last: a set is present only once it is complete.
        std::ofstream(setDir / "_").flush();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fennok-artgen: %s\n", e.what());
        return 1;
    }
}
