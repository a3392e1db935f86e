// fennok-race AREA/TRACK [--autopilot SKILL] [--runs N] [--record DIR] [--seed S] [--physics | --course]
//             [--trace] [--delta MS] [--every N]
// fennok-race --scripts   lists the track scripts built into the game, one module name a line
// Runs whole races headless at full speed: the autopilot touches as a player would, and every
// race's result is printed. Runs of earlier races in the same call become the later opponents.
// --physics races the player's physics body (the default), --course the simple course runner;
// --trace prints the player's state every 8 frames of the race. --delta sets the frame time (25 ms
// unless given) and --every keeps one recorded frame in N, so that a shipped recording stays small:
// the replay interpolates by time, so a coarser grid replays alike.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <string>

#include "engine/core/Frame.h"
#include "engine/meta/Units.h"
#include "engine/state/Manager.h"
#include "game/Globals.h"
#include "game/physics/Physics.h"
#include "game/race/Autopilot.h"
#include "game/race/FinishHandling.h"
#include "game/race/PhysicsRunner.h"
#include "game/runs/RunFile.h"
#include "game/runs/SavedRun.h"
#include "game/states/PlayState.h"
#include "game/tracks/Track.h"
#include "game/tracks/TrackScripts.h"
#include "platform/Log.h"
#include "platform/files/FileUtils.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PhysicsWorldBody.h"

