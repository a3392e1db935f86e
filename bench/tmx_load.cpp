// Figures for track loading and physics: reading a track-sized map, and stepping a track's worth
// of static shapes with four runners.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/physics/PhysicsWorld.h"
#include "platform/tmx/TmxMap.h"

namespace {

using namespace Vesk::platform;

// Measures map reading and physics stepping on synthetic data, so no game assets are needed. The
// track map is generated as text in memory, its tile layers packed with zlib and then base64, and
// parsed from that string; the tiny map goes through a temporary file so that file access is part
// of the figure. The physics benchmark builds its world directly through the physics classes and
// does not use either map. In all three, preparation happens before the timed loop.
std::string Base64(const std::vector<unsigned char>& bytes) {
    static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        // Three bytes form one 24-bit number, which is cut into four 6-bit indexes from the top
        // down. The bytes 77, 97, 110 give 19, 22, 5, 46, which is "TWFu".
        const unsigned v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        for (int s = 18; s >= 0; s -= 6) out += kAlphabet[(v >> s) & 63];
    }
    const std::size_t rest = bytes.size() - i;
    // One or two bytes can be left over, and padding fills the group to four characters: 77 alone
    // gives "TQ==", while 77, 97 gives "TWE=".
    if (rest) {
        const unsigned v = (bytes[i] << 16) | (rest > 1 ? bytes[i + 1] << 8 : 0);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += rest > 1 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// A 400 × 40 map with four base64+zlib layers, some objects, and a 64-tile tileset.
std::string TrackMap() {
    // The same sizes are written as literals in the XML text and in the tile counter of
    // BM_LoadTrackMap, so they must be changed together.
    const int w = 400, h = 40;
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.10\" orientation=\"orthogonal\" "
        "renderorder=\"right-down\" width=\"400\" height=\"40\" tilewidth=\"64\" tileheight=\"64\" "
        "infinite=\"0\">\n"
        " <tileset firstgid=\"1\" name=\"ground\" tilewidth=\"64\" tileheight=\"64\" tilecount=\"64\" "
        "columns=\"8\">\n"
        "  <image source=\"ground.png\" width=\"512\" height=\"512\"/>\n </tileset>\n";
    for (int layer = 0; layer < 4; ++layer) {
        std::vector<unsigned char> bytes;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // The cast drops the fraction, so the wave adds -5 to 5 and the surface row stays
                // between 20 and 33 over the four layers. Every column therefore has both empty
                // and filled cells.
                const int surface = 25 + static_cast<int>(6 * std::sin(x / 17.0)) + layer;
                // Zero means an empty cell in the TMX format, and the modulo plus one keeps the
                // others within the tileset's ids 1 to 64. For x 10, y 30, layer 1 the surface is
                // 29, so the cell is filled: 161 % 64 + 1 = 34.
                const unsigned gid =
                    y >= surface ? 1u + static_cast<unsigned>((x * 7 + y * 3 + layer) % 64) : 0u;
                // TMX stores each id as four bytes, lowest first, so a layer is 400 × 40 × 4 =
                // 64,000 bytes before packing.
                for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<unsigned char>(gid >> (8 * b)));
            }
        }
        // On input size is the room available, the worst case for this length; compress2
        // overwrites it with the length really used. The buffer must then be cut to it, or unused
        // bytes would be encoded too.
        uLongf size = compressBound(static_cast<uLong>(bytes.size()));
        std::vector<unsigned char> packed(size);
        compress2(packed.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), 6);
        packed.resize(size);
        text += " <layer id=\"" + std::to_string(layer + 1) + "\" name=\"ground-" + std::to_string(layer) +
                "\" width=\"400\" height=\"40\">\n  <data encoding=\"base64\" compression=\"zlib\">" +
                Base64(packed) + "</data>\n </layer>\n";
    }
    text += " <objectgroup id=\"5\" name=\"ground\">\n";
    // Each polyline is 128 px wide and starts where the previous one ends, so 200 of them span
    // 25600 px, the map's 400 tiles of 64 px. The height 1600 is the top edge of tile row 25.
    for (int i = 0; i < 200; ++i) {
        text += "  <object id=\"" + std::to_string(i + 1) + "\" x=\"" + std::to_string(i * 128) +
                "\" y=\"1600\"><polyline points=\"0,0 64,-10 128,0\"/></object>\n";
    }
    text += " </objectgroup>\n</map>\n";
    return text;
}

