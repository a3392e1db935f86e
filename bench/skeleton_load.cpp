// Loading the runner (skeleton JSON and its atlas, 14 bones, 3 animations) as a level start
// does for every kind of animated thing on the track. Prints nanoseconds per load.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/skeleton/SkeletonData.h"

namespace {

using namespace Vesk::platform;

const std::string kFolder = FENNOK_SOURCE_DIR "/tests/platform/skeleton/fixture/";

std::shared_ptr<SkeletonData> LoadRunner(std::string* error) {
    return SkeletonData::Load(kFolder + "runner.json", kFolder + "runner.atlas", 1, error);
}

void BM_LoadRunner(benchmark::State& bench) {
    std::string error;
    for (auto _ : bench) {
        auto data = LoadRunner(&error);
        if (!data) {
            bench.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(data.get());
    }
}
BENCHMARK(BM_LoadRunner)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The same figure as a plain line, for scripts.
    std::string error;
    if (!LoadRunner(&error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    constexpr int kLoads = 2000;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kLoads; ++i) {
        auto data = LoadRunner(&error);
        benchmark::DoNotOptimize(data.get());
    }
    const double ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    std::printf("skeleton_load: %d loads: %.0f nanoseconds per load\n", kLoads, ns / kLoads);
    return 0;
}
