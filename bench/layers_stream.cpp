// Figures for building a track-sized map into nodes and for streaming its chunks past a moving
// camera window, the way a race updates its layers.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <string>

#include "engine/meta/Units.h"
#include "game/physics/Physics.h"
#include "game/tracks/ChunkStreamer.h"
#include "game/tracks/Layer.h"
#include "game/tracks/TiledMap.h"
#include "game/ui/SceneServices.h"
#include "platform/physics/PhysicsWorld.h"
#include "support/FakeTexture.h"

namespace {

using namespace Vesk;

// A 400 x 40 map of 64-pixel tiles: four csv tile layers under a wavy surface, a ground group of
// 200 edges and 40 ingredients.
std::string TrackMap() {
    // These two only bound the loops. The tags around them spell 400 and 40 out again as text, so
    // a change of size has to be made in both places.
    const int w = 400, h = 40;
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.8\" orientation=\"orthogonal\" "
        "width=\"400\" "
        "height=\"40\" tilewidth=\"64\" tileheight=\"64\">\n"
        " <tileset firstgid=\"1\" name=\"ground\" tilewidth=\"64\" tileheight=\"64\" tilecount=\"64\" "
        "columns=\"8\">\n"
        "  <image source=\"ground.png\" width=\"512\" height=\"512\"/>\n </tileset>\n";
    const char* names[] = {"back", "middle", "front", "decoration"};
    for (int layer = 0; layer < 4; ++layer) {
        text += std::string(" <layer name=\"") + names[layer] +
                "\" width=\"400\" height=\"40\"><data encoding=\"csv\">";
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // First filled row of this column. The sine term is cut to a whole number from -5
                // to 5, so the surface stays between rows 20 and 33 over the four layers and
                // always leaves filled rows below it.
                const int surface = 25 + static_cast<int>(6 * std::sin(x / 17.0)) + layer;
                // Gid 0 is an empty cell; the others run from 1 to 64, matching firstgid and
                // tilecount above. For x = 10, y = 30, layer 0 the surface is row 28, and (70 +
                // 90) % 64 = 32 gives gid 33.
                const unsigned gid =
                    y >= surface ? 1u + static_cast<unsigned>((x * 7 + y * 3 + layer) % 64) : 0u;
                text += std::to_string(gid);
                // Rows are joined by commas too; only the very last cell of the layer goes without
                // one.
                if (x + 1 < w || y + 1 < h) text += ',';
            }
        }
        text += "</data></layer>\n";
    }
    text += " <objectgroup name=\"ground\">\n";
    // Each edge starts where the one before ends: the last runs from 199 * 128 = 25472 to 25600,
    // which is 400 tiles of 64, so the ground has no gaps.
    for (int i = 0; i < 200; ++i)
        text += "  <object x=\"" + std::to_string(i * 128) +
                "\" y=\"1600\"><polyline points=\"0,0 128,0\"/></object>\n";
    text +=
        " </objectgroup>\n <objectgroup name=\"ingredients\"><properties><property name=\"type\" "
        "value=\"ingredient\"/></properties>\n";
    for (int i = 0; i < 40; ++i)
        text += "  <object gid=\"2\" x=\"" + std::to_string(200 + i * 600) +
                "\" y=\"1500\" width=\"64\" height=\"64\"/>\n";
    return text + " </objectgroup>\n</map>\n";
}

