// Prints what the map reader makes of a TMX file, for checking maps by hand and in scripts.
#include <cstdio>
#include <string>

#include "platform/tmx/TmxMap.h"

namespace {

void PrintLayers(const std::vector<const Vesk::platform::TmxLayer*>& tileLayers,
                 const std::vector<const Vesk::platform::TmxLayer*>& objectGroups) {
    for (const auto* layer : tileLayers) {
        std::printf("layer \"%s\" %dx%d encoding=%s compression=%s tiles=%zu gidsum=%llu\n",
                    layer->name.c_str(), layer->width, layer->height, layer->encoding.c_str(),
                    layer->compression.empty() ? "none" : layer->compression.c_str(), layer->CountTiles(),
                    static_cast<unsigned long long>(layer->SumGids()));
    }
    for (const auto* group : objectGroups) {
        std::printf("objectgroup \"%s\" objects=%zu\n", group->name.c_str(), group->objects.size());
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fennok-tmxdump MAP.tmx\n");
        return 2;
    }
    std::string error;
    auto map = Vesk::platform::TmxMap::Load(argv[1], &error);
    if (!map) {
        std::printf("%s\n", error.c_str());
        return 1;
    }
    std::printf("map %dx%d tiles %gx%g\n", map->width, map->height, map->tileWidth, map->tileHeight);
    PrintLayers(map->TileLayers(), map->ObjectGroups());
    return 0;
}
