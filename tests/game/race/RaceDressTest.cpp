/*
 * Plays whole races frame by frame and checks what surrounds the running: finish poles, ball,
 * sound, pause panel, loading screen, fall-out, skip label, tutorial and camera. A test fills
 * RigOptions through Opt, and Rig builds a PlayState from them and pushes it on a Manager. Frame,
 * Frames and Until then advance the race, while the test moves the HandRunners and reads the
 * race's getters, its task list and its log lines. The frame delta, the connected physics world
 * and G() are global, so audio or save data is set up before the Rig that uses it. A race can be
 * destroyed in mid-test, which is why the frame loops watch a weak pointer before going on.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Frame.h"
#include "engine/meta/Units.h"
#include "engine/state/Manager.h"
#include "game/Globals.h"
#include "game/audio/Audio.h"
#include "game/physics/Physics.h"
#include "game/physics/ShapeKind.h"
#include "game/race/RaceCamera.h"
#include "game/raceui/GameInterface.h"
#include "game/raceui/GamePlayTutorial.h"
#include "game/raceui/LoadingScreen.h"
#include "game/raceui/PauseInterface.h"
#include "game/raceui/RaceTestSupport.h"
#include "game/states/PlayState.h"
#include "game/tracks/Layer.h"
#include "game/tracks/Track.h"
#include "game/ui/RootNode.h"
#include "game/ui/SceneTestSupport.h"
#include "game/ui/SkeletonAnimation.h"
#include "platform/analytics/Analytics.h"
#include "platform/audio/AudioEngine.h"
#include "platform/files/FileUtils.h"
#include "platform/physics/PhysicsShape.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PhysicsWorldBody.h"
#include "support/TestSupport.h"

namespace Vesk {
namespace {

using states::PlayState;

// A runner the test moves by hand: it stands where it is put and finishes when told.
struct HandRunner : Vesk::RaceRunner {
    // Keeps only the name, character, side and starting place; whatever else the definition
    // carries, such as a recorded run, has no effect on a hand runner.
    explicit HandRunner(const Vesk::TrackRunner::Def& d)
        : name(d.name), character(d.characterId), opponent(d.opponent), x(d.x), y(d.y) {}
    std::string name, character;
    bool opponent;
    double x, y;
    bool finished = false;
    double time = 0;
    int score = 0;

    const std::string& GetName() const override { return name; }
    std::string GetCharacterId() const override { return character; }
    bool IsOpponent() const override { return opponent; }
    // Ignores time, so between frames the position changes only when the test writes x and y or
    // the race calls SetY or WalkTo.
    void Update(const std::string&, double) override {}
    double GetX() const override { return x; }
    double GetY() const override { return y; }
    void SetY(double v) override { y = v; }
    // Arrives within the call whatever the second argument says. That is why IsWalking can answer
    // false: nothing that waits for a walk to end is held up.
    void WalkTo(double to, double) override { x = to; }
    bool IsWalking() const override { return false; }
    int GetScore() const override { return score; }
    bool HasFinished() const override { return finished; }
    double GetFinishTime() const override { return time; }
    int GetFinishScore() const override { return score; }
    // Leaves x alone, so an opponent can be in while still standing at its starting place. A
    // second call would overwrite the first time and score.
    void SetFinished(double t, int s) override {
        finished = true;
        time = t;
        score = s;
    }
};

// The smallest usable run: one default frame with a fixed result. Rig adds one per opponent, so
// the number of runs sets the number of opponents.
PlayState::RunForBot SomeRun() {
    auto frames = std::make_shared<RunFrames>();
    frames->push_back(RunFrame{});
    return {frames, 30000, 3};
}

std::shared_ptr<RootNode> Scene() {
    auto scene = RootNode::Make("scene");
    scene->GetNode()->SetSceneRoot(true);
    return scene;
}

struct RigOptions {
    std::string track;  // "" none, else a beach track
    bool world = false;
    bool withInterface = false;
    int opponents = 0;
    bool handRunners = true;     // false: the race's own course runners
    std::string tutorialScreen;  // "" the game's
};

// Arguments are positional and the two bools side by side are easy to swap: Opt("Track2", true,
// true, 0) asks for a physics world and an interface but no opponents.
RigOptions Opt(std::string track, bool world, bool withInterface, int opponents, bool handRunners = true,
               std::string tutorialScreen = "") {
    RigOptions o;
    o.track = std::move(track);
    o.world = world;
    o.withInterface = withInterface;
    o.opponents = opponents;
    o.handRunners = handRunners;
    o.tutorialScreen = std::move(tutorialScreen);
    return o;
}

// A race of hand-moved runners on a manager; frames of 25 ms.
struct Rig {
    // Declared first, so it is built before the race and destroyed after it, and lines written
    // while the race is being built are captured too.
    testing::LogCapture log;
    std::shared_ptr<RootNode> scene = Scene();
    // Must stay below scene, because members are initialized in declaration order and the
    // manager's definition takes the scene.
    Manager manager{Manager::Def{scene, nullptr, nullptr, nullptr, nullptr}};
    std::shared_ptr<platform::PhysicsWorld> world;
    std::shared_ptr<Track> track;
    std::vector<std::shared_ptr<HandRunner>> runners;  // the player first
    // Tells whether the race still exists without keeping it alive. The raw pointer below is valid
    // only while this has not expired.
    std::weak_ptr<PlayState> watch;
    PlayState* state = nullptr;
    int restarts = 0;

    explicit Rig(const RigOptions& o) {
        platform::AddDefaultSearchRoots();
        // Every frame lasts 25 ms, so 40 frames make a second. The tests write durations that way:
        // 40 * 20 frames are 20 seconds.
        SetDelta(25);
        if (o.world) {
            world = std::make_shared<platform::PhysicsWorld>(Physics::RaceWorldDef());
            Physics::ConnectWorld(world.get());
        }
        if (!o.track.empty()) {
            TrackParams params;
            params.areaUid = "Beach";
            params.trackUid = o.track;
            track = Track::Create(params);
        }
        PlayState::Def def;
        def.players = {{"Player", "fox", false}};
        def.track = track;
        def.world = world;
        def.withInterface = o.withInterface;
        // The wall clock stands still, so only the number of frames moves a race on and runs are
        // repeatable.
        def.wallSeconds = [] { return 1000.0; };
        if (!o.tutorialScreen.empty()) def.tutorialScreen = o.tutorialScreen;
        for (int i = 0; i < o.opponents; ++i) def.runs.push_back(SomeRun());
        // Three characters, enough for the largest field used here, which is three opponents.
        def.botCharacters = {"owl", "cat", "bee"};
        def.manager = &manager;
        // Captures this, as makeRunner does below, so a Rig has to stay at the address where it
        // was built.
        def.onRestart = [this] { ++restarts; };
        // Without hand runners the factory stays unset and the runners list stays empty. Player()
        // calls front() on that list, so it must not be used in such a rig.
        if (o.handRunners)
            def.makeRunner = [this](const Vesk::TrackRunner::Def& d) {
                auto r = std::make_shared<HandRunner>(d);
                runners.push_back(r);
                return r;
            };
        // This local pointer ends with the constructor. From then on the manager's ownership keeps
        // the race alive, which lets watch expire once the race has left and been collected.
        auto race = std::make_shared<PlayState>(def);
        watch = race;
        state = race.get();
        manager.LoadGameState("PlayState", race);
        manager.PushGameState("PlayState");
    }
    // Leaves the race first if the test has not done so, while the track, world and scene still
    // exist, since members are destroyed only after this body. The global physics connection is
    // then cleared before the world it points to goes away.
    ~Rig() {
        if (!watch.expired()) {
            state->ButtonAction(2);
            manager.CollectDeleted();
        }
        Physics::ConnectWorld(nullptr);
    }
    // Collects after every update, so a race that leaves during a frame can be gone when this
    // returns; state must not be used then without checking watch.
    void Frame() {
        manager.Update();
        manager.CollectDeleted();
    }
    // Stops early when the race is gone, so fewer than n frames may run.
    void Frames(int n) {
        for (int i = 0; i < n && !watch.expired(); ++i) Frame();
    }
    // Tests the condition before each frame, so one that already holds costs no frame, and once
    // more after the last. The default limit of 4000 frames is 100 seconds of race time. A race
    // that disappears gives false, and the condition is not called on it, since conditions here
    // read through state.
    template <class F>
    bool Until(F done, int limit = 4000) {
        for (int i = 0; i < limit && !watch.expired(); ++i) {
            if (done()) return true;
            Frame();
        }
        return !watch.expired() && done();
    }
    bool UntilRace() {
        return Until([&] { return state->GetPhase() == "race"; });
    }
    HandRunner& Player() { return *runners.front(); }
    // The player crosses the finish line in the next frame.
    void PlayerFinishes() {
        Player().x = state->GetFinishX() + 1;
        Frame();
    }
    // Compares whole lines, unlike the log.Contains checks in the tests, so a line with anything
    // added to it is not counted.
    int Count(const std::string& line) const {
        int n = 0;
        for (const std::string& l : log.Lines()) n += l == line;
        return n;
    }
};

// ---------------------------------------------------------------------------------------------

TEST(RacePoles, TheFirstFinisherCutsTheTapeOnceAndThePolesSettleInTheirCutLoop) {
    // Both orders of finishing run through the same checks, because the tape belongs to whoever
    // comes in first, not to the player.
    const struct {
        std::string name;
        bool opponentFirst;
    } rows[] = {{"the player first", false}, {"an opponent first", true}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Rig rig(Opt("Track1", false, false, 1));
        const Track::LinePoles& poles = rig.state->GetPoles().Get();
        ASSERT_TRUE(poles.startLeft && poles.startRight && poles.finishLeft && poles.finishRight);
        auto gameplay = rig.track->GetLayer("Gameplay");
        for (const auto& pole : {poles.startLeft, poles.startRight, poles.finishLeft, poles.finishRight})
            EXPECT_EQ(pole->GetParent(), NodePtr(gameplay));
        EXPECT_EQ(poles.startLeft->GetCurrentAnimation(0), "startIdleLoop");
        // The left start pole stands 0.6 beside the line's x, while the right finish pole further
        // down stands exactly on its line.
        EXPECT_DOUBLE_EQ(poles.startLeft->GetX(), rig.track->GetStartLine().x + 0.6);
        EXPECT_EQ(poles.finishRight->GetCurrentAnimation(0), "finishIdleLoop");
        EXPECT_DOUBLE_EQ(poles.finishRight->GetX(), rig.track->GetFinishLine().x);
        // The mixes are the blend times between animations: 0.1 from idle into the cut, 0.2 from
        // the cut into its loop.
        EXPECT_DOUBLE_EQ(poles.finishLeft->GetMix("finishIdleLoop", "finishCut"), 0.1);
        EXPECT_DOUBLE_EQ(poles.finishLeft->GetMix("finishCut", "finishCutIdleLoop"), 0.2);

        ASSERT_TRUE(rig.UntilRace());
        ASSERT_EQ(rig.runners.size(), 2u);
        rig.Frames(10);
        EXPECT_FALSE(rig.state->GetPoles().IsCut());
        if (r.opponentFirst) {
            // The opponent is finished by hand and not moved over the line; one frame later the
            // race must have noticed.
            rig.runners[1]->SetFinished(1000, 2);
            rig.Frame();
        } else {
            rig.PlayerFinishes();
        }
        EXPECT_EQ(rig.Count("RACE: tape cut"), 1);
        for (const auto& pole : {poles.finishLeft, poles.finishRight}) {
            EXPECT_EQ(pole->GetCurrentAnimation(0), "finishCut");
            EXPECT_FALSE(pole->IsLooping(0));
        }
        EXPECT_TRUE(rig.state->Tasks().Has("finishCut"));
        // 30 frames, not milliseconds: the 29th still shows the cut.
        rig.Frames(29);
        EXPECT_EQ(poles.finishLeft->GetCurrentAnimation(0), "finishCut");
        rig.Frame();
        for (const auto& pole : {poles.finishLeft, poles.finishRight}) {
            EXPECT_EQ(pole->GetCurrentAnimation(0), "finishCutIdleLoop");
            EXPECT_TRUE(pole->IsLooping(0));
        }
        EXPECT_FALSE(rig.state->Tasks().Has("finishCut"));
        // The second finisher cuts nothing.
        if (r.opponentFirst)
            rig.PlayerFinishes();
        else
            rig.runners[1]->SetFinished(90000, 1);
        rig.Frames(3);
        EXPECT_TRUE(rig.state->GetFinish().AllFinished());
        EXPECT_EQ(rig.Count("RACE: tape cut"), 1);
        EXPECT_EQ(poles.finishLeft->GetCurrentAnimation(0), "finishCutIdleLoop");
        EXPECT_EQ(poles.startRight->GetCurrentAnimation(0), "startIdleLoop");
    }
}

// ---------------------------------------------------------------------------------------------

TEST(RaceBall, OnlyTheBallTracksHaveOne) {
    // Two lookups lead to an unlock. The key Beach_Track1_ballUnlock gives the guid
    // ballUnlockBeachTrack1, and the save must then hold guid_ballUnlockBeachTrack1 as true under
    // guids and unlock. Track2 has its ball even with null tables, so it needs neither.
    auto guids = Table::Make();
    auto entry = Table::Make();
    entry->Set("guid", "ballUnlockBeachTrack1");
    guids->Set("Beach_Track1_ballUnlock", entry);
    auto locked = Table::Make();
    auto unlocked = Table::Make();
    unlocked->Ensure("guids")->Ensure("unlock")->Set("guid_ballUnlockBeachTrack1", true);
    EXPECT_TRUE(RaceBall::HasBall("Beach", "Track2", nullptr, nullptr));
    EXPECT_FALSE(RaceBall::HasBall("Beach", "Track1", locked, guids));
    EXPECT_TRUE(RaceBall::HasBall("Beach", "Track1", unlocked, guids));
    EXPECT_FALSE(RaceBall::HasBall("Beach", "Track3", unlocked, guids)) << "no identifier, no ball";
}

TEST(RaceBall, WaitsAtTheStartStopsFarAheadAndEarnsTheRibbonWhenItCameIn) {
    testing::SceneEnvironment env;
    // Only where the ball lies at the moment the player finishes differs: 3 past the line earns
    // the ribbon, 40 short of it does not.
    const struct {
        std::string name;
        double ballFromFinish;  // where the ball lies when the player crosses the line
        bool ribbon;
    } rows[] = {{"ball past the line", 3, true}, {"ball far behind", -40, false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Rig rig(Opt("Track2", true, true, 0));
        const RaceBall& ball = rig.state->GetBall();
        ASSERT_TRUE(ball.Exists());
        auto body = ball.GetBody();
        ASSERT_TRUE(body);
        const double startX = rig.track->GetStartLine().x, startY = rig.track->GetStartLine().y;
        // The ball waits 4 ahead of the start line's x.
        EXPECT_DOUBLE_EQ(ball.GetX(), startX + 4);
        EXPECT_EQ(ball.GetNode()->GetParent(), NodePtr(rig.track->GetLayer("Gameplay")));
        // Before the race it is held a little above the start line, at rest.
        rig.Frames(20);
        EXPECT_DOUBLE_EQ(ball.GetY(), startY + 1);
        EXPECT_DOUBLE_EQ(body->GetVelocityX(), 0);
        EXPECT_DOUBLE_EQ(body->GetVelocityY(), 0);

        ASSERT_TRUE(rig.UntilRace());
        // More than 18 ahead of the player it stops rolling on.
        ball.GetNode()->SetX(rig.Player().x + 19);
        // The node is moved by hand, so the body has to be placed to match it before the next
        // frame; the same pair of calls is needed before the finish.
        Physics::PlaceBody(*ball.GetNode());
        // The speed has to be well above zero, or the check after the frame would prove nothing.
        // At 19 ahead the ball is just over the limit of 18, and its sideways speed must be gone
        // after a single frame.
        body->SetVelocity(200, 30);
        rig.Frame();
        EXPECT_DOUBLE_EQ(body->GetVelocityX(), 0);

        ball.GetNode()->SetX(rig.state->GetFinishX() + r.ballFromFinish);
        Physics::PlaceBody(*ball.GetNode());
        // At rest, so the ball does not roll during the finishing frame and the distance from the
        // row still holds when the ribbon is decided.
        body->SetVelocity(0, 0);
        rig.PlayerFinishes();
        EXPECT_EQ(rig.Count("RACE: ball ribbon"), r.ribbon ? 1 : 0);
        EXPECT_EQ(rig.state->GetInterface()->IsBallModeEnding(), r.ribbon);
        // The medal may sit on any of the score records, so they are combined into one answer.
        bool medal = false;
        for (const auto& record : rig.state->GetInterface()->GetScoreInterfaces()) medal |= record.ballMedal;
        EXPECT_EQ(medal, r.ribbon);
        EXPECT_EQ(rig.state->Tasks().Has("Hide-beach-ball"), r.ribbon);
        // One second is enough for the hiding task to shrink a ribbon ball to a scale of 0.01.
        // Without the ribbon there is no such task and the ball keeps its size.
        rig.Frames(40);
        if (r.ribbon)
            EXPECT_NEAR(ball.GetNode()->GetScale(), 0.01, 1e-9);
        else
            EXPECT_GT(ball.GetNode()->GetScale(), 0.5);
    }
}

// ---------------------------------------------------------------------------------------------

// The game's headless audio for one test.
struct HeadlessAudio {
    // Audio is given the engine and the data table, so both are created first. Clearing the calls
    // last makes every count start from zero, free of what the default setup did.
    HeadlessAudio() {
        G().data = Table::Make();
        G().audioEngine = std::make_unique<platform::AudioEngine>();
        G().audio = std::make_unique<Audio>(*G().audioEngine, G().data, nullptr);
        G().audio->SetDefaultAudio();
        G().audioEngine->ClearCalls();
    }
    // Goes in reverse order, so Audio is destroyed before the engine it refers to. A test declares
    // this ahead of its Rig, which makes the race leave while the audio still exists.
    ~HeadlessAudio() {
        G().audio.reset();
        G().audioEngine.reset();
        G().data.reset();
    }
    platform::AudioEngine& Engine() { return *G().audioEngine; }
    // An empty file name matches calls for any file, as in Count("PauseMusic").
    int Count(const std::string& op, const std::string& file = "") {
        int n = 0;
        for (const auto& c : Engine().Calls()) n += c.op == op && (file.empty() || c.file == file);
        return n;
    }
};

TEST(RaceSound, MusicWaitsForTheStartBirdsSingUntilThenAndStoppingSilencesAll) {
    HeadlessAudio audio;
    // Uses the race's own runners with three opponents, because hand runners arrive at once and
    // would leave no entrance for a bird to sing in.
    Rig rig(Opt("", false, false, 3, false));
    // Built: the tune is loaded and paused at once, the race's sounds preloaded.
    EXPECT_EQ(audio.Count("PlayMusic", PlayState::kMusic), 1);
    EXPECT_EQ(audio.Count("PauseMusic"), 1);
    for (const std::string& file : PlayState::Sounds())
        EXPECT_EQ(audio.Count("PreloadEffect", file), 1) << file;
    EXPECT_EQ(audio.Count("ResumeMusic"), 0);

    // The value -1 means not taken yet. The log line stays in the log once written, so without
    // this mark the count would be taken again on every later frame and could hide birds that sang
    // too late.
    int birdsBeforeGetSet = -1;
    ASSERT_TRUE(rig.Until([&] {
        if (birdsBeforeGetSet < 0 && rig.log.Contains("RACE: get set"))
            birdsBeforeGetSet = audio.Count("PlayEffect", "data/game/sounds/birds1.mp3") +
                                audio.Count("PlayEffect", "data/game/sounds/birds2.mp3");
        return rig.state->GetPhase() == "race";
    }));
    EXPECT_GT(birdsBeforeGetSet, 0) << "the entrance of three opponents lasts long enough for a bird";
    EXPECT_FALSE(rig.state->Tasks().Has("birds"));
    EXPECT_EQ(audio.Count("ResumeMusic"), 1);
    // Another 20 seconds of race, in which the number of bird sounds must not grow.
    rig.Frames(40 * 20);
    EXPECT_EQ(audio.Count("PlayEffect", "data/game/sounds/birds1.mp3") +
                  audio.Count("PlayEffect", "data/game/sounds/birds2.mp3"),
              birdsBeforeGetSet)
        << "no birds once the runners go to the start";

    // The contact handlers' sounds play through the game's audio, unless muted.
    platform::PhysicsShapeDef sensorDef;
    sensorDef.category = kCategoryCharacterSensor;
    platform::PhysicsShape sensor(sensorDef);
    // Both passes expect a count of 1: the first contact plays the sound, and the muted second
    // adds nothing. Each pass makes a new pick-up, so the second contact is not with the one
    // already taken.
    for (bool muted : {false, true}) {
        if (muted) G().audio->Mute();
        platform::PhysicsShapeDef pickDef;
        pickDef.category = kCategoryIngredient;
        platform::PhysicsShape pickUp(pickDef);
        platform::PhysicsContact c;
        c.shapeA = &sensor;
        c.shapeB = &pickUp;
        rig.state->Contacts().Begin(c);
        rig.state->Contacts().NewStep();
        EXPECT_EQ(audio.Count("PlayEffect", "data/game/sounds/ingredient.mp3"), 1) << "muted " << muted;
    }

    // Pause and resume follow the state stack; popping stops the music and every sound.
    rig.state->Pause();
    rig.state->Resume();
    // The totals include the start of the race: one pause when the tune was loaded and one resume
    // when the race began, plus one of each here.
    EXPECT_EQ(audio.Count("PauseMusic"), 2);
    EXPECT_EQ(audio.Count("ResumeMusic"), 2);
    // Only the increase matters, so the count is taken just before leaving.
    const int stops = audio.Count("StopMusic");
    rig.state->ButtonAction(2);
    EXPECT_EQ(audio.Count("StopMusic"), stops + 1);
    EXPECT_EQ(audio.Count("StopAllEffects"), 1);
    // Collects the race here, so that the Rig's destructor finds it gone and does not leave a
    // second time.
    rig.manager.CollectDeleted();
}

TEST(RaceSound, ARematchStartsTheTuneAgain) {
    HeadlessAudio audio;
    // The audio and its list of calls outlive each Rig, so the count equals the race's number: 1
    // after the first is built, 2 after the second.
    for (int race = 1; race <= 2; ++race) {
        Rig rig(Opt("", false, false, 0));
        EXPECT_EQ(audio.Count("PlayMusic", PlayState::kMusic), race);
        rig.state->ButtonAction(3);
        rig.manager.CollectDeleted();
    }
}

// ---------------------------------------------------------------------------------------------

TEST(RacePause, ThePanelIsHiddenUntilThePauseButtonAndEachButtonDoesItsPart) {
    testing::SceneEnvironment env;
    auto analytics = std::make_shared<platform::AnalyticsRecorder>();
    platform::SetAnalytics(analytics);
    HeadlessAudio audio;
    // For each button the row says whether the race leaves and how often the restart callback
    // runs. Exit and restart both leave, and only the restart count tells them apart.
    const struct {
        std::string button;
        bool leaves;
        int restarts;
    } rows[] = {{"resume", false, 0}, {"mute", false, 0}, {"restart", true, 1}, {"exit", true, 0}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.button);
        Rig rig(Opt("", false, true, 0));
        const auto& panel = rig.state->GetPauseInterface();
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->GetParent(), rig.state->GetInterfacesNode());
        EXPECT_EQ(rig.state->GetInterface()->GetParent(), rig.state->GetInterfacesNode());
        EXPECT_FALSE(panel->IsShown());
        for (const char* id : {"resume", "restart", "mute", "exit"})
            EXPECT_FALSE(panel->GetButtonByName(id)->GetSprite()->IsVisible()) << id;
        ASSERT_TRUE(rig.UntilRace());
        testing::Press(*rig.state->GetInterface()->GetButtonByName("pauseMenu"));
        EXPECT_TRUE(panel->IsShown());
        EXPECT_TRUE(rig.state->IsPauseVisible());
        // Drops what was recorded up to the pause, so the single screen record expected after
        // resume can only come from that press.
        analytics->Clear();
        testing::Press(*panel->GetButtonByName(r.button));
        EXPECT_EQ(rig.state->IsLeaving(), r.leaves);
        if (r.button == "resume") {
            EXPECT_FALSE(panel->IsShown());
            ASSERT_EQ(analytics->RecordsOf("screen").size(), 1u);
            EXPECT_EQ(analytics->RecordsOf("screen")[0].name, "TrackRace");
        }
        if (r.button == "mute") {
            EXPECT_TRUE(panel->IsShown());
            EXPECT_TRUE(G().audio->IsMuted());
            EXPECT_TRUE(G().data->GetBool("mute"));
            EXPECT_TRUE(panel->GetButtonByName("mute")->GetSprite()->IsVisible());
            // The second press proves that the button toggles. It also hands the audio back
            // unmuted, which matters because all rows share it.
            testing::Press(*panel->GetButtonByName("mute"));
            EXPECT_FALSE(G().audio->IsMuted());
            EXPECT_FALSE(G().data->GetBool("mute"));
            EXPECT_FALSE(panel->GetButtonByName("mute")->GetSprite()->IsVisible());
        }
        // Everything read through the race comes before this call, since a race that is leaving is
        // destroyed here. Afterwards only the Rig's own members, watch and restarts, are looked
        // at.
        rig.manager.CollectDeleted();
        EXPECT_EQ(rig.watch.expired(), r.leaves);
        EXPECT_EQ(rig.restarts, r.restarts);
    }
    platform::SetAnalytics(nullptr);
}

// ---------------------------------------------------------------------------------------------

TEST(RaceStartGate, TheLoadingScreenHoldsTheRaceUntilItsStartButton) {
    testing::SceneEnvironment env;
    Rig rig(Opt("", false, true, 0));
    const auto& gate = rig.state->GetLoadingScreen();
    ASSERT_TRUE(gate);
    EXPECT_TRUE(gate->IsVisible());
    EXPECT_EQ(gate->GetLocalZ(), 13);
    EXPECT_FALSE(rig.state->IsGateOpen());
    // The race behind it stands still: no task of the race runs, nobody walks in.
    rig.Frames(100);
    EXPECT_FALSE(rig.state->IsGateOpen());
    // This line comes from a task of the race, so its absence shows that the race's tasks are held
    // and not merely hidden behind the screen.
    EXPECT_FALSE(rig.log.Contains("RACE: skip label shown"));
    rig.Frames(30);
    EXPECT_TRUE(rig.state->IsGateOpen()) << "the game's race presses start by itself";
    EXPECT_FALSE(gate->IsVisible());
    EXPECT_EQ(rig.Count("RACE: gate open"), 1);
    ASSERT_TRUE(rig.UntilRace());
}

// ---------------------------------------------------------------------------------------------

TEST(RaceFallOut, TheLabelShowsWhileThePlayerIsBelowTheTrackInTheRace) {
    testing::SceneEnvironment env;
    Rig rig(Opt("", false, true, 0));
    auto label = rig.state->GetInterface()->GetGameBreakerLabel();
    ASSERT_TRUE(label);
    // Before the race a low runner is only held at the start line.
    rig.Frames(5);
    // Far lower than the -12 that counts as a fall during the race, so it is the phase and not the
    // height that keeps the label away.
    rig.Player().y = -20;
    rig.Frames(2);
    EXPECT_FALSE(label->IsVisible());

    ASSERT_TRUE(rig.UntilRace());
    rig.Player().y = -9.9;
    rig.Frame();
    EXPECT_FALSE(label->IsVisible()) << "-9.9 is not out of the track yet";
    // Gives the race a new place to remember, apart from the spot where the runner began. The
    // frame that follows lets it be recorded before the runner is dropped.
    rig.Player().x += 5;
    rig.Player().y = 20;
    rig.Frame();
    const double takeOffX = rig.Player().x;
    // Below the limit, which lies between this value and the -9.9 that was still accepted.
    rig.Player().y = -12;
    rig.Frame();
    EXPECT_TRUE(label->IsVisible());
    EXPECT_TRUE(rig.state->Tasks().Has("ShowGameBreakerLabel"));
    // A hand runner does not climb back by itself, so it stays at -12 for these frames and would
    // start a new fall-out in each one if a running one did not block it.
    rig.Frames(5);
    EXPECT_EQ(rig.Count("RACE: fell out"), 1) << "one fall-out at a time";
    // After its fade in and hold the runner is back 3 above where it last stood.
    rig.Frames(30);
    EXPECT_DOUBLE_EQ(rig.Player().x, takeOffX);
    // Height 20 is where the runner last stood; the 3 above it is divided by the aspect
    // coefficient.
    EXPECT_DOUBLE_EQ(rig.Player().y, 20 + 3 / Units::GetAspectCoefficient());
    // The text fades out and the task ends; a runner that stays up starts nothing more.
    rig.Frames(40 * 6);
    EXPECT_FALSE(label->IsVisible());
    EXPECT_FALSE(rig.state->Tasks().Has("ShowGameBreakerLabel"));
    EXPECT_EQ(rig.Count("RACE: fell out"), 1);
}

// ---------------------------------------------------------------------------------------------

TEST(RaceSkipLabel, GoneDuringTheRaceBackWhenTheFinishOffersTheSkip) {
    testing::SceneEnvironment env;
    // One opponent is needed: the skip is offered after the finish only while somebody is still
    // out.
    Rig rig(Opt("", false, true, 1));
    const auto& hud = rig.state->GetInterface();
    auto text = hud->GetLabelByName("skip-waiting-text");
    auto button = hud->GetButtonByName("skip");
    ASSERT_TRUE(rig.Until([&] { return rig.log.Contains("RACE: ready"); }));
    EXPECT_TRUE(text->IsVisible());
    EXPECT_TRUE(button->IsVisible());
    ASSERT_TRUE(rig.UntilRace());
    // The button has to go at once, while the text may take up to the 40 frames below, one second,
    // to disappear.
    EXPECT_FALSE(button->IsVisible()) << "the skip area would take the first jump";
    rig.Frames(40);
    EXPECT_FALSE(text->IsVisible());
    // Ten more seconds make sure that neither comes back in the middle of the race.
    rig.Frames(400);
    EXPECT_FALSE(text->IsVisible());
    EXPECT_FALSE(button->IsVisible());
    // The player in first with an opponent still out: the skip is offered again.
    rig.PlayerFinishes();
    EXPECT_TRUE(text->IsVisible());
    EXPECT_TRUE(button->IsVisible());
    // Skipping finishes the opponent at once.
    testing::Press(*button);
    EXPECT_TRUE(rig.state->GetSkip()) << "the skip area sets the race's skip";
}

// ---------------------------------------------------------------------------------------------

TEST(RaceTutorial, TheFirstRaceWaitsForItsThreeCardsAndClearsTheFlag) {
    testing::SceneEnvironment env;
    testing::TempDir saves;  // the cleared flag is written out
    platform::SetWritablePath(saves.Path().string());
    const std::string screen = testing::SourcePath("tests/game/race/game-play-tutorial.xml");
    // A lesson needs both the flag and a screen that can be loaded. With the screen missing, the
    // race runs as usual and the flag stays set, so the lesson is still owed.
    const struct {
        std::string name;
        bool flag;
        std::string screen;
        bool lesson;
    } rows[] = {{"flag set", true, screen, true},
                {"flag cleared", false, screen, false},
                {"no screen to show", true, "no/such/tutorial.xml", false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // Must be in place before the Rig is built, because the flag decides whether the race
        // creates a lesson.
        G().data = Table::Make();
        G().data->Ensure("player")->Ensure("tutorials")->Set("gamePlay", r.flag);
        Rig rig(Opt("", false, true, 0, true, r.screen));
        ASSERT_TRUE(rig.Until([&] { return rig.log.Contains("RACE: ready"); }));
        const auto& lesson = rig.state->GetTutorial();
        EXPECT_EQ(lesson != nullptr, r.lesson);
        if (!r.lesson) {
            EXPECT_TRUE(rig.log.Contains("RACE: skip label shown"));
            EXPECT_TRUE(rig.UntilRace());
            EXPECT_EQ(G().data->GetTable("player")->GetTable("tutorials")->GetBool("gamePlay"), r.flag);
            continue;
        }
        EXPECT_FALSE(rig.log.Contains("RACE: skip label shown")) << "the lesson replaces the skip hint";
        auto& tasks = rig.state->Tasks();
        auto card = [&](const char* id) { return lesson->GetInterface()->GetSpriteByName(id); };
        EXPECT_TRUE(card("boost")->IsVisible());
        EXPECT_FALSE(card("jump")->IsVisible());
        EXPECT_FALSE(lesson->GetFinger()->IsVisible());
        EXPECT_EQ(lesson->GetFinger()->GetCurrentAnimation(0), "tap");
        // The finger hints after four seconds of waiting.
        rig.Frames(40 * 4 + 2);
        EXPECT_TRUE(lesson->GetFinger()->IsVisible());
        EXPECT_DOUBLE_EQ(card("boost")->GetRotation(), 365);
        EXPECT_NEAR(card("boost")->GetX(), 0.55, 1e-9);
        // The race waits for the lesson however long it takes.
        rig.Frames(40 * 20);
        EXPECT_EQ(rig.state->GetPhase(), "preRace");
        EXPECT_FALSE(rig.log.Contains("RACE: get set"));
        // Pressing the background and calling Touch both move on by one card: the press brings up
        // jump and the direct call brings up doubleJump, where the step is 3.
        testing::Press(*lesson->GetInterface()->GetButtonByName("background"));
        EXPECT_FALSE(lesson->GetFinger()->IsVisible());
        EXPECT_TRUE(card("jump")->IsVisible());
        lesson->Touch();
        EXPECT_TRUE(card("doubleJump")->IsVisible());
        EXPECT_EQ(lesson->GetStep(), 3);
        // Leaving needs the last card to have settled.
        lesson->Touch();
        EXPECT_TRUE(lesson->IsRunning());
        // The end of the card's rotation task marks it as settled. The limit of 200 frames, 5
        // seconds, makes a card that never settles fail quickly.
        ASSERT_TRUE(rig.Until([&] { return !tasks.Has("doubleJump-tutorial-jump-rotation"); }, 200));
        lesson->Touch();
        EXPECT_FALSE(lesson->IsRunning());
        EXPECT_FALSE(lesson->GetInterface()->IsVisible());
        // Finishing the lesson clears the flag in memory and also writes the save file, so the
        // next race would start without it.
        EXPECT_FALSE(G().data->GetTable("player")->GetTable("tutorials")->GetBool("gamePlay"));
        EXPECT_TRUE(std::filesystem::exists(saves.Path() / "data.xml"));
        EXPECT_TRUE(rig.UntilRace());
        G().data.reset();
    }
    G().data.reset();
    platform::SetWritablePath("");
}

// ---------------------------------------------------------------------------------------------

TEST(RaceCameraMoves, StaysForTheEntranceSwingsToTheStartFollowsTheRaceAndEndsAtTheFinish) {
    // No opponents and a hand-moved player, so the camera's targets change only when the test
    // changes them.
    Rig rig(Opt("Track1", false, false, 0));
    const auto& camera = rig.track->GetRaceCamera();
    ASSERT_TRUE(camera);
    auto gameplay = rig.track->GetLayer("Gameplay");
    const double x0 = camera->GetX();
    // The entrance: the camera keeps its x, only its height follows the player.
    ASSERT_TRUE(rig.Until([&] { return rig.log.Contains("RACE: get set"); }));
    EXPECT_DOUBLE_EQ(camera->GetX(), x0);
    EXPECT_DOUBLE_EQ(camera->GetY(), camera->FollowHeight(rig.Player().y, gameplay->GetY()));
    // (From further back, to see it move.)
    camera->SetX(x0 - 10);
    ASSERT_TRUE(rig.Until([&] { return rig.state->Tasks().Has("movecameratostartline"); }));
    EXPECT_DOUBLE_EQ(camera->GetX(), x0 - 10);
    // 60 frames are 1500 of the 2000 ms, so the camera must be strictly between its two ends. The
    // next wait allows 40 more frames, enough for the remaining 500 ms.
    rig.Frames(60);
    EXPECT_GT(camera->GetX(), x0 - 10);
    EXPECT_LT(camera->GetX(), camera->AheadOf(rig.Player().x)) << "eases in over 2000 ms";
    ASSERT_TRUE(rig.Until([&] { return !rig.state->Tasks().Has("movecameratostartline"); }, 40));
    EXPECT_DOUBLE_EQ(camera->GetX(), camera->AheadOf(rig.Player().x));
    // The race: ahead of the player in every frame, wherever it is put.
    ASSERT_TRUE(rig.UntilRace());
    // The last step jumps by 48.5 in one frame and the camera has to be there in that same frame,
    // so nothing is eased during the race. Its lead is a sixth of its z.
    for (double x : {30.0, 31.5, 80.0}) {
        rig.Player().x = x;
        rig.Frame();
        EXPECT_DOUBLE_EQ(camera->GetX(), x + camera->GetZ() / 6);
    }
    // The finish: 800 ms to the finish line, and there it stays.
    rig.PlayerFinishes();
    EXPECT_TRUE(rig.state->Tasks().Has("Move-cameraX-for-counting"));
    EXPECT_TRUE(rig.state->Tasks().Has("Move-cameraY-for-counting"));
    // 800 ms are 32 frames, and the limit of 40 leaves a little room. The height is checked as
    // soon as the x task ends, so it must have arrived by then as well.
    ASSERT_TRUE(rig.Until([&] { return !rig.state->Tasks().Has("Move-cameraX-for-counting"); }, 40));
    // The line's position is relative to the Gameplay layer, so the layer's own offset is added
    // before the camera's 10 ahead and 3 up.
    const double fx = rig.track->GetFinishLine().x + gameplay->GetX() + 10;
    const double fy = rig.track->GetFinishLine().y + gameplay->GetY() + 3;
    EXPECT_DOUBLE_EQ(camera->GetX(), fx);
    EXPECT_DOUBLE_EQ(camera->GetY(), fy);
    // Moves the player well away, which would drag the camera along if it were still following.
    rig.Player().x += 30;
    rig.Frames(3);
    EXPECT_DOUBLE_EQ(camera->GetX(), fx);
}

}  // namespace
}  // namespace Vesk
