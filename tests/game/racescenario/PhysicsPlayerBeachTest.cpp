#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "engine/core/Frame.h"
#include "engine/meta/Units.h"
#include "engine/state/Manager.h"
#include "game/Globals.h"
#include "game/physics/Physics.h"
#include "game/states/PlayState.h"
#include "game/tracks/Track.h"
#include "platform/files/FileUtils.h"
#include "platform/physics/PhysicsWorld.h"
#include "support/TestSupport.h"

namespace Vesk {
namespace {

// The physics player on Beach/Track1 with a touch every 0.6 s: how far its body gets on the
// track's own ground. The race has no respawn after a fall yet, so a blind touch pattern ends in
// a gap; the point is that the maps' ground carries the runner at running speed.
TEST(PhysicsPlayerBeach, TheBodyRunsOnTheTracksGround) {
    platform::AddDefaultSearchRoots();
    Units::Set(1920, 0.5625, 1);
    G().global = Table::Make();
    testing::LogCapture log;
    auto world = std::make_shared<platform::PhysicsWorld>(Physics::RaceWorldDef());
    Physics::ConnectWorld(world.get());
    TrackParams params;
    params.areaUid = "Beach";
    params.trackUid = "Track1";
    std::shared_ptr<Track> track = Track::Create(params);
    Manager manager;
    states::PlayState::Def def;
    def.players = {{"Player", "fox", false}};
    def.track = track;
    def.world = world;
    def.physicsPlayer = true;
    def.manager = &manager;
    def.seed = 11;
    auto race = std::make_shared<states::PlayState>(def);
    def = {};
    track.reset();
    manager.LoadGameState("PlayState", race);
    manager.PushGameState("PlayState");
    states::PlayState* state = race.get();
    race.reset();

    SetDelta(25);
    int raceFrames = 0;
    double farthest = 0, xAt2s = 0, lowestOnCourse = 1e9;
    for (int frame = 0; frame < 40 * 90 && state->GetPhase() != "postRace"; ++frame) {
        if (state->GetPhase() == "race") {
            ++raceFrames;
            if (raceFrames % 24 == 0) state->Touch();
            const double x = state->GetPlayer()->GetX(), y = state->GetPlayer()->GetY();
            if (raceFrames == 80) xAt2s = x;
            if (y > 15) farthest = std::max(farthest, x);
            if (x < 29) lowestOnCourse = std::min(lowestOnCourse, y);
        }
        manager.Update();
        manager.CollectDeleted();
    }
    std::printf("physics player: %.1f units after 2 s, farthest %.1f of %.1f\n", xAt2s, farthest, 250.0);
    // Running speed at the characters' scale: about 6 units a second once run up (0.85 s), like
    // the recorded runs; an unscaled body would run 0.4.
    EXPECT_GT(xAt2s, 17 + 2 * 3.0);
    EXPECT_LT(xAt2s, 17 + 2 * 7.0);
    // Past the first gap (30 to 33) and onto the second map (from 45).
    EXPECT_GT(farthest, 45);
    EXPECT_GT(lowestOnCourse, 19.7) << "the runner sank into the flat ground at 20";
    state->ButtonAction(2);
    manager.CollectDeleted();
    Physics::ConnectWorld(nullptr);
    G().global.reset();
}

}  // namespace
}  // namespace Vesk