// The 720-line set, a physics world and fake textures; the map written once to a temporary folder.
struct Fixture {
    std::filesystem::path dir;
    // Members are destroyed after the destructor's body, so the world is still alive while it is
    // being disconnected there.
    platform::PhysicsWorld world;
    Fixture() {
        Units::Set(1280, 0.5625, 720.0 / 1080);
        // No image is read: every name resolves to a fake of the same size. 341 matches the
        // 512-pixel tileset image at 720/1080 scale (341.3).
        Services().resolveTexture = [](const std::string& name) -> platform::TexturePtr {
            return std::make_shared<testing::FakeTexture>(name, 341, 341);
        };
        Physics::ConnectWorld(&world);
        // The process id keeps two benchmark programs running at once apart. Within one program
        // the name repeats, which works because each fixture removes its folder before the next is
        // made.
        dir = std::filesystem::temp_directory_path() / ("fennok-bench-layers-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // anything loads it.
        std::ofstream(dir / "track.tmx") << TrackMap();
    }
    ~Fixture() {
        Physics::ConnectWorld(nullptr);
        ResetServices();
        std::filesystem::remove_all(dir);
    }
};

// Counts the node itself as well, so a leaf answers 1.
std::size_t CountNodes(const Node& node) {
    std::size_t n = 1;
    for (const auto& c : node.GetChildren()) n += CountNodes(*c);
    return n;
}

// The fixture is set up outside the loop. A timed round covers loading the map, counting its nodes
// and shapes, and destroying it at the end of the body.
void BM_BuildTrackMapIntoNodes(benchmark::State& state) {
    Fixture fx;
    std::size_t nodes = 0, shapes = 0;
    for (auto _ : state) {
        TiledMapParams p;
        p.tmx = (fx.dir / "track.tmx").string();
        p.textureFolder = "data/game/textures/720";
        TiledMap map(p);
        // Reset each round, so that the counters describe one map and not the sum of all rounds.
        nodes = 0;
        shapes = 0;
        for (const auto& top : map.GetLayers()) {
            nodes += CountNodes(*top);
            // A layer may have no body; it then adds nodes but no shapes.
            if (auto body = Physics::WorldBody(*top)) shapes += body->GetShapes().size();
        }
        benchmark::DoNotOptimize(nodes);
    }
    state.counters["nodes"] = static_cast<double>(nodes);
    state.counters["shapes"] = static_cast<double>(shapes);
}
BENCHMARK(BM_BuildTrackMapIntoNodes)->Unit(benchmark::kMillisecond);

// A layer of `maps` copies of the map, one chunk each, 16 units wide; the camera window (20 units)
// runs from the start to the end at 0.25 units per update; every update advances the streamer once.
void BM_StreamChunksAcrossTheTrack(benchmark::State& state) {
    Fixture fx;
    const int maps = static_cast<int>(state.range(0));
    std::string element = "<layer name=\"Gameplay\" optimize-chunks=\"true\" chunk-size=\"16\">";
    for (int i = 0; i < maps; ++i) element += "<tiledmap tmx=\"track.tmx\"/>";
    element += "</layer>";
    pugi::xml_document doc;
    doc.load_string(element.c_str());
    LayerParams p;
    // The node is only a handle into `doc`, so the document has to live at least until the layer
    // is created.
    p.xml = doc.first_child();
    p.trackFolder = fx.dir.string() + "/";
    p.textureFolder = "data/game/textures/720";
    // The layer is built once, outside the timed loop, so its cost is measured by hand and
    // reported as buildMs.
    const auto buildStart = std::chrono::steady_clock::now();
    auto layer = Layer::Create(p);
    const double buildMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - buildStart).count();

    std::size_t updates = 0, switched = 0;
    double worstMs = 0;
    for (auto _ : state) {
        // The count is a running total, so a round's share is the difference taken at its end.
        const std::size_t before = ChunkStreamer::SwitchedNodes();
        updates = 0;
        worstMs = 0;
        // 0.25 is exact in binary, so the end position is reached: 4 maps give 64 / 0.25 + 1 = 257
        // updates, 8 maps give 513.
        for (double x = 0; x <= maps * 16.0; x += 0.25) {
            const auto t0 = std::chrono::steady_clock::now();
            layer->OptimizeChunks(x - 10, x + 10);
            // Only the forward run enters the worst case. The benchmark's own time per round also
            // includes the 64 return updates below.
            worstMs = std::max(
                worstMs,
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            ++updates;
        }
        // Back to the start for the next round, letting the streamer finish.
        for (int i = 0; i < 64; ++i) layer->OptimizeChunks(-10, 10);
        // Includes the nodes switched on the way back to the start.
        switched = ChunkStreamer::SwitchedNodes() - before;
    }
    state.counters["buildMs"] = buildMs;
    state.counters["updatesPerRun"] = static_cast<double>(updates);
    state.counters["nodesSwitchedPerRun"] = static_cast<double>(switched);
    state.counters["worstUpdateMs"] = worstMs;
    state.counters["layerNodes"] = static_cast<double>(CountNodes(*layer));
}
BENCHMARK(BM_StreamChunksAcrossTheTrack)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
