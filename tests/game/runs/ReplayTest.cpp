#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/TaskTable.h"
#include "game/race/Enemy.h"
#include "game/race/RunnerTestSupport.h"
#include "game/runs/DiskRunStore.h"
#include "platform/files/FileUtils.h"
#include "support/TestSupport.h"

using Vesk::DiskRunStore;
using Vesk::Enemy;
using Vesk::EnemyParams;
using Vesk::PlayerParams;
using Vesk::SavedRun;
using Vesk::testing::FlatRace;
using Vesk::testing::kAspect;
using Vesk::testing::kFrameMs;

namespace {

struct Sample {
    double t, x, y;
    int state;
};

// The player races a while, jumping now and then; its run is saved in the save folder, read
// back as an opponent's run and replayed on the same clock: the opponent goes where it went.
TEST(Replay, SavedRunOfThePlayerReplaysAlongItsPath) {
    Vesk::testing::TempDir dir;
    Vesk::platform::SetWritablePath(dir.Path().string());
    auto store = std::make_shared<DiskRunStore>();
    std::vector<Sample> path;
    {
        PlayerParams p;
        p.runStore = store;
        p.trackKey = [] { return std::string("Beach_Track1"); };
        FlatRace race(p);
        race.Frames(10, "preRace");
        race.player->StartRunning(race.tasks);
        for (int i = 0; i < 240; ++i) {
            if (i == 60 || i == 150 || i == 160) race.Touch();
            const double t = race.clock;
            race.Frame();
            path.push_back({t, race.player->GetX(), race.player->GetY(), race.player->GetAnimationState()});
        }
        race.player->SetTime(race.clock);
        race.player->SetFinished();
        for (int i = 0; i < 300 && (i == 0 || race.tasks.IsLive(SavedRun::GetSavingCoroutineName())); ++i)
            race.Frame("postRace");
        ASSERT_FALSE(race.tasks.IsLive(SavedRun::GetSavingCoroutineName()));
    }
    ASSERT_GT(path.back().x - path.front().x, 0.5) << "the runner got somewhere";
    double highest = 0;
    for (const Sample& s : path) highest = std::max(highest, s.y - path.front().y);
    ASSERT_GT(highest, 1) << "and jumped";

    DiskRunStore fresh;
    auto runs = SavedRun::ReadTrackRuns(fresh.ReadIndex(), "Beach_Track1");
    ASSERT_TRUE(runs.record);
    auto run = SavedRun::Load(fresh, *runs.record);
    ASSERT_TRUE(run);
    ASSERT_EQ(run->GetFrames()->size(), path.size());

    EnemyParams ep;
    ep.id = "ghost";
    ep.characterId = "fennok";
    ep.savedRun = run;
    auto ghost = Enemy::Create(ep);
    Vesk::TaskTable tasks;
    // Three decimals of x times a, and of the time, are kept in the file: the ghost is asked a
    // hundredth of a millisecond early so that the rounding of a frame's time cannot put the frame
    // behind the clock.
    const double tolerance = 0.001;
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        SCOPED_TRACE(i);
        ghost->Update("race", 1e9, path[i].t - 0.01, nullptr, tasks);
        EXPECT_NEAR(ghost->GetX(), path[i].x, tolerance);
        EXPECT_NEAR(ghost->GetY(), path[i].y, tolerance);
        EXPECT_EQ(ghost->GetAnimationState(), path[i].state);
        // Between two frames it lies between the two places.
        ghost->Update("race", 1e9, path[i].t + kFrameMs / 2, nullptr, tasks);
        EXPECT_NEAR(ghost->GetX(), (path[i].x + path[i + 1].x) / 2, tolerance);
        EXPECT_NEAR(ghost->GetY(), (path[i].y + path[i + 1].y) / 2, tolerance);
    }
    Vesk::platform::SetWritablePath("");
}

}  // namespace
