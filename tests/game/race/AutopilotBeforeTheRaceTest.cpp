#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Frame.h"
#include "engine/state/Manager.h"
#include "game/Globals.h"
#include "game/race/Autopilot.h"
#include "game/raceui/GamePlayTutorial.h"
#include "game/raceui/LoadingScreen.h"
#include "game/states/PlayState.h"
#include "game/ui/RootNode.h"
#include "game/ui/SceneTestSupport.h"
#include "platform/files/FileUtils.h"
#include "support/TestSupport.h"

namespace Vesk {
namespace {

using states::PlayState;

// A first race as the game starts it: the postcard waits for its start button, then the lesson
// waits for its three taps.
struct FirstRace {
    testing::LogCapture log;
    std::shared_ptr<RootNode> scene = [] {
        auto s = RootNode::Make("scene");
        s->GetNode()->SetSceneRoot(true);
        return s;
    }();
    Manager manager{Manager::Def{scene, nullptr, nullptr, nullptr, nullptr}};
    std::weak_ptr<PlayState> watch;
    PlayState* state = nullptr;

    FirstRace() {
        platform::AddDefaultSearchRoots();
        SetDelta(25);
        G().data = Table::Make();
        G().data->Ensure("player")->Ensure("tutorials")->Set("gamePlay", true);
        PlayState::Def def;
        def.players = {{"Player", "fox", false}};
        def.withInterface = true;
        def.autoStart = false;
        def.wallSeconds = [] { return 1000.0; };
        def.tutorialScreen = testing::SourcePath("tests/game/race/game-play-tutorial.xml");
        def.manager = &manager;
        auto race = std::make_shared<PlayState>(def);
        watch = race;
        state = race.get();
        manager.LoadGameState("PlayState", race);
        manager.PushGameState("PlayState");
    }
    ~FirstRace() {
        if (!watch.expired()) {
            state->ButtonAction(2);
            manager.CollectDeleted();
        }
        G().data.reset();
        SetDelta(0);
    }
    // Frames with the autopilot at the controls (when given) until `done` or `limit` frames.
    template <class F>
    bool Until(Autopilot* pilot, F done, int limit) {
        for (int i = 0; i < limit && !watch.expired(); ++i) {
            if (done()) return true;
            if (pilot) pilot->Frame(*state);
            manager.Update();
            manager.CollectDeleted();
        }
        return !watch.expired() && done();
    }
};

TEST(AutopilotBeforeTheRace, WithoutATapTheFirstRaceWaitsBehindItsPostcard) {
    testing::SceneEnvironment env;
    testing::TempDir saves;
    platform::SetWritablePath(saves.Path().string());
    FirstRace race;
    EXPECT_FALSE(race.Until(
        nullptr, [&] { return race.state->IsGateOpen(); }, 40 * 20));
    ASSERT_TRUE(race.state->GetLoadingScreen());
    EXPECT_TRUE(race.state->GetLoadingScreen()->IsStartOffered()) << "the start button is offered";
    EXPECT_EQ(race.state->GetPhase(), "preRace");
}

TEST(AutopilotBeforeTheRace, TheAutopilotStartsTheRaceAndTapsThroughTheLesson) {
    testing::SceneEnvironment env;
    testing::TempDir saves;
    platform::SetWritablePath(saves.Path().string());
    FirstRace race;
    Autopilot pilot(0.9, 7);
    // The button is pressed only once it is offered, after the postcard's 3 s and a look at it.
    ASSERT_TRUE(race.Until(
        &pilot, [&] { return race.state->IsGateOpen(); }, 40 * 10));
    EXPECT_TRUE(race.log.Contains("RACE: gate open"));
    ASSERT_TRUE(race.Until(
        &pilot, [&] { return race.state->GetTutorial() != nullptr; }, 40 * 5));
    const auto lesson = race.state->GetTutorial();
    // Each card is read before the next tap: the second card is not there within the first second.
    race.Until(
        &pilot, [] { return false; }, 40);
    EXPECT_EQ(lesson->GetStep(), 1);
    ASSERT_TRUE(race.Until(
        &pilot, [&] { return !lesson->IsRunning(); }, 40 * 15));
    EXPECT_TRUE(race.log.Contains("RACE: tutorial done"));
    EXPECT_FALSE(G().data->GetTable("player")->GetTable("tutorials")->GetBool("gamePlay"));
    EXPECT_TRUE(race.Until(
        &pilot, [&] { return race.state->GetPhase() == "race"; }, 40 * 30));
}

}  // namespace
}  // namespace Vesk
