/*
 * Runs a single race inside a real Manager to check that the race uses the manager's physics
 * world, leaves it empty, and behaves differently under a development version. The fixture points
 * saves at a temporary folder and fills the globals; Build makes the race from a request, hands it
 * to the manager and returns a plain pointer. Frames are driven by Update followed by
 * CollectDeleted. A race is left with ButtonAction(2) and one more CollectDeleted, after which the
 * pointer must not be used. Where a test depends on the version text, it sets it before making the
 * Manager, because the world's sub-steps already differ before a race is built.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <pugixml.hpp>
#include <sstream>

#include "engine/core/Frame.h"
#include "engine/meta/Units.h"
#include "engine/state/Manager.h"
#include "engine/system/Debug.h"
#include "engine/system/DevelopmentGlobals.h"
#include "engine/system/FileConsole.h"
#include "engine/system/TimeCop.h"
#include "engine/xml/DataConverter.h"
#include "game/Globals.h"
#include "game/physics/Physics.h"
#include "game/race/PhysicsRunner.h"
#include "game/race/Player.h"
#include "game/race/RaceCamera.h"
#include "game/race/SingleRace.h"
#include "game/raceui/GameInterface.h"
#include "game/save/DataTable.h"
#include "game/states/PlayState.h"
#include "game/tracks/Track.h"
#include "platform/files/FileUtils.h"
#include "support/TestSupport.h"

namespace Vesk {
namespace {

// A single race on Beach/Track1 built the way the game builds it, over a fresh save folder.
class RaceManagerWorld : public ::testing::Test {
protected:
    // The search roots and the writable path come before ReadSaveData, so that the save is read
    // with this test's folder in place. A delta of 25 ms means 40 frames a second, the figure
    // behind the frame counts in the tests.
    void SetUp() override {
        // The version text is global state that tests overwrite, so it is kept here for TearDown
        // to put back.
        savedVersion_ = Debug::VersionText();
        platform::AddDefaultSearchRoots();
        platform::SetWritablePath(saves_.Path().string());
        Units::Set(1920, 0.5625, 1);
        Globals& g = G();
        g.data = ReadSaveData();
        g.data->Ensure("player")->Ensure("tutorials")->Set("gamePlay", false);
        g.global = Table::Make();
        SetDelta(25);
    }
    void TearDown() override {
        ResetGlobals();
        DevelopmentGlobals::Clear();
        SetTimeCop(nullptr);
        platform::SetWritablePath("");
        SetDelta(0);
        Debug::SetVersionText(savedVersion_);
    }
    states::PlayState* Build(Manager& manager) {
        SingleRaceRequest request;
        request.manager = &manager;
        request.seed = 5;
        request.withInterface = true;
        states::PlayState::Def def = MakeSingleRace(request);
        // EXPECT is used because ASSERT needs a void function; Build therefore carries on after a
        // mismatch.
        EXPECT_EQ(def.world, manager.GetPhysicsWorld()) << "the race's world is the manager's";
        auto race = std::make_shared<states::PlayState>(def);
        manager.LoadGameState("PlayState", race);
        manager.PushGameState("PlayState");
        // The local shared pointer ends here, so the returned pointer is good only while the
        // manager keeps the state.
        return race.get();
    }
    // The local runner's body.
    static std::shared_ptr<platform::PhysicsBody> PlayerBody(const states::PlayState& race) {
        const auto* runner = dynamic_cast<const PhysicsRunner*>(race.GetPlayer().get());
        // Null when the player is not a PhysicsRunner. The shared pointer lets a caller still
        // question the body after the race is gone.
        return runner ? runner->GetPlayer()->GetPhysicsBody() : nullptr;
    }

    testing::TempDir saves_;
    std::string savedVersion_;
};

TEST_F(RaceManagerWorld, TheRaceStepsTheManagersWorldAndTakesItsBodiesAlongWhenItGoes) {
    Debug::SetVersionText("2.0.3");
    Manager manager;
    const auto& world = manager.GetPhysicsWorld();
    // The same world the race made for itself before: gravity, scale and one step a frame.
    const platform::PhysicsWorldDef own = Physics::RaceWorldDef();
    EXPECT_DOUBLE_EQ(world->GetGravityY(), own.gravityY);
    EXPECT_DOUBLE_EQ(world->GetPixelsPerMetre(), own.pixelsPerMetre);
    EXPECT_EQ(world->GetSubSteps(), 1);

    states::PlayState* race = Build(manager);
    EXPECT_GT(world->GetBodyCount(), 1u) << "the track's and the player's bodies";
    auto body = PlayerBody(*race);
    ASSERT_TRUE(body);
    // A plain pointer into the object that body holds, so body has to stay in scope for the
    // IsDestroyed check after the exit.
    auto* worldBody = dynamic_cast<platform::PhysicsWorldBody*>(body.get());
    ASSERT_TRUE(worldBody);
    EXPECT_EQ(worldBody->GetWorld(), world.get());

    // Into the race: the runner's body moves along the track, so the world is stepped.
    for (int frame = 0; frame < 40 * 30 && race->GetPhase() != "race"; ++frame) {
        manager.Update();
        manager.CollectDeleted();
    }
    // The loop gives up after 1200 frames, 30 seconds of race time, so a race that never starts
    // fails here instead of hanging.
    ASSERT_EQ(race->GetPhase(), "race");
    const double x0 = body->GetX();
    for (int frame = 0; frame < 40; ++frame) {
        race->Touch();
        manager.Update();
        manager.CollectDeleted();
    }
    EXPECT_GT(body->GetX(), x0 + 10);

    race->ButtonAction(2);  // exit
    manager.CollectDeleted();
    EXPECT_FALSE(manager.IsGameStateLoaded("PlayState"));
    EXPECT_EQ(world->GetBodyCount(), 0u) << "nothing of the race stays in the world";
    EXPECT_TRUE(worldBody->IsDestroyed());
}

TEST_F(RaceManagerWorld, ATrackThatCannotBeBuiltLeavesTheWorldAsItWas) {
    Manager manager;
    SingleRaceRequest request;
    request.manager = &manager;
    request.areaUid = "Beach";
    request.trackUid = "NoSuchTrack";
    EXPECT_ANY_THROW(MakeSingleRace(request));
    // The world belongs to the manager and outlives the failed race, so a body left behind would
    // turn up in the next race.
    EXPECT_EQ(manager.GetPhysicsWorld()->GetBodyCount(), 0u);
}

TEST_F(RaceManagerWorld, DevelopmentRacesNameTheirPartsAndStartAFreshProfile) {
    Debug::SetVersionText("2.0.3dev");
    SetTimeCop(std::make_unique<TimeCop>());
    TimeCop& cop = *GetTimeCop();
    // Start returns the timer it started, so the second call nests manager_Update under Update.
    // The inner timer is stopped first, through the child, which leaves one finished sample for
    // the race to wipe.
    cop.Start("Update").Start("manager_Update");
    cop.Child("Update")->Stop("manager_Update");
    cop.Stop("Update");
    ASSERT_EQ(cop.Child("Update")->SampleCount(), 1u);

    Manager manager;
    EXPECT_EQ(manager.GetPhysicsWorld()->GetSubSteps(), 9);
    EXPECT_TRUE(manager.GetPhysicsWorld()->IsDebugDrawOn());
    states::PlayState* race = Build(manager);
    // Building the race clears the samples, yet the Update child itself can still be looked up.
    EXPECT_EQ(cop.Child("Update")->SampleCount(), 0u);
    EXPECT_FALSE(cop.GetTime("Update"));
    EXPECT_FALSE(cop.Child("Update")->GetTime("manager_Update")) << "children too";

    const auto* runner = dynamic_cast<const PhysicsRunner*>(race->GetPlayer().get());
    ASSERT_TRUE(runner);
    auto track = DevelopmentGlobals::Get("TRACK");
    ASSERT_TRUE(track);
    auto camera = DevelopmentGlobals::Get("CAMERA");
    ASSERT_TRUE(camera);
    // Get hands out PropertyObject pointers, so the race's own pointers are cast to that type
    // first. Equality then means the very same object, not one that merely looks alike.
    EXPECT_EQ(DevelopmentGlobals::Get("PLAYER"),
              std::static_pointer_cast<PropertyObject>(runner->GetPlayer()));
    EXPECT_EQ(DevelopmentGlobals::Get("INTERFACE"),
              std::static_pointer_cast<PropertyObject>(race->GetInterface()));
    auto* trackNode = dynamic_cast<Track*>(track.get());
    ASSERT_TRUE(trackNode);
    EXPECT_EQ(camera, std::static_pointer_cast<PropertyObject>(trackNode->GetRaceCamera()));

    // The sample console file moves the race camera back and lets it draw every camera group.
    std::ifstream in(testing::SourcePath("data/game/console.txt"));
    std::stringstream text;
    text << in.rdbuf();
    testing::TempDir dir;
    FileConsole console((dir.Path() / "console.txt").string());
    EXPECT_EQ(console.RunText(text.str()), 10);  // every line, comments included
    EXPECT_DOUBLE_EQ(trackNode->GetRaceCamera()->GetZ(), 20);
    EXPECT_EQ(trackNode->GetRaceCamera()->GetCameraFlag(), 255u);

    // The race still runs its frames in nine sub-steps, and once it is gone so are its names.
    for (int frame = 0; frame < 80; ++frame) {
        manager.Update();
        manager.CollectDeleted();
    }
    // The test's own holds go first: track and camera would otherwise keep those objects alive
    // past the race, and the lookups at the end could still find them. trackNode points into
    // track, so it is cleared along with it.
    trackNode = nullptr;
    track.reset();
    camera.reset();
    race->ButtonAction(2);
    manager.CollectDeleted();
    EXPECT_EQ(manager.GetPhysicsWorld()->GetBodyCount(), 0u);
    EXPECT_FALSE(DevelopmentGlobals::Get("TRACK"));
    EXPECT_FALSE(DevelopmentGlobals::Get("CAMERA"));
}

TEST_F(RaceManagerWorld, ReleaseRacesNameNothing) {
    Debug::SetVersionText("2.0.3");
    Manager manager;
    Build(manager);
    // A name may be listed without an object behind it; the rule for a release is that none of the
    // listed names resolves.
    for (const std::string& name : DevelopmentGlobals::Names())
        EXPECT_FALSE(DevelopmentGlobals::Get(name)) << name;
}

}  // namespace
}  // namespace Vesk
