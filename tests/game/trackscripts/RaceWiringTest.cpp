/*
 * Runs complete bot-and-player races through the state manager to check that a race lends its
 * seeded random generator to the track scripts, and that the seed alone decides when thunder is
 * heard. Thunder builds and plays one race and returns the frames with thunder, which the test
 * compares between seeds.
 */
#include <gtest/gtest.h>

#include "ScriptTestSupport.h"
#include "engine/state/Manager.h"
#include "game/states/PlayState.h"

namespace Vesk::testing {
namespace {

constexpr const char* kThunder = "data/game/sounds/thunder.mp3";

class RaceWiringTest : public ScriptTest {
protected:
    // A whole race on the storm track with `seed`: the frames (of 25 ms) that heard thunder.
    std::vector<int> Thunder(unsigned seed, int frames) {
        // The script starts from scratch each time, so nothing it kept from the last race can
        // shift the storm.
        TrackScripts::Unload("tracks.ZappelsIsland.Track4.script");
        engine_->ClearCalls();
        std::vector<int> heard;
        {
            Manager manager;
            Physics::ConnectWorld(manager.GetPhysicsWorld().get());
            TrackParams p;
            p.areaUid = "ZappelsIsland";
            p.trackUid = "Track4";
            p.trackFolder = Describe(kAllLayers);
            states::PlayState::Def def;
            def.players = {{"Player", "fox", false}};
            def.track = Track::Create(p);
            def.world = manager.GetPhysicsWorld();
            def.botCharacters = {"owl"};
            def.manager = &manager;
            def.seed = seed;
            auto race = std::make_shared<states::PlayState>(def);
            manager.LoadGameState("PlayState", race);
            EXPECT_EQ(TrackScripts::RaceRandom(), nullptr);
            manager.PushGameState("PlayState");
            EXPECT_NE(TrackScripts::RaceRandom(), nullptr) << "the race lends its generator";
            for (int frame = 1; frame <= frames; ++frame) {
                // Compares counts around one update, so a frame with several thunders is listed
                // once.
                const int before = PlayedCount(kThunder);
                manager.Update();
                manager.CollectDeleted();
                if (PlayedCount(kThunder) > before) heard.push_back(frame);
            }
            race->ButtonAction(2);  // exit
            manager.CollectDeleted();
            // The local pointer still holds the race here, so the generator must be given back on
            // exit, not on destruction.
            EXPECT_EQ(TrackScripts::RaceRandom(), nullptr) << "and takes it back when it goes";
            // Disconnects before the manager, which owns this world, is destroyed at the end of
            // the block.
            Physics::ConnectWorld(nullptr);
        }
        Physics::ConnectWorld(world_.get());
        return heard;
    }
};

TEST_F(RaceWiringTest, ASeededRaceHearsTheSameStorm) {
    const auto first = Thunder(11, 2400);
    // Without any thunder the comparison below would pass on two empty lists.
    ASSERT_GE(first.size(), 3u);
    EXPECT_EQ(Thunder(11, 2400), first);
    EXPECT_NE(Thunder(12, 2400), first);
}

}  // namespace
}  // namespace Vesk::testing