namespace {

using namespace Vesk;

int Usage() {
    std::cerr << "usage: fennok-race AREA/TRACK [--autopilot SKILL] [--runs N] [--record DIR] [--seed S] "
                 "[--physics | --course] [--trace] [--delta MS] [--every N]\n"
                 "       fennok-race --scripts\n";
    return 2;
}

// One line about the player's runner (the --trace flag).
void Trace(states::PlayState& race) {
    const Vesk::RaceRunner& runner = *race.GetPlayer();
    std::printf("t %6.0f x %6.2f y %6.2f score %d", race.GetRaceTime(), runner.GetX(), runner.GetY(),
                runner.GetScore());
    if (const auto* body = dynamic_cast<const Vesk::PhysicsRunner*>(&runner)) {
        const auto& b = body->GetPlayer()->GetBody();
        std::printf(" v %7.1f %7.1f ground %d/%d jumps %d hurt %d fallouts %d", b ? b->GetVelocityX() : 0,
                    b ? b->GetVelocityY() : 0, body->GetPlayer()->IsOnGround(), race.Contacts().OnGround(),
                    body->GetJumping(), body->IsHurt(), body->GetFallOuts());
        if (b) std::printf(" w %.2f", b->GetAngularVelocity());
    }
    std::printf("\n");
}

struct Options {
    std::string area, track;
    double skill = -1;  // none: the runner only runs
    int runs = 1;
    std::string record;
    unsigned seed = 1;
    bool physics = states::PlayState::Def{}.physicsPlayer;
    bool trace = false;
    double delta = 25;
    int every = 1;
};

// Every n-th frame from the first; the race clock's grid is kept, so the first frame stays at t 0.
RunFrames Thinned(const RunFrames& frames, int every) {
    if (every <= 1) return frames;
    RunFrames out;
    for (std::size_t i = 0; i < frames.size(); i += static_cast<std::size_t>(every)) out.push_back(frames[i]);
    return out;
}

bool Number(const char* text, double& out) {
    char* end = nullptr;
    out = std::strtod(text, &end);
    return end && *end == '\0' && end != text;
}

int Run(const Options& o) {
    platform::AddDefaultSearchRoots();
    Units::Set(1920, 0.5625, 1);
    G().global = Table::Make();
    std::vector<states::PlayState::RunForBot> runs;
    const std::string trackKey = o.area + "_" + o.track;
    int failures = 0;
    for (int n = 1; n <= o.runs; ++n) {
        // The track's bodies are made in the world connected while it is built.
        std::shared_ptr<platform::PhysicsWorld> world;
        if (o.physics) {
            world = std::make_shared<platform::PhysicsWorld>(Physics::RaceWorldDef());
            Physics::ConnectWorld(world.get());
        }
        TrackParams params;
        params.areaUid = o.area;
        params.trackUid = o.track;
        std::shared_ptr<Track> track = Track::Create(params);
        Manager manager;
        states::PlayState::Def def;
        def.players = {{"Player", "fox", false}};
        def.track = track;
        def.world = world;
        def.physicsPlayer = o.physics;
        def.runs = runs;
        def.botCharacters = {"owl", "cat", "bee", "frog"};
        def.manager = &manager;
        def.seed = o.seed + static_cast<unsigned>(n);
        auto race = std::make_shared<states::PlayState>(def);
        manager.LoadGameState("PlayState", race);
        manager.PushGameState("PlayState");
        Vesk::Autopilot pilot(o.skill < 0 ? 1 : o.skill, o.seed * 7919u + static_cast<unsigned>(n));
        // Ten minutes of race clock, whatever the frame time.
        const long long maxFrames = static_cast<long long>(600000 / o.delta);
        long long frame = 0;
        SetDelta(o.delta);
        for (; frame < maxFrames; ++frame) {
            if (o.skill >= 0) pilot.Frame(*race);
            if (o.trace && race->GetPhase() == "race" && frame % 8 == 0) Trace(*race);
            manager.Update();
            manager.CollectDeleted();
            if (race->GetPhase() == "postRace" && race->GetFinish().AllFinished()) break;
        }
        auto* player = race->GetPlayer().get();
        if (!player->HasFinished()) {
            std::printf("race %d: did not finish (x %.1f of %.1f after %lld frames)\n", n, player->GetX(),
                        race->GetFinishX(), frame);
            ++failures;
            continue;
        }
        const double time = player->GetFinishTime();
        const int place = race->GetFinish().PlaceOf(player);
        std::printf("race %d: time %s (%.0f ms), ingredients %d, place %d of %d\n", n,
                    SavedRun::TimeText(time / 1000).c_str(), time, player->GetFinishScore(), place,
                    static_cast<int>(race->GetFinish().Cards().size()));
        std::shared_ptr<RunFrames> frames;
        if (auto* runner = dynamic_cast<Vesk::TrackRunner*>(player))
            frames = std::make_shared<RunFrames>(runner->GetRecordedFrames());
        if (auto* runner = dynamic_cast<Vesk::PhysicsRunner*>(player)) {
            frames = std::make_shared<RunFrames>(runner->GetRecordedFrames());
            std::printf("race %d: picked up %d, hits %d, boosts %d, fall-outs %d\n", n, runner->GetPickedUp(),
                        runner->GetHits(), runner->GetBoosts(), runner->GetFallOuts());
        }
        if (frames && o.every > 1) frames = std::make_shared<RunFrames>(Thinned(*frames, o.every));
        if (frames) {
            runs.push_back({frames, time, player->GetFinishScore()});
            if (!o.record.empty()) {
                std::filesystem::create_directories(o.record);
                // Like the game, a name already taken gets characters added, so no run is lost.
                std::string name = SavedRun::RunFileName(trackKey, time, player->GetFinishScore());
                const std::string base =
                    name.substr(0, name.size() - std::string(SavedRun::RUN_FILE_EXTENSION).size());
                for (int k = 2; std::filesystem::exists(o.record + "/" + name); ++k)
                    name = base + "x" + std::to_string(k) + SavedRun::RUN_FILE_EXTENSION;
                const std::string file = o.record + "/" + name;
                std::ofstream(file) << RunFile::Write(*frames, time, player->GetFinishScore(), trackKey,
                                                      static_cast<long long>(std::time(nullptr)));
                std::printf("recorded %s\n", file.c_str());
            }
        }
        race.reset();
        manager.CollectDeleted();
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // --help anywhere: the usage, and nothing else runs.
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") {
            Usage();
            return 0;
        }
    if (argc == 2 && std::string(argv[1]) == "--scripts") {
        for (const std::string& module : Vesk::TrackScripts::Names()) std::printf("%s\n", module.c_str());
        return 0;
    }
    if (argc < 2) return Usage();
    Options o;
    const std::string name = argv[1];
    const auto slash = name.find('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 == name.size()) return Usage();
    o.area = name.substr(0, slash);
    o.track = name.substr(slash + 1);
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        double v = 0;
        if (arg == "--autopilot" && i + 1 < argc && Number(argv[i + 1], v) && v >= 0 && v <= 1) {
            o.skill = v;
            ++i;
        } else if (arg == "--runs" && i + 1 < argc && Number(argv[i + 1], v) && v >= 1 && v <= 10000) {
            o.runs = static_cast<int>(v);
            ++i;
        } else if (arg == "--seed" && i + 1 < argc && Number(argv[i + 1], v) && v >= 0) {
            o.seed = static_cast<unsigned>(v);
            ++i;
        } else if (arg == "--delta" && i + 1 < argc && Number(argv[i + 1], v) && v >= 1 && v <= 100) {
            o.delta = v;
            ++i;
        } else if (arg == "--every" && i + 1 < argc && Number(argv[i + 1], v) && v >= 1 && v <= 100 &&
                   v == std::floor(v)) {
            o.every = static_cast<int>(v);
            ++i;
        } else if (arg == "--trace") {
            o.trace = true;
        } else if (arg == "--physics") {
            o.physics = true;
        } else if (arg == "--course") {
            o.physics = false;
        } else if (arg == "--record" && i + 1 < argc) {
            o.record = argv[++i];
        } else {
            return Usage();
        }
    }
    // Races print their results; the engine's log lines would drown them.
    if (!std::getenv("FENNOK_RACE_LOG")) Vesk::SetLogSink([](std::string_view) {});
    try {
        return Run(o);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fennok-race: %s\n", e.what());
        return 1;
    }
}
