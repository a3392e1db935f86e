// The map reader: every map is refused with a message or has layers whose tile counts match their size.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "platform/tmx/TmxMap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Vesk::fuzz::QuietLog();
    Vesk::platform::TmxOptions options;
    options.limits.maxLayerTiles = 1 << 16;  // keeps each run small; the checks are the same
    std::string error;
    // A folder that does not exist, so that named tilesets are refused rather than read.
    auto map = Vesk::platform::TmxMap::Parse(std::string_view(reinterpret_cast<const char*>(data), size),
                                             "/nonexistent-fuzz-dir", &error, options);
    if (map) {
        for (const auto* layer : map->TileLayers()) {
            if (layer->gids.size() !=
                static_cast<std::size_t>(layer->width) * static_cast<std::size_t>(layer->height)) {
                __builtin_trap();
            }
        }
    } else if (error.empty()) {
        __builtin_trap();
    }
    return 0;
}
