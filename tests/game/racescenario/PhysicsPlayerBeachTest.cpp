#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "RecordedTimes.h"
#include "engine/core/Frame.h"
#include "engine/meta/Units.h"
#include "engine/state/Manager.h"
#include "game/Globals.h"
#include "game/physics/Physics.h"
#include "game/race/EnemyRunner.h"
#include "game/race/Participant.h"
#include "game/race/PhysicsRunner.h"
#include "game/race/Player.h"
#include "game/runs/RunFile.h"
#include "game/states/PlayState.h"
#include "game/tracks/Track.h"
#include "game/tracks/TrackDescription.h"
#include "platform/files/FileUtils.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PhysicsWorldBody.h"
#include "support/TestSupport.h"

namespace Vesk {
namespace {

constexpr double kFrameMs = 25;

// One beach race with the physics player, stepped by hand at a fixed frame time.
class BeachRace {
public:
    explicit BeachRace(const std::string& trackUid, std::vector<states::PlayState::RunForBot> runs = {},
                       std::vector<std::string> bots = {}) {
        platform::AddDefaultSearchRoots();
        Units::Set(1920, 0.5625, 1);
        G().global = Table::Make();
        auto world = std::make_shared<platform::PhysicsWorld>(Physics::RaceWorldDef());
        Physics::ConnectWorld(world.get());
        TrackParams params;
        params.areaUid = "Beach";
        params.trackUid = trackUid;
        states::PlayState::Def def;
        def.players = {{"Player", "fox", false}};
        def.track = Track::Create(params);
        def.world = world;
        def.manager = &manager_;
        def.seed = 11;
        def.runs = std::move(runs);
        def.botCharacters = std::move(bots);
        auto race = std::make_shared<states::PlayState>(def);
        manager_.LoadGameState("PlayState", race);
        manager_.PushGameState("PlayState");
        race_ = race.get();
        SetDelta(kFrameMs);
    }
    ~BeachRace() {
        race_->ButtonAction(2);
        manager_.CollectDeleted();
        Physics::ConnectWorld(nullptr);
        G().global.reset();
    }

