// 100 runners updated, posed and turned into quads per frame, as a race with many animated things
// on screen does. The runner is the skeleton runtime's test fixture: 14 bones, 15 slots (13 regions
// drawn), every bone keyed in its runs. Prints microseconds per skeleton per frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/skeleton/AnimationState.h"
#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/SkeletonData.h"

namespace {

using namespace Vesk::platform;

constexpr int kSkeletons = 100;

struct Runner {
    std::unique_ptr<Skeleton> skeleton;
    std::unique_ptr<AnimationState> state;
};

std::shared_ptr<SkeletonData> LoadRunner() {
    std::string error;
    const std::string folder = FENNOK_SOURCE_DIR "/tests/platform/skeleton/fixture/";
    auto data = SkeletonData::Load(folder + "runner.json", folder + "runner.atlas", 1, &error);
    if (!data) std::fprintf(stderr, "%s\n", error.c_str());
    return data;
}

std::vector<Runner> MakeRunners(const std::shared_ptr<SkeletonData>& data) {
    std::vector<Runner> runners;
    const char* names[] = {"run", "run-linear", "hop"};
    for (int i = 0; i < kSkeletons; ++i) {
        Runner r{std::make_unique<Skeleton>(data), std::make_unique<AnimationState>(data)};
        r.state->SetDefaultMix(0.2f);
        r.state->SetAnimation(0, names[i % 3], true);
        r.state->Update(0.013f * static_cast<float>(i));
        r.skeleton->SetPosition(static_cast<float>(i * 10), 0);
        runners.push_back(std::move(r));
    }
    return runners;
}

// One frame: every runner advances, is posed, gets world transforms and quads; every 30th frame
// a third of them switch animation, so cross-fades are part of the cost.
void Frame(std::vector<Runner>& runners, std::vector<SkeletonQuad>& quads, int frame) {
    const char* names[] = {"run", "run-linear", "hop"};
    quads.clear();
    for (std::size_t i = 0; i < runners.size(); ++i) {
        Runner& r = runners[i];
        if (frame % 30 == 0 && i % 3 == static_cast<std::size_t>(frame / 30) % 3)
            r.state->SetAnimation(0, names[(static_cast<std::size_t>(frame) / 30 + i) % 3], true);
        r.state->Update(1.0f / 60.0f);
        r.state->Apply(*r.skeleton);
        r.skeleton->UpdateWorldTransform();
        r.skeleton->CollectQuads(quads, Affine2D{}, 1, Color{});
    }
}

void BM_PoseHundredSkeletons(benchmark::State& bench) {
    auto data = LoadRunner();
    if (!data) {
        bench.SkipWithError("the runner did not load");
        return;
    }
    auto runners = MakeRunners(data);
    std::vector<SkeletonQuad> quads;
    int frame = 0;
    for (auto _ : bench) {
        Frame(runners, quads, frame++);
        benchmark::DoNotOptimize(quads.data());
    }
    bench.counters["us_per_skeleton"] = benchmark::Counter(
        static_cast<double>(bench.iterations()) * kSkeletons,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::OneK::kIs1000);
    bench.counters["quads_per_frame"] = static_cast<double>(quads.size());
}
BENCHMARK(BM_PoseHundredSkeletons)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The same figure as a plain line, for scripts.
    auto data = LoadRunner();
    if (!data) return 1;
    auto runners = MakeRunners(data);
    std::vector<SkeletonQuad> quads;
    constexpr int kFrames = 600;
    const auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < kFrames; ++frame) Frame(runners, quads, frame);
    const double us =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    std::printf("skeleton_pose: %d skeletons, %d frames: %.2f microseconds per skeleton per frame\n",
                kSkeletons, kFrames, us / (kFrames * kSkeletons));
    return 0;
}
