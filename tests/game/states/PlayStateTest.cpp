/*
 * Drives a race state frame by frame on a real manager, without a track, and checks its phases,
 * input, exits, finish order and contacts. The Race helper builds the state, hands it to the
 * manager and captures the log; tests then step it with Frame or Until and read either the state
 * or the logged lines. Opponents replay recorded runs made by StraightRun. Contacts are passed
 * straight to the state's handler rather than produced by a simulation. Delta, the connected
 * physics world and the analytics sink are shared by the process, so tests that set the last two
 * clear them again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Error.h"
#include "engine/core/Frame.h"
#include "engine/input/EventDispatcher.h"
#include "engine/meta/Units.h"
#include "engine/state/Manager.h"
#include "game/physics/Physics.h"
#include "game/physics/ShapeKind.h"
#include "game/raceui/GameInterface.h"
#include "game/states/PlayState.h"
#include "game/ui/RootNode.h"
#include "game/ui/SceneTestSupport.h"
#include "platform/analytics/Analytics.h"
#include "platform/files/FileUtils.h"
#include "platform/physics/PhysicsShape.h"
#include "platform/physics/PhysicsWorld.h"
#include "support/TestSupport.h"

namespace Vesk {
namespace {

using states::PlayState;

// A run from the start to past the finish in `ms` (the default lines: 17 to 250).
PlayState::RunForBot StraightRun(double ms, int score) {
    auto frames = std::make_shared<RunFrames>();
    // Samples lie 133.33 ms apart. The extra 1 ms keeps the last one when the added-up steps land
    // slightly above `ms`: 30000 ms is 225 steps and should end on the 226th frame.
    for (double t = 0; t <= ms + 1; t += 400.0 / 3) {
        RunFrame f;
        f.t = t;
        // x goes from 17 to 252, a little past the line at 250, so the crossing falls at 233/235
        // of `ms`: about 29745 for a run of 30000.
        f.x = 17 + 235 * (t / ms);
        f.y = 20;
        frames->push_back(f);
    }
    return {frames, ms, score};
}

// A race without a track on a manager; frames of 25 ms.
// The scene the manager shows root nodes in.
std::shared_ptr<RootNode> Scene() {
    auto scene = RootNode::Make("scene");
    scene->GetNode()->SetSceneRoot(true);
    return scene;
}

// Member order matters: the log comes first so that it hears the construction, and the scene must
// exist before the manager that takes it.
struct Race {
    testing::LogCapture log;
    std::shared_ptr<RootNode> scene = Scene();
    Manager manager{Manager::Def{scene, nullptr, nullptr, nullptr, nullptr}};
    // Weak, so that the helper does not keep the state alive and a test can see when it is
    // deleted.
    std::weak_ptr<PlayState> watch;
    // Valid only until the state is deleted; check `watch` before using it after a frame in which
    // the race may have left.
    PlayState* state = nullptr;
    int restarts = 0;

    explicit Race(std::vector<PlayState::RunForBot> runs = {}, double delta = 25,
                  bool withInterface = false) {
        PlayState::Def def;
        def.withInterface = withInterface;
        def.players = {{"Player", "fox", false}};
        def.runs = std::move(runs);
        def.botCharacters = {"owl", "cat", "bee"};
        def.manager = &manager;
        // The callback captures `this`, so a Race must stay where it was built.
        def.onRestart = [this] { ++restarts; };
        auto race = std::make_shared<PlayState>(def);
        watch = race;
        state = race.get();
        manager.LoadGameState("PlayState", race);
        manager.PushGameState("PlayState");
        SetDelta(delta);
    }
    // The two halves of a frame: a state that leaves during Update survives until CollectDeleted.
    // Tests that need to look at a leaving state call the halves separately.
    void Frame() {
        manager.Update();
        manager.CollectDeleted();
    }
    // Frames until `done` holds (at most `limit`); whether it did.
    template <class F>
    bool Until(F done, int limit = 40 * 200) {
        // The default limit of 8000 frames is 200 s at 25 ms. Expiry is tested before `done`,
        // because the conditions read through the raw `state` pointer.
        for (int i = 0; i < limit && !watch.expired(); ++i) {
            if (done()) return true;
            Frame();
        }
        // One more look after the last frame; a deleted state counts as failure without calling
        // `done`.
        return !watch.expired() && done();
    }
    // Counts whole-line matches, so a line with anything extra on it is not included.
    int Count(const std::string& line) const {
        int n = 0;
        for (const std::string& l : log.Lines()) n += l == line;
        return n;
    }
};

TEST(PlayStateTest, PlayersWithoutACharacterAreNotEnough) {
    // No players, one without a character, and two without. The message says 0 for the last row as
    // well, since it counts players with a character and not entries.
    const std::vector<std::vector<PlayState::Entry>> rows = {
        {}, {{"Player", "", false}}, {{"A", ""}, {"B", ""}}};
    for (const auto& players : rows) {
        PlayState::Def def;
        def.players = players;
        try {
            PlayState race(def);
            // Reached only when the constructor did not throw.
            ADD_FAILURE() << "constructed with " << players.size() << " players";
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), "0 is not enough players, should be at least 1");
        }
    }
}

TEST(PlayStateTest, EveryWayOutDeletesTheStateAtTheEndOfTheFrame) {
    const struct {
        std::string name;
        std::function<void(PlayState&)> leave;
        int restarts;
    } rows[] = {
        {"exit", [](PlayState& s) { s.ButtonAction(2); }, 0},
        {"next", [](PlayState& s) { s.ButtonAction(6); }, 0},
        {"rematch", [](PlayState& s) { s.ButtonAction(3); }, 1},
        {"error exit", [](PlayState& s) { s.StopPlayStateWithError("room gone"); }, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Race race({StraightRun(30000, 3)});
        ASSERT_TRUE(race.Until([&] { return race.state->GetPhase() == "race"; }));
        r.leave(*race.state);
        // Still alive after the handler; an error exit shows its text for 2000 ms, then leaves
        // from the next update.
        if (r.name == "error exit") {
            EXPECT_FALSE(race.state->IsLeaving());
            EXPECT_EQ(race.state->GetPlayStateErrorMessage(), std::optional<std::string>("room gone"));
            double shown = 0;
            while (!race.state->IsLeaving() && shown < 5000) {
                // Update alone, without CollectDeleted, keeps the state alive so the loop can go
                // on asking it whether it is leaving.
                race.manager.Update();
                shown += Vesk::Delta();
            }
            // At 25 ms a frame the text needs at least 80 updates; the upper bound leaves room for
            // a few more before the state leaves.
            EXPECT_GE(shown, 2000);
            EXPECT_LT(shown, 2200);
        }
        EXPECT_TRUE(race.state->IsLeaving());
        // Leaving is just a mark at this point: the object must outlive the handler that asked for
        // it, as that handler is still running on it.
        EXPECT_FALSE(race.watch.expired());
        EXPECT_EQ(race.Count("~~~~~~~~~PlayState.__destructor ~~~~~~~~~"), 0);
        // Pressing again in the same frame does nothing more.
        race.state->ButtonAction(2);
        race.manager.CollectDeleted();
        EXPECT_TRUE(race.watch.expired());
        // One destructor line and one pop show that the second press above did not queue the exit
        // twice.
        EXPECT_EQ(race.Count("~~~~~~~~~PlayState.__destructor ~~~~~~~~~"), 1);
        EXPECT_EQ(race.Count("MANAGER: PopGameState"), 1);
        EXPECT_EQ(race.manager.GetTopGameState(), nullptr);
        // Only the rematch row expects the restart callback, and exactly once.
        EXPECT_EQ(race.restarts, r.restarts);
        race.Frame();  // a frame after leaving is harmless
    }
}

TEST(PlayStateTest, TouchesJumpOnlyOnceTheGateIsOpen) {
    Race race;
    // The cast to the track runner gives access to IsOnGround.
    auto* player = dynamic_cast<Vesk::TrackRunner*>(race.state->GetPlayer().get());
    ASSERT_NE(player, nullptr);
    race.Frame();
    ASSERT_FALSE(race.state->IsGateOpen());
    race.state->Touch();
    // The touch takes effect in the frame that follows, so a frame is run before the runner is
    // checked.
    race.Frame();
    EXPECT_TRUE(player->IsOnGround()) << "a touch on the start gate does not jump";
    ASSERT_TRUE(race.Until([&] { return race.state->GetPhase() == "race"; }));
    race.Frame();
    // Height is read after a frame of the race phase, so the rise measured below comes from the
    // touch.
    const double y = player->GetY();
    race.state->Touch();
    race.Frame();
    EXPECT_FALSE(player->IsOnGround());
    EXPECT_GT(player->GetY(), y);
}

TEST(PlayStateTest, TouchesAndSpaceJumpUnlessSomethingAboveTakesThem) {
    const struct {
        std::string name;
        bool buttonAbove;
        bool key;
        KeyCode code;
        bool jumps;
    } rows[] = {
        {"touch anywhere", false, false, KeyCode::Other, true},
        {"touch on a button", true, false, KeyCode::Other, false},
        {"space", false, true, KeyCode::Space, true},
        {"another key", false, true, KeyCode::Enter, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // Declared before the race so that the race is destroyed first, while the dispatcher still
        // exists.
        testing::SceneEnvironment env;
        Race race;
        auto* player = dynamic_cast<Vesk::TrackRunner*>(race.state->GetPlayer().get());
        ASSERT_TRUE(race.Until([&] { return race.state->GetPhase() == "race"; }));
        race.Frame();
        int buttonTouches = 0;
        if (r.buttonAbove) {
            TouchListener button;
            // Counts the touch and claims it by returning true; together with swallowTouches this
            // keeps it from the race.
            button.onBegan = [&](const TouchEvent&) { return ++buttonTouches > 0; };
            button.swallowTouches = true;
            // The button must be asked before the race. With -5 it is, as the row expecting no
            // jump shows.
            env.dispatcher.AddTouchListener(std::move(button), -5);
        }
        if (r.key)
            env.dispatcher.DispatchKey(true, KeyEvent{r.code, 0});
        else
            env.dispatcher.DispatchTouch(TouchPhase::Began, TouchEvent{1, 0.5, 0.3});
        race.Frame();
        EXPECT_EQ(!player->IsOnGround(), r.jumps);
        EXPECT_EQ(buttonTouches, r.buttonAbove ? 1 : 0);
    }
}

TEST(PlayStateTest, PausePanelLeavesTheRaceRunning) {
    auto analytics = std::make_shared<platform::AnalyticsRecorder>();
    // Installed before the race is built, because the first expected screen, TrackPreRace, is
    // reported at the start.
    platform::SetAnalytics(analytics);
    Race race;
    ASSERT_TRUE(race.Until([&] { return race.state->GetPhase() == "race"; }));
    race.state->PauseAction("resume");  // no panel shown: nothing happens
    race.state->ButtonAction(1);
    EXPECT_TRUE(race.state->IsPauseVisible());
    const double x = race.state->GetPlayer()->GetX(), t = race.state->GetRaceTime();
    // 40 frames of 25 ms are the 1000 ms by which the race time must have grown; the runner moves
    // on as well while the panel is up.
    for (int i = 0; i < 40; ++i) race.Frame();
    EXPECT_GT(race.state->GetPlayer()->GetX(), x + 4);
    EXPECT_NEAR(race.state->GetRaceTime(), t + 1000, 1e-6);
    race.state->PauseAction("resume");
    EXPECT_FALSE(race.state->IsPauseVisible());
    race.state->ButtonAction(1);
    race.state->PauseAction("exit");
    EXPECT_TRUE(race.state->IsLeaving());
    race.manager.CollectDeleted();
    EXPECT_TRUE(race.watch.expired());
    std::vector<std::string> screens;
    for (const auto& r : analytics->RecordsOf("screen")) screens.push_back(r.name);
    // The order follows the steps above: start, race, pause, resume, pause. Neither the resume
    // without a panel nor the final exit adds a screen.
    const std::vector<std::string> want = {"TrackPreRace", "TrackRace", "TrackPauseMenu", "TrackRace",
                                           "TrackPauseMenu"};
    EXPECT_EQ(screens, want);
    platform::SetAnalytics(nullptr);
}

TEST(PlayStateTest, LongFramesShowEveryCountdownWord) {
    // A frame of 5000 ms could cover several words at once, which is the case under test.
    Race race({}, 5000);
    std::vector<std::string> perFrame;
    ASSERT_TRUE(race.Until(
        [&] {
            // Collected from the whole log each time, so every entry holds all the words so far
            // and grows by one when a new word appears.
            std::string words;
            // rfind with position 0 is a prefix test, and substr(6) cuts off "RACE: ".
            for (const std::string& l : race.log.Lines())
                if (l.rfind("RACE: countdown", 0) == 0 || l == "RACE: go") words += l.substr(6) + ";";
            perFrame.push_back(words);
            return race.state->GetPhase() == "race";
        },
        200));
    // Each word appears in a frame of its own.
    std::vector<std::string> changes;
    // Keeps the entries that differ from the one before. Two words in one frame would skip a step,
    // such as going from "countdown 3;" straight to a text that includes 1, and the comparison
    // below would fail.
    for (std::size_t i = 1; i < perFrame.size(); ++i)
        if (perFrame[i] != perFrame[i - 1]) changes.push_back(perFrame[i]);
    EXPECT_EQ(changes, (std::vector<std::string>{"countdown 3;", "countdown 3;countdown 2;",
                                                 "countdown 3;countdown 2;countdown 1;",
                                                 "countdown 3;countdown 2;countdown 1;go;"}));
}

TEST(PlayStateTest, RunnersAndWhoCutsTheTape) {
    const struct {
        std::string name;
        std::vector<PlayState::RunForBot> runs;
        // The player plus one card for each run, so three runs give 4.
        int cards;
        bool opponentFirst;
    } rows[] = {
        {"alone without runs", {}, 1, false},
        {"one slow opponent", {StraightRun(90000, 1)}, 2, false},
        {"a fast opponent cuts the tape",
         {StraightRun(20000, 5), StraightRun(90000, 1), StraightRun(95000, 1)},
         4,
         true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Race race(r.runs);
        bool skipped = false;
        ASSERT_TRUE(race.Until([&] {
            // Skip is set once, after the phase has turned to postRace; without it the loop would
            // have to wait out the 90 and 95 second runs.
            if (race.state->GetPhase() == "postRace" && !skipped) {
                race.state->SetSkip(true);
                skipped = true;
            }
            return race.state->GetFinish().AllFinished() && race.state->GetPhase() == "postRace";
        }));
        EXPECT_EQ(race.state->GetParticipantCount(), r.cards);
        EXPECT_EQ(race.state->GetFinish().Cards().size(), static_cast<std::size_t>(r.cards));
        EXPECT_EQ(race.Count("RACE: tape cut"), 1);
        const int cut = race.log.Find("RACE: tape cut");
        int playerIn = -1;
        // Finds the position in the log of the player's finish line, -1 if there is none.
        // Comparing it with the tape line's position tells who came first.
        for (std::size_t i = 0; i < race.log.Lines().size(); ++i)
            if (race.log.Lines()[i].rfind("RACE: finished Player ", 0) == 0) playerIn = static_cast<int>(i);
        ASSERT_GE(playerIn, 0);
        EXPECT_EQ(cut < playerIn, r.opponentFirst);
        // In the last row just the 20000 ms run beats the player; the other two take 90000 and
        // 95000, which makes the player second of four.
        EXPECT_EQ(race.state->GetFinish().PlaceOf(race.state->GetPlayer().get()), r.opponentFirst ? 2 : 1);
        // Skip gave the slow opponents their recorded times at once.
        for (const auto& o : race.state->GetOpponents()) EXPECT_TRUE(o->HasFinished());
        // The results must be announced once, however many runners finish after the player.
        EXPECT_EQ(race.Count("RACE: results"), 1);
    }
}

TEST(PlayStateTest, PickUpsThroughTheRaceAreCountedOnceAndPayForABoost) {
    Race race;
    ASSERT_TRUE(race.Until([&] { return race.state->GetPhase() == "race"; }));
    platform::PhysicsShapeDef sensorDef;
    sensorDef.category = kCategoryCharacterSensor;
    platform::PhysicsShape sensor(sensorDef);
    // Held by pointer because the contacts refer to shapes by raw address, which must not change
    // as the vector grows.
    std::vector<std::unique_ptr<platform::PhysicsShape>> pickUps;
    for (int i = 0; i < 4; ++i) {
        platform::PhysicsShapeDef def;
        def.category = kCategoryIngredient;
        pickUps.push_back(std::make_unique<platform::PhysicsShape>(def));
    }
    for (auto& p : pickUps)
        for (int twice = 0; twice < 2; ++twice) {
            platform::PhysicsContact c;
            c.shapeA = &sensor;
            c.shapeB = p.get();
            race.state->Contacts().Begin(c);
            // Moves on to a new step, so the repeated contact counts as a later touch and not as a
            // duplicate within one step. Eight contacts in all must give a score of 4.
            race.state->Contacts().NewStep();
        }
    EXPECT_EQ(race.state->GetPlayer()->GetScore(), 4);
    // A taken pick-up has its category set to 0, so it no longer matches as an ingredient.
    for (auto& p : pickUps) EXPECT_EQ(p->GetCategory(), 0u);
    race.state->ButtonAction(0);
    // The boost uses up all four points, which leaves the next press with nothing to spend.
    EXPECT_EQ(race.state->GetPlayer()->GetScore(), 0);
    EXPECT_EQ(race.Count("RACE: boost"), 1);
    race.state->ButtonAction(0);
    EXPECT_EQ(race.Count("RACE: boost"), 1) << "nothing left to pay with";
}

}  // namespace
}  // namespace Vesk

namespace Vesk {
namespace {

TEST(PlayStateTest, BallKicksAndThrownIngredientsPickedUp) {
    testing::SceneEnvironment env;
    platform::PhysicsWorld world;
    // Connected before the ball is created, since its body has to land in this world.
    Physics::ConnectWorld(&world);
    Race race;
    ASSERT_TRUE(race.Until([&] { return race.state->GetPhase() == "race"; }));

    // The ball takes the kicker's velocity plus its hop.
    NodePtr ball = Physics::CreateBeachBall();
    auto ballBody = Physics::WorldBody(*ball);
    platform::PhysicsBodyDef kickerDef;
    kickerDef.dynamic = true;
    kickerDef.velocityX = 100;
    auto kicker = world.CreateBody(kickerDef);
    platform::PhysicsShapeDef body;
    body.category = kCategoryCharacterBody;
    body.radius = 10;
    auto kickerShape = kicker->AddShape(body);
    // Both shapes are used through raw pointers below, so stop here if either is missing.
    ASSERT_TRUE(ballBody && kickerShape);
    platform::PhysicsContact kick;
    kick.shapeA = kickerShape.get();
    kick.shapeB = ballBody->GetShapes().front().get();
    race.state->Contacts().Begin(kick);
    // The kicker moves at 100 along x and not at all along y, so the hop is added to 100 in one
    // direction and stands alone in the other.
    const double vx = 100 + Units::ToPixels(5.29166), vy = Units::ToPixels(15.29166);
    EXPECT_NEAR(ballBody->GetVelocityX(), vx, 0.01);
    EXPECT_NEAR(ballBody->GetVelocityY(), vy, 0.01);
    EXPECT_TRUE(race.state->Tasks().Has("ballHit"));
    for (int i = 0; i < 20; ++i) race.Frame();  // 500 ms: one slow-down
    EXPECT_NEAR(ballBody->GetVelocityX(), vx * 0.8, 0.01);
    // Together with the 20 frames before, this makes 2500 ms. By then the speed has been cut six
    // times, to 0.8^6 or about 0.262 of the kick, and the task has removed itself.
    for (int i = 0; i < 80; ++i) race.Frame();
    EXPECT_FALSE(race.state->Tasks().Has("ballHit"));
    EXPECT_NEAR(ballBody->GetVelocityX(), vx * std::pow(0.8, 6), 1e-3);

    // A thrown ingredient picked up by the player: +1, its body off, its node hidden later.
    auto thrown = Physics::CreateJamIngredient(true);
    // The id becomes part of the task's name, checked below as dynamicIngredient_thrown7, so it is
    // set before the contact.
    thrown->SetId("thrown7");
    auto thrownBody = Physics::WorldBody(*thrown);
    platform::PhysicsShapeDef sensorDef;
    sensorDef.category = kCategoryCharacterSensor;
    platform::PhysicsShape sensor(sensorDef);
    platform::PhysicsContact pick;
    pick.shapeA = &sensor;
    pick.shapeB = thrownBody->GetShapes().front().get();
    // The score is compared with its value just before, whatever the race has given so far.
    const int before = race.state->GetPlayer()->GetScore();
    race.state->Contacts().Begin(pick);
    EXPECT_EQ(race.state->GetPlayer()->GetScore(), before + 1);
    // The body goes off at once while the node stays visible until the task hides it.
    EXPECT_FALSE(thrownBody->IsEnabled());
    EXPECT_TRUE(race.state->Tasks().Has("dynamicIngredient_thrown7"));
    EXPECT_TRUE(thrown->IsVisible());
    // 61 frames are 1525 ms, by which time the node must be hidden.
    for (int i = 0; i < 61; ++i) race.Frame();
    EXPECT_FALSE(thrown->IsVisible());
    // The world is a local of this test, so the shared connection is dropped before it is
    // destroyed.
    Physics::ConnectWorld(nullptr);
}

}  // namespace
}  // namespace Vesk

namespace Vesk {
namespace {

TEST(PlayStateTest, TheRaceInterfaceCountsDownAndHearsEveryFinish) {
    testing::SceneEnvironment env;
    // In place before the race is built, because the interface is created along with it.
    platform::AddDefaultSearchRoots();
    Race race({StraightRun(30000, 5), StraightRun(90000, 1)}, 25, true);
    // A reference into the state, good only while the state lives; nothing in this test makes it
    // leave.
    const auto& hud = race.state->GetInterface();
    ASSERT_NE(hud, nullptr);
    bool skipped = false;
    ASSERT_TRUE(race.Until([&] {
        if (race.state->GetPhase() == "postRace" && !skipped) {
            race.state->SetSkip(true);
            skipped = true;
        }
        return race.state->GetFinish().AllFinished() && race.state->GetPhase() == "postRace";
    }));
    // The interface's records match the race's own, runner by runner.
    ASSERT_EQ(hud->GetScoreInterfaces().size(), 3u);
    for (const auto& record : hud->GetScoreInterfaces()) {
        EXPECT_TRUE(record.finished) << record.id;
        auto runner = record.runner.lock();
        ASSERT_TRUE(runner);
        bool matched = false;
        // Cards are paired with records by runner name, so this relies on the three names being
        // different.
        for (const auto& card : race.state->GetFinish().Cards())
            if (card.name == runner->GetName()) {
                matched = true;
                // The times must agree to within rounding, including that of an opponent whose
                // time was filled in by the skip.
                EXPECT_DOUBLE_EQ(card.time, record.time) << card.name;
            }
        EXPECT_TRUE(matched) << runner->GetName();
    }
    // Its clock is the race's own.
    EXPECT_NEAR(hud->GetTime(), race.state->GetRaceTime(), 25.0 + 1e-9);
}

}  // namespace
}  // namespace Vesk

namespace Vesk {
namespace {

TEST(PlayStateTest, ARaceWithAWorldLetsGoOfItWhenDeleted) {
    testing::SceneEnvironment env;
    // Shared so that use_count can show whether the race still holds the world.
    auto world = std::make_shared<platform::PhysicsWorld>();
    Physics::ConnectWorld(world.get());
    Manager manager;
    PlayState::Def def;
    def.players = {{"Player", "fox", false}};
    def.world = world;
    def.manager = &manager;
    auto race = std::make_shared<PlayState>(def);
    // The definition holds a reference of its own, which would spoil the count of 1 expected at
    // the end.
    def.world.reset();
    std::weak_ptr<PlayState> watch = race;
    manager.LoadGameState("PlayState", race);
    manager.PushGameState("PlayState");
    race->ButtonAction(2);
    // Drops the test's own pointer; with it the state would outlive CollectDeleted.
    race.reset();
    manager.CollectDeleted();
    EXPECT_TRUE(watch.expired());
    // The one owner left is this test's `world`.
    EXPECT_EQ(world.use_count(), 1) << "the race kept the world";
    // New bodies no longer reach the race's world.
    auto node = Node::Create();
    // No body comes back because deleting the race has also cut the shared connection to its
    // world, even though the world itself still exists.
    EXPECT_EQ(Physics::EnsureBody(*node, true), nullptr);
    EXPECT_EQ(world->GetBodyCount(), 0u);
}

}  // namespace
}  // namespace Vesk