void BM_LoadTrackMap(benchmark::State& state) {
    // Built once, so generating and compressing the map is not part of the measured time.
    const std::string text = TrackMap();
    std::size_t tiles = 0;
    for (auto _ : state) {
        std::string error;
        auto map = TmxMap::Parse(text, ".", &error);
        if (!map) {
            state.SkipWithError(error.c_str());
            return;
        }
        tiles = map->TileLayers().size() * 400u * 40u;
        benchmark::DoNotOptimize(map);
    }
    state.counters["tiles"] = static_cast<double>(tiles);
    state.counters["mapBytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_LoadTrackMap)->Unit(benchmark::kMillisecond);

// A tiny map of objects only (a few spawn points and a finish line), read from its file: what is
// left is the reader's cost per file. Argument 1: with a root folder above the map's folder, as
// the game reads its tracks.
void BM_LoadTinyObjectsMap(benchmark::State& state) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "fennok-bench-tmx";
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "tiny-objects.tmx";
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the first load.
    std::ofstream(file, std::ios::trunc)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<map version=\"1.10\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\"4\" "
           "height=\"4\" tilewidth=\"64\" tileheight=\"64\" infinite=\"0\">\n"
           " <objectgroup id=\"1\" name=\"spawns\">\n"
           "  <object id=\"1\" name=\"start\" x=\"10\" y=\"20\"/>\n"
           "  <object id=\"2\" name=\"checkpoint\" x=\"100\" y=\"20\"><point/></object>\n"
           "  <object id=\"3\" name=\"finish\" x=\"200\" y=\"0\" width=\"8\" height=\"256\"/>\n"
           " </objectgroup>\n</map>\n";
    const std::string path = file.string();
    TmxOptions options;
    if (state.range(0) == 1) options.rootDir = dir.parent_path().string();
    std::size_t objects = 0;
    for (auto _ : state) {
        std::string error;
        auto map = TmxMap::Load(path, &error, options);
        if (!map) {
            state.SkipWithError(error.c_str());
            // Leaves the loop but not the function, so the temporary folder is still removed
            // below.
            break;
        }
        objects = map->layers.empty() ? 0 : map->layers.front().objects.size();
        benchmark::DoNotOptimize(map);
    }
    state.counters["objects"] = static_cast<double>(objects);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadTinyObjectsMap)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A track 25600 px long: 300 ground edges, 60 obstacle boxes, 40 ingredient sensors, four runners.
void BM_PhysicsStep(benchmark::State& state) {
    PhysicsWorldDef def;
    def.gravityY = -1200;
    def.pixelsPerMetre = 32;
    // The benchmark argument, 1 or 9, sets the sub-steps, so the two runs compare their cost on an
    // identical scene.
    def.subSteps = static_cast<int>(state.range(0));
    PhysicsWorld world(def);
    auto ground = world.CreateBody(PhysicsBodyDef{});
    // Ground height at x, between 70 and 130; edges, boxes and sensors all use it, so they follow
    // the same curve.
    auto surface = [](double x) { return 100 + 30 * std::sin(x / 500.0); };
    for (int i = 0; i < 300; ++i) {
        PhysicsShapeDef edge;
        edge.kind = PhysicsShapeKind::Segment;
        // Neighbouring edges share an end point, which leaves no gap; the last one ends at x =
        // 25500.
        edge.points = {{i * 85.0, surface(i * 85.0)}, {(i + 1) * 85.0, surface((i + 1) * 85.0)}};
        // Categories are single bits: 1 ground, 2 boxes, 4 runner bodies, 8 ingredient sensors, 16
        // the runners' own sensors. Masks are sums of them, so 13 is 1 + 4 + 8.
        edge.category = 1;
        edge.contactMask = 4;
        edge.collisionMask = 13;
        edge.friction = 1.2;
        ground->AddShape(edge);
    }
    for (int i = 0; i < 60; ++i) {
        PhysicsBodyDef bd;
        bd.x = 400 + i * 420.0;
        // Lifts the body by half the box's height above the ground curve.
        bd.y = surface(bd.x) + 20;
        auto obstacle = world.CreateBody(bd);
        PhysicsShapeDef box;
        box.kind = PhysicsShapeKind::Box;
        box.width = 40;
        box.height = 40;
        box.category = 2;
        box.contactMask = 4;
        box.collisionMask = 13;
        obstacle->AddShape(box);
    }
    for (int i = 0; i < 40; ++i) {
        PhysicsShapeDef item;
        item.kind = PhysicsShapeKind::Segment;
        const double x = 200 + i * 600.0;
        item.points = {{x - 10, surface(x) + 50}, {x + 10, surface(x) + 70}};
        item.category = 8;
        item.contactMask = 16;
        item.collisionMask = 3;
        item.sensor = true;
        ground->AddShape(item);
    }
    std::vector<std::shared_ptr<PhysicsWorldBody>> runners;
    for (int i = 0; i < 4; ++i) {
        PhysicsBodyDef bd;
        bd.dynamic = true;
        bd.x = 50 + i * 30.0;
        bd.y = 200;
        bd.fixedRotation = true;
        bd.mass = 120;
        auto runner = world.CreateBody(bd);
        PhysicsShapeDef body;
        body.radius = 20;
        body.density = 10;
        body.friction = 1;
        body.category = 4;
        body.contactMask = 15;
        // 3 is ground plus boxes. The runner bit 4 is not in it, so runners do not list each other
        // as something to collide with.
        body.collisionMask = 3;
        runner->AddShape(body);
        PhysicsShapeDef sensor;
        sensor.radius = 45;
        sensor.sensor = true;
        sensor.keepBodyMass = true;
        sensor.category = 16;
        // 26 is 2 + 8 + 16: boxes, ingredient sensors and other runners' sensors. With a collision
        // mask of 0 this larger shape is there for contacts alone.
        sensor.contactMask = 26;
        sensor.collisionMask = 0;
        runner->AddShape(sensor);
        runner->SetVelocity(600, 0);
        runners.push_back(runner);
    }
    std::size_t events = 0;
    world.SetContactHandlers({[&](const PhysicsContact&) { return ++events, true; },
                              [&](const PhysicsContact&) { ++events; },
                              [&](const PhysicsContact&) { ++events; }});
    // Forty steps of 1/40 s make one simulated second, kept outside the timed loop.
    for (int i = 0; i < 40; ++i) world.Step(1.0 / 40.0);  // settle onto the ground
    for (auto _ : state) {
        for (auto& r : runners) {
            // Keep the runners on the track however many iterations the measurement takes.
            if (r->GetX() > 25000 || r->GetY() < -500) r->SetTransform(50, 200, 0);
            // Friction and boxes would slow the runners, so the forward speed is renewed before
            // each step, about 15 px per step. The vertical speed is passed back unchanged so that
            // gravity and bumps keep their effect.
            r->SetVelocity(600, r->GetVelocityY());
        }
        world.Step(1.0 / 40.0);
    }
    state.counters["fixtures"] = static_cast<double>(world.GetFixtureCount());
    // kAvgIterations makes the library divide the total by the number of iterations.
    state.counters["events/step"] =
        benchmark::Counter(static_cast<double>(events), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PhysicsStep)->Arg(1)->Arg(9)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