    states::PlayState& Race() { return *race_; }
    Vesk::PhysicsRunner* Runner() { return dynamic_cast<Vesk::PhysicsRunner*>(race_->GetPlayer().get()); }
    void Frame() {
        manager_.Update();
        manager_.CollectDeleted();
    }
    // Frames until the race phase begins (the entrance and the countdown).
    void UntilRace() {
        for (int i = 0; i < 40 * 60 && race_->GetPhase() == "preRace"; ++i) Frame();
    }

private:
    Manager manager_;
    states::PlayState* race_ = nullptr;
};

// A replay that runs exactly where the player runs: what an opponent on the player's own earlier
// run looks like from the start.
states::PlayState::RunForBot ReplayAlongThePlayer(double startY) {
    auto frames = std::make_shared<RunFrames>();
    for (int i = 0; i < 2400; ++i) {
        RunFrame f;
        f.x = 18 + i * 0.2;
        f.y = startY;
        f.t = i * kFrameMs;
        f.a = 1;
        frames->push_back(f);
    }
    return {frames, 2400 * kFrameMs, 10};
}

TEST(PhysicsPlayerBeach, ThePlayerIsDrawnInFrontOfOpponentsOnItsOwnRun) {
    const double startY = 20;
    BeachRace race("Track1", {ReplayAlongThePlayer(startY), ReplayAlongThePlayer(startY)}, {"bunny", "cat"});
    race.UntilRace();
    ASSERT_EQ(race.Race().GetPhase(), "race");
    const auto& opponents = race.Race().GetOpponents();
    ASSERT_EQ(opponents.size(), 2u);
    auto* runner = race.Runner();
    ASSERT_NE(runner, nullptr);
    const double playerZ = runner->GetPlayer()->GetLocalZ();
    std::vector<double> zs;
    for (const auto& o : opponents) {
        auto* enemy = dynamic_cast<EnemyRunner*>(o.get());
        ASSERT_NE(enemy, nullptr);
        // Same parent, so the z decides: equal z would draw the later-added opponent on top.
        ASSERT_EQ(enemy->GetEnemy()->GetParent(), runner->GetPlayer()->GetParent());
        EXPECT_LT(enemy->GetEnemy()->GetLocalZ(), playerZ);
        zs.push_back(enemy->GetEnemy()->GetLocalZ());
    }
    EXPECT_NE(zs[0], zs[1]) << "two opponents on one spot would flicker over each other";
}

TEST(PhysicsPlayerBeach, IsTheRacesLocalRunnerAndRunsAtTheTracksSpeed) {
    testing::LogCapture log;
    BeachRace beach("Track1");
    ASSERT_NE(beach.Runner(), nullptr) << "the race's default local runner is the physics player";
    beach.UntilRace();
    ASSERT_EQ(beach.Race().GetPhase(), "race");
    const double x0 = beach.Runner()->GetX();
    for (int i = 0; i < 80; ++i) beach.Frame();  // 2 s, no touch: the first gap begins at 30
    const double x2 = beach.Runner()->GetX();
    // The body runs up to full speed in 0.85 s, then about 4 units a second (the tracks' pace).
    EXPECT_GT(x2 - x0, 2 * 3.0);
    EXPECT_LT(x2 - x0, 2 * 5.0);
    EXPECT_GT(beach.Runner()->GetY(), 19.5) << "the runner sank into the flat ground at 20";
    EXPECT_LT(beach.Runner()->GetY(), 20.5);
}

TEST(PhysicsPlayerBeach, TouchesJumpAndASecondTouchWhileRisingJumpsAgain) {
    testing::LogCapture log;
    BeachRace beach("Track1");
    beach.UntilRace();
    for (int i = 0; i < 40; ++i) beach.Frame();
    const auto& player = beach.Runner()->GetPlayer();
    const double ground = player->GetY();
    beach.Race().Touch();
    beach.Frame();
    EXPECT_EQ(player->GetJumping(), 1);
    double top = ground;
    for (int i = 0; i < 6; ++i) {
        beach.Frame();
        top = std::max(top, player->GetY());
    }
    ASSERT_GT(player->GetBody()->GetVelocityY(), 0) << "still rising";
    beach.Race().Touch();
    beach.Frame();
    EXPECT_EQ(player->GetJumping(), 2);
    EXPECT_EQ(player->GetAnimationState(), Participant::DOUBLEJUMP);
    // A third touch does nothing; the runner comes down on its feet and may jump again.
    beach.Race().Touch();
    EXPECT_EQ(player->GetJumping(), 2);
    int frames = 0;
    for (; frames < 120 && !beach.Runner()->IsOnGround(); ++frames) {
        beach.Frame();
        top = std::max(top, player->GetY());
    }
    EXPECT_GT(top, ground + 3) << "two jumps lift the runner higher than one";
    EXPECT_TRUE(beach.Runner()->IsOnGround());
    EXPECT_NEAR(player->GetY(), ground, 0.3);
    EXPECT_EQ(player->GetJumping(), 0);
}

TEST(PhysicsPlayerBeach, AFallIntoAGapPutsTheRunnerBackOnTheTrack) {
    testing::LogCapture log;
    BeachRace beach("Track1");
    beach.UntilRace();
    Vesk::PhysicsRunner& runner = *beach.Runner();
    // No touch at all: the runner drops into the first gap (30 to 33).
    int frames = 0;
    while (runner.GetY() >= Vesk::PhysicsRunner::kFallOutY && frames++ < 40 * 20) beach.Frame();
    ASSERT_LT(runner.GetY(), Vesk::PhysicsRunner::kFallOutY) << "the runner never fell";
    const std::optional<RewindPoint> footing = runner.GetFooting();
    ASSERT_TRUE(footing);
    EXPECT_LT(footing->x, 30.5) << "it last stood before the gap";
    beach.Frame();
    EXPECT_EQ(runner.GetFallOuts(), 1);
    EXPECT_TRUE(runner.IsFallingOut());
    // Held still, then put back where it stood three seconds before it last stood (the start here).
    double lowest = runner.GetY();
    for (int i = 0; i < 40 && runner.GetY() < 0; ++i) {
        beach.Frame();
        lowest = std::min(lowest, runner.GetY());
    }
    EXPECT_GT(lowest, -13) << "the body is held while the text shows";
    ASSERT_GT(runner.GetY(), 19);
    EXPECT_LT(runner.GetX(), 30);
    EXPECT_LE(runner.GetX(), footing->x);
    // It lands on the ground and runs on; one fall-out, and its run is no longer saved to a file.
    for (int i = 0; i < 40; ++i) beach.Frame();
    EXPECT_NEAR(runner.GetY(), 20, 0.5);
    EXPECT_EQ(runner.GetFallOuts(), 1);
    // The recording was cut back to the respawn point and goes on from there, in time order.
    const RunFrames& frames2 = runner.GetRecordedFrames();
    ASSERT_GT(frames2.size(), 2u);
    for (std::size_t i = 1; i < frames2.size(); ++i) ASSERT_GT(frames2[i].t, frames2[i - 1].t) << i;
    // The frames of the three seconds before it last stood and of the fall are gone: the clock
    // jumps there while the place goes on from where it was put back.
    bool cut = false;
    for (std::size_t i = 1; i < frames2.size(); ++i)
        cut |= frames2[i].t - frames2[i - 1].t > 3000 && std::abs(frames2[i].x - frames2[i - 1].x) < 1;
    EXPECT_TRUE(cut) << "the recording was cut back to the respawn point";
    EXPECT_LT(frames2.back().x, 30 * Units::GetAspectCoefficient());
}

TEST(PhysicsPlayerBeach, RecordsOneRunFramePerRaceFrameFromTheStartWord) {
    testing::LogCapture log;
    BeachRace beach("Track1");
    beach.UntilRace();
    Vesk::PhysicsRunner& runner = *beach.Runner();
    for (int i = 0; i < 60; ++i) {
        if (i == 30) beach.Race().Touch();
        beach.Frame();
    }
    // The frame of the start word counts too.
    const RunFrames& frames = runner.GetRecordedFrames();
    ASSERT_EQ(frames.size(), 61u);
    EXPECT_EQ(frames.front().t, 0);
    const double a = Units::GetAspectCoefficient();
    bool jumped = false;
    for (std::size_t i = 1; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(frames[i].t - frames[i - 1].t, kFrameMs);
        EXPECT_GE(frames[i].x, frames[i - 1].x);
        EXPECT_GE(frames[i].aF, 0.7);
        EXPECT_GE(frames[i].a, Participant::RUN);
        EXPECT_LE(frames[i].a, Participant::FALL);
        jumped |= frames[i].a == Participant::JUMP;
    }
    EXPECT_TRUE(jumped);
    EXPECT_DOUBLE_EQ(frames.back().x, runner.GetX() * a);
}

// The race tool's autopilot over both beach tracks: every race finishes within the times the
// tracks' recorded runs span, and a careless pilot still gets home.
TEST(PhysicsPlayerBeach, TheAutopilotFinishesBothBeachTracks) {
    const std::string tool = std::string(FENNOK_BIN_DIR) + "/fennok-race";
    if (!std::filesystem::exists(tool)) GTEST_SKIP() << "fennok-race is not built";
    platform::AddDefaultSearchRoots();
    static const std::regex line(R"(race \d+: time \d+:\d\d:\d\d \((\d+) ms\))");
    const struct {
        const char* track;
        const char* args;
        int races;
        bool inRange;
    } rows[] = {
        {"Track1", "--physics --autopilot 0.9 --runs 3 --seed 2", 3, true},
        {"Track2", "--autopilot 0.9 --runs 3", 3, true},
        {"Track2", "--physics --autopilot 0.2 --runs 2 --seed 5", 2, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.track) + " " + r.args);
        const auto [fastest, slowest] = testing::RecordedTimesOf(r.track);
        const testing::ProgramRun run =
            testing::RunCommand("'" + tool + "' Beach/" + r.track + " " + r.args + " 2>&1");
        EXPECT_EQ(run.status, 0) << run.output;
        int races = 0;
        for (auto it = std::sregex_iterator(run.output.begin(), run.output.end(), line);
             it != std::sregex_iterator(); ++it, ++races) {
            const double ms = std::stod((*it)[1]);
            if (r.inRange) {
                EXPECT_GE(ms, fastest) << run.output;
                EXPECT_LE(ms, slowest) << run.output;
            } else {
                EXPECT_GT(ms, fastest) << run.output;
            }
        }
        EXPECT_EQ(races, r.races) << run.output;
        // The race's contact handlers fed the body's pick-ups and hits; the pilot boosted.
        static const std::regex stats(
            R"(race \d+: picked up (\d+), hits (\d+), boosts (\d+), fall-outs (\d+))");
        int pickedUp = 0, hits = 0, boosts = 0, lines = 0;
        for (auto it = std::sregex_iterator(run.output.begin(), run.output.end(), stats);
             it != std::sregex_iterator(); ++it, ++lines) {
            pickedUp += std::stoi((*it)[1]);
            hits += std::stoi((*it)[2]);
            boosts += std::stoi((*it)[3]);
        }
        EXPECT_EQ(lines, r.races) << run.output;
        EXPECT_GT(pickedUp, 0) << run.output;
        EXPECT_GT(boosts, 0) << run.output;
        if (!r.inRange) {
            EXPECT_GT(hits, 0) << run.output;
        }
    }
}

}  // namespace
}  // namespace Vesk
