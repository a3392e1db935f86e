// Figures for building a whole track: Beach/Track1 from its description and maps, headless with
// the null renderer (textures are read for their sizes only), without and with a physics world.
// Target: under 300 ms a build (the median of the repetitions).
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "engine/meta/Units.h"
#include "game/Globals.h"
#include "game/physics/Physics.h"
#include "game/race/RaceCamera.h"
#include "game/tracks/Track.h"
#include "game/ui/SceneServices.h"
#include "platform/Log.h"
#include "platform/files/FileUtils.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/NullRenderer.h"

namespace {

using namespace Vesk;

struct Headless {
    platform::NullRenderer renderer{1920, 1080};
    std::map<std::string, platform::TexturePtr> textures;

    Headless() {
        platform::AddDefaultSearchRoots();
        Units::Set(1920, 0.5625, 1);
        G().global = Table::Make();
        // The build logs a line per recording still to be made; figures only here.
        SetLogSink([](std::string_view) {});
        Services().resolveTexture = [this](const std::string& name) -> platform::TexturePtr {
            auto it = textures.find(name);
            if (it != textures.end()) return it->second;
            const std::string full = platform::FullPathForFilename(name);
            return textures[name] = full.empty() ? nullptr : renderer.LoadTexture(full);
        };
    }
};

Headless& Env() {
    static Headless env;
    return env;
}

TrackParams Track1() {
    TrackParams p;
    p.areaUid = "Beach";
    p.trackUid = "Track1";
    p.textureFolder = "data/game/textures/1080";
    return p;
}

void BM_BuildBeachTrack1(benchmark::State& state) {
    Env();
    std::size_t nodes = 0;
    for (auto _ : state) {
        auto track = Track::Create(Track1());
        benchmark::DoNotOptimize(track.get());
        nodes = track->GetChildren().size();
    }
    state.counters["children"] = static_cast<double>(nodes);
}
BENCHMARK(BM_BuildBeachTrack1)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

void BM_BuildBeachTrack1WithPhysics(benchmark::State& state) {
    Env();
    for (auto _ : state) {
        platform::PhysicsWorld world(Physics::RaceWorldDef());
        Physics::ConnectWorld(&world);
        auto track = Track::Create(Track1());
        benchmark::DoNotOptimize(track.get());
        state.PauseTiming();
        track.reset();
        Physics::ConnectWorld(nullptr);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildBeachTrack1WithPhysics)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

// One track update: layers follow the camera, chunks stream.
void BM_UpdateBeachTrack1(benchmark::State& state) {
    Env();
    auto track = Track::Create(Track1());
    double x = 22;
    for (auto _ : state) {
        track->GetRaceCamera()->SetX(x);
        track->Update();
        x = x > 260 ? 22 : x + 0.125;
    }
}
BENCHMARK(BM_UpdateBeachTrack1)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
