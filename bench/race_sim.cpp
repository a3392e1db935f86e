// A headless four-runner race on Beach/Track1: the player's physics body (touching at a steady
// rhythm, put back on the track after each fall) and three opponents replaying runs. Reports race
// seconds simulated per wall second and the peak memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/core/Frame.h"
#include "engine/meta/Units.h"
#include "engine/state/Manager.h"
#include "game/Globals.h"
#include "game/physics/Physics.h"
#include "game/states/PlayState.h"
#include "game/tracks/Track.h"
#include "platform/Log.h"
#include "platform/files/FileUtils.h"
#include "platform/physics/PhysicsWorld.h"

namespace {

using namespace Vesk;

// Simulates whole races frame by frame at a fixed 25 ms step, as fast as the machine allows.
// Straight makes a constant-speed replay for each opponent; OneRace joins them with the player in
// a PlayState and drives it through the Manager until everyone has finished. The benchmark gives
// each race a new world and track, with the world connected before the track is created, and keeps
// that work out of the timing. The simulated seconds add up into a rate.
states::PlayState::RunForBot Straight(double startX, double finishX, double ms, int score) {
    auto frames = std::make_shared<RunFrames>();
    // Samples lie 133.3 ms apart. The extra millisecond keeps a last sample that rounding has
    // pushed just past `ms`; 46000 is 345 steps, while 55000 is 412.5, so that run ends at about
    // 54933.
    for (double t = 0; t <= ms + 1; t += 400.0 / 3) {
        RunFrame f;
        f.t = t;
        // Aims two units beyond the finish, so that the replay crosses the line and does not stop
        // on it.
        f.x = startX + (finishX + 2 - startX) * (t / ms);
        f.y = 20;
        frames->push_back(f);
    }
    return {frames, ms, score};
}

// One whole race from construction to the last finisher; answers the race time simulated (s).
double OneRace(const std::shared_ptr<Track>& track, const std::shared_ptr<platform::PhysicsWorld>& world,
               unsigned seed) {
    // Declared first so that it outlives the race, which is given a plain pointer to it.
    Manager manager;
    states::PlayState::Def def;
    def.players = {{"Player", "fox", false}};
    def.track = track;
    def.world = world;
    const double s = track->GetStartLine().x, f = track->GetFinishLine().x;
    def.runs = {Straight(s, f, 46000, 10), Straight(s, f, 50000, 8), Straight(s, f, 55000, 5)};
    def.botCharacters = {"owl", "cat", "bee"};
    def.manager = &manager;
    def.seed = seed;
    def.gateMs = 0;
    auto race = std::make_shared<states::PlayState>(def);
    manager.LoadGameState("PlayState", race);
    manager.PushGameState("PlayState");
    SetDelta(25);
    int frames = 0;
    // At 40 frames a second this caps a race at 600 simulated seconds, so one that never finishes
    // still ends.
    for (; frames < 40 * 600; ++frames) {
        // Every 24 frames is one touch per 0.6 s of race time.
        if (race->GetPhase() == "race" && frames % 24 == 0) race->Touch();
        manager.Update();
        manager.CollectDeleted();
        if (race->GetPhase() == "postRace" && race->GetFinish().AllFinished()) break;
    }
    // 2,000 frames give 50 s. Frames before the "race" phase count as well.
    return frames * 0.025;
}

// On Linux ru_maxrss is in kilobytes and is the high-water mark of the whole process: it never
// falls between races.
long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void BM_FourRunnerRace(benchmark::State& state) {
    platform::AddDefaultSearchRoots();
    Units::Set(1920, 0.5625, 1);
    G().global = Table::Make();
    // Drops the log lines, so that printing them does not weigh on the timing.
    SetLogSink([](std::string_view) {});
    TrackParams params;
    params.areaUid = "Beach";
    params.trackUid = "Track1";
    double raceSeconds = 0;
    unsigned seed = 1;
    for (auto _ : state) {
        state.PauseTiming();
        // Each race builds its own world and track, as the game does.
        auto world = std::make_shared<platform::PhysicsWorld>(Physics::RaceWorldDef());
        Physics::ConnectWorld(world.get());
        auto track = Track::Create(params);
        state.ResumeTiming();
        // Each race in a call gets its own seed, counting up from 1, so the sequence is the same
        // on every call.
        raceSeconds += OneRace(track, world, seed++);
        state.PauseTiming();
        track.reset();
        world.reset();
        state.ResumeTiming();
    }
    SetLogSink(nullptr);
    // kIsRate divides by the measured time: 550 race seconds in 1.1 s show as 500.
    state.counters["raceSecondsPerWallSecond"] = benchmark::Counter(raceSeconds, benchmark::Counter::kIsRate);
    state.counters["peakMemoryKiB"] = static_cast<double>(PeakKilobytes());
}
BENCHMARK(BM_FourRunnerRace)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf(
        "peak memory: %ld KiB (target: at least 500 race seconds per wall second, see "
        "raceSecondsPerWallSecond)\n",
        PeakKilobytes());
    return 0;
}
