// libFuzzer target over the map reader; not part of the normal build. Build it by hand, e.g.
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -Isrc tests/fuzz/tmx_fuzz.cpp \
//       src/platform/tmx/*.cpp $(pkg-config --cflags --libs pugixml libzstd zlib) -o build/tmx_fuzz
//   mkdir -p build/tmx_corpus && cp tests/platform/tmx/maps/small-*.tmx build/tmx_corpus/
//   build/tmx_fuzz build/tmx_corpus
// (a copy, since libFuzzer adds the inputs it finds to the corpus folder).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/tmx/TmxMap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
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
