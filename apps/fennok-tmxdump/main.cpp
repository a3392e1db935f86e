// fennok-tmxdump [--root DIR] MAP.tmx
// Prints what the map reader makes of a TMX file, for checking maps by hand and in scripts. The
// files a map names must stay inside DIR (default: the map's own folder).
#include <cstdio>
#include <string>

#include "platform/tmx/TmxMap.h"

namespace {

// Loads one map with TmxMap::Load and prints its size, then a line for each tile layer and each
// object group. Tile layers come first even where the file mixes the two kinds. A load error is
// printed to stdout with status 1; wrong usage returns 2.
void PrintLayers(const std::vector<const Vesk::platform::TmxLayer*>& tileLayers,
                 const std::vector<const Vesk::platform::TmxLayer*>& objectGroups) {
    for (const auto* layer : tileLayers) {
        // An empty compression is written as "none", so the field always has a value for a script
        // to read.
        std::printf("layer \"%s\" %dx%d encoding=%s compression=%s tiles=%zu gidsum=%llu\n",
                    layer->name.c_str(), layer->width, layer->height, layer->encoding.c_str(),
                    layer->compression.empty() ? "none" : layer->compression.c_str(), layer->CountTiles(),
                    static_cast<unsigned long long>(layer->SumGids()));
    }
    for (const auto* group : objectGroups) {
        std::printf("objectgroup \"%s\" objects=%zu\n", group->name.c_str(), group->objects.size());
    }
}

// Shared by --help, which writes it to stdout and returns 0, and by Usage, which writes it to
// stderr and returns 2.
constexpr const char* kUsage = "usage: fennok-tmxdump [--root DIR] MAP.tmx\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Vesk::platform::TmxOptions options;
    std::string mapPath;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--root" && i + 1 < argc) {
            options.rootDir = argv[++i];
        } else if (arg.rfind("-", 0) == 0 || !mapPath.empty()) {
            // Also reached by --root without a folder and by a second map. A map whose name starts
            // with a dash has to be given as ./-name.
            return Usage();
        } else {
            mapPath = arg;
        }
    }
    if (mapPath.empty()) return Usage();
    std::string error;
    auto map = Vesk::platform::TmxMap::Load(mapPath, &error, options);
    if (!map) {
        std::printf("%s\n", error.c_str());
        return 1;
    }
    std::printf("map %dx%d tiles %gx%g\n", map->width, map->height, map->tileWidth, map->tileHeight);
    PrintLayers(map->TileLayers(), map->ObjectGroups());
    return 0;
}
