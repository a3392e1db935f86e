/*
 * Plays one whole race through the state manager and compares the three places where its finish
 * time ends up. The finish callback takes the time and the HUD text while the frame is still
 * running; the result record is read after the loop. Until then, each racing frame also checks the
 * race clock against the interface clock.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Frame.h"
#include "engine/state/Manager.h"
#include "engine/system/Util.h"
#include "game/Globals.h"
#include "game/raceui/GameInterface.h"
#include "game/states/PlayState.h"
#include "game/ui/RootNode.h"
#include "game/ui/SceneTestSupport.h"
#include "platform/files/FileUtils.h"
#include "support/TestSupport.h"

namespace Vesk {
namespace {

using states::PlayState;

// A race with its interface, run to the player's finish on frames of uneven length: the time
// the HUD shows, the time the race gives the player and its result record are one clock's.
TEST(OneRaceClock, TheHudTimeTheFinishTimeAndTheResultRecordAgree) {
    testing::SceneEnvironment env;
    testing::TempDir saves;
    platform::SetWritablePath(saves.Path().string());
    platform::AddDefaultSearchRoots();
    testing::LogCapture log;
    auto scene = RootNode::Make("scene");
    scene->GetNode()->SetSceneRoot(true);
    Manager manager{Manager::Def{scene, nullptr, nullptr, nullptr, nullptr}};
    PlayState::Def def;
    def.players = {{"Player", "fox", false}};
    def.withInterface = true;
    def.wallSeconds = [] { return 1000.0; };
    def.manager = &manager;
    double finishTime = -1;
    std::string hudAtFinish;
    PlayState* state = nullptr;
    // Captures state by reference because it is assigned after the race is made; the callback
    // first needs it during manager.Update. Opponents finish through here too and are ignored.
    def.onFinish = [&](const RaceRunner& r, double t, int) {
        if (r.IsOpponent()) return;
        finishTime = t;
        hudAtFinish = state->GetInterface()->GetTimeLabel()->GetString();
    };
    auto race = std::make_shared<PlayState>(def);
    state = race.get();
    manager.LoadGameState("PlayState", race);
    manager.PushGameState("PlayState");
    const double frames[] = {25, 16.7, 33.3, 20};
    // Four frames add up to 95 ms, so the cap of 16000 frames is 380 s of race; a player who never
    // finishes fails the assertion below instead of hanging the test.
    for (int i = 0; i < 40 * 400 && finishTime < 0; ++i) {
        SetDelta(frames[i % 4]);
        const bool running = finishTime < 0;
        manager.Update();
        // The runners of a frame read the clock of the frame before.
        if (state->GetPhase() == "race" && running && finishTime < 0) {
            // The interface has already added this frame's length, so it is taken off again before
            // comparing.
            EXPECT_DOUBLE_EQ(state->GetRaceTime(), state->GetInterface()->GetTime() - frames[i % 4])
                << "frame " << i;
        }
    }
    ASSERT_GT(finishTime, 0) << "the player finished";
    EXPECT_DOUBLE_EQ(finishTime, state->GetInterface()->GetTime());
    EXPECT_EQ(hudAtFinish, Util::SecondsToTimeString(finishTime / 1000)) << "the HUD shows the finish time";
    bool found = false;
    // Records hold their runner weakly, hence the lock before asking for its type.
    for (const auto& record : state->GetInterface()->GetScoreInterfaces())
        if (record.runner.lock() && record.runner.lock()->GetParticipantType() == "Player") {
            found = true;
            EXPECT_DOUBLE_EQ(record.time, finishTime) << "the result record";
        }
    EXPECT_TRUE(found);
    state->ButtonAction(2);
    manager.CollectDeleted();
    SetDelta(0);
}

}  // namespace
}  // namespace Vesk
