#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <pugixml.hpp>

#include "engine/core/Frame.h"
#include "engine/meta/Units.h"
#include "engine/state/Manager.h"
#include "engine/xml/DataConverter.h"
#include "game/Globals.h"
#include "game/online/DesktopGameService.h"
#include "game/online/GameSharingService.h"
#include "support/RecordingAchievementManager.h"
#include "game/race/Autopilot.h"
#include "game/race/SingleRace.h"
#include "game/results/PostRaceSequence.h"
#include "game/results/TotalScoreInterface.h"
#include "game/runs/DiskRunStore.h"
#include "game/runs/SavedRun.h"
#include "game/save/DataTable.h"
#include "game/states/PlayState.h"
#include "platform/files/FileUtils.h"
#include "support/RaceGlobals.h"
#include "support/TestSupport.h"

namespace Vesk {
namespace {

// Whole single races on Beach/Track1 with the game's own globals over a fresh save folder: the
// results run to the end and what they grant is on disk.
class RaceResultsScenario : public ::testing::Test {
protected:
    void SetUp() override {
        testing::SetUpRaceGlobals(saves_.Path());
        // Beach/Track1 opens with the last Fennokhouse track's win; medals count on open tracks only.
        testing::HoldMedal("medal_Fennokhouse_Track4_win");
        Globals& g = G();
        // A signed-out service whose board fetches end at once (the frames here do not poll it).
        DesktopGameServiceDef desktop;
        desktop.fetchFrames = 0;
        GameSharingServiceDef gss;
        gss.leaderboardsXml = "data/game/res/gss/leaderboards.xml";
        gss.native = std::make_shared<DesktopGameService>(desktop);
        g.gssService = std::make_shared<GameSharingService>(gss);
        g.achievements = std::make_unique<Vesk::testing::RecordingAchievementManager>();
        SetDelta(25);
    }
    void TearDown() override {
        ResetGlobals();
        platform::SetWritablePath("");
        SetDelta(0);
    }

    struct Outcome {
        double time = 0;
        int score = 0;
        std::size_t opponents = 0;
        std::vector<double> opponentTimes;
        bool resultsDone = false;
        bool fellOut = false;
    };
    // A seed whose race the autopilot runs a little slower than the first one's.
    static constexpr unsigned kSlowerSeed = 11;

    // One race flown by the autopilot, which takes over only after `carelessMs` of the race (until
    // then the runner runs into whatever comes), and skip once the player is in; the total-score
    // board is touched away once it is shown. Ends when the results are done.
    Outcome Race(unsigned seed, double carelessMs) {
        Manager manager;
        Vesk::SingleRaceRequest request;
        request.manager = &manager;
        request.seed = seed;
        states::PlayState::Def def = Vesk::MakeSingleRace(request);
        def.runSaveSettings.wallClock = [] { return 1767225600LL; };
        def.runSaveSettings.randomChars = [] { return std::string("AbC1"); };
        auto race = std::make_shared<states::PlayState>(def);
        manager.LoadGameState("PlayState", race);
        manager.PushGameState("PlayState");
        states::PlayState* state = race.get();
        Outcome out;
        Vesk::Autopilot pilot(0.9, seed);
        testing::LogCapture log;
        for (int frame = 0; frame < 40 * 300; ++frame) {
            if (state->GetRaceTime() >= carelessMs) pilot.Frame(*state);
            if (state->GetPhase() == "postRace") {
                if (!state->GetFinish().AllFinished()) state->SetSkip(true);
                auto* results = state->GetResults();
                if (results && results->TotalScore() && results->TotalScore()->IsShown()) state->Touch();
                if (results && results->IsDone()) {
                    out.resultsDone = true;
                    break;
                }
            }
            manager.Update();
            manager.CollectDeleted();
        }
        out.fellOut = log.Contains("RACE: fell out");
        out.time = state->GetPlayer()->GetFinishTime();
        out.score = state->GetPlayer()->GetFinishScore();
        out.opponents = state->GetOpponents().size();
        for (const auto& o : state->GetOpponents()) out.opponentTimes.push_back(o->GetFinishTime());
        state->ButtonAction(2);
        manager.CollectDeleted();
        return out;
    }

    testing::TempDir saves_;
};

TEST_F(RaceResultsScenario, ResultsAreSavedAndTheRunComesBackAsAnOpponent) {
    const double ingredientsBefore = G().data->GetTable("player")->GetNumber("ingredients");
    Outcome first = Race(5, 0);
    ASSERT_TRUE(first.resultsDone);
    EXPECT_GT(first.time, 40000);
    EXPECT_LT(first.time, 70000);
    // Without earlier runs the opponents are three of the track's six shipped recordings.
    EXPECT_EQ(first.opponents, 3u);

    // The save file on disk, not the save data in memory.
    TablePtr saved = DataTable::Create(":data.xml");
    ASSERT_TRUE(saved);
    const std::string track = "guid_" + G().GUIDS->GetTable("Beach_Track1")->GetText("guid");
    TablePtr guids = saved->GetTable("guids");
    ASSERT_TRUE(guids);
    EXPECT_EQ(guids->GetTable("finished")->GetNumber(track), 1);
    // The medals won are saved with the race (what is won depends on the recordings raced).
    for (const char* medal : {"time", "ingredients", "win"}) {
        TablePtr id = G().GUIDS->GetTable(std::string("medal_Beach_Track1_") + medal);
        ASSERT_TRUE(id) << medal;
        const TablePtr memory = G().data->GetTable("guids")->GetTable("medals");
        EXPECT_EQ(guids->GetTable("medals")->GetNumber("guid_" + id->GetText("guid")),
                  memory ? memory->GetNumber("guid_" + id->GetText("guid")) : 0)
            << medal;
    }
    EXPECT_GT(saved->GetTable("player")->GetNumber("ingredients"), ingredientsBefore + first.score);

    // The run is in the run index as the track's record, and its file reads back.
    DiskRunStore store;
    TrackRuns runs = SavedRun::ReadTrackRuns(store.ReadIndex(), "Beach_Track1");
    ASSERT_TRUE(runs.record);
    EXPECT_NEAR(runs.record->time, first.time, 0.01);
    EXPECT_TRUE(runs.recent.empty());
    auto run = SavedRun::Load(store, *runs.record);
    ASSERT_TRUE(run);
    EXPECT_GT(run->GetFrames()->size(), 100u);

    // A careless start falls into the first gap: the race still counts and pays, but a run with a
    // fall-out is not kept.
    Outcome careless = Race(6, 4000);
    ASSERT_TRUE(careless.resultsDone);
    EXPECT_TRUE(careless.fellOut);
    EXPECT_EQ(DataTable::Create(":data.xml")->GetTable("guids")->GetTable("finished")->GetNumber(track), 2);
    TrackRuns after = SavedRun::ReadTrackRuns(store.ReadIndex(), "Beach_Track1");
    EXPECT_EQ(after, runs);

    // A record alone is drawn only among the track's recordings: the next race has three of them,
    // is a little slower, and its run becomes the latest run.
    Outcome second = Race(kSlowerSeed, 0);
    ASSERT_TRUE(second.resultsDone);
    EXPECT_FALSE(second.fellOut);
    EXPECT_EQ(second.opponents, 3u);
    ASSERT_GT(second.time, first.time);
    runs = SavedRun::ReadTrackRuns(store.ReadIndex(), "Beach_Track1");
    ASSERT_EQ(runs.recent.size(), 1u);
    EXPECT_NEAR(runs.recent.front().time, second.time, 0.01);

    // The race after that replays the latest run as its opponent, finishing at the recorded time.
    Outcome third = Race(7, 0);
    ASSERT_TRUE(third.resultsDone);
    ASSERT_EQ(third.opponents, 3u);
    bool latest = false;
    for (double t : third.opponentTimes) latest = latest || std::fabs(t - second.time) < 0.01;
    EXPECT_TRUE(latest) << second.time;
}

// The desktop game in an offscreen window over a save folder that already holds two runs of the
// track: its first race has an opponent replaying the latest of them.
TEST_F(RaceResultsScenario, TheWindowRaceReplaysTheLatestRunAsAnOpponent) {
    Outcome fast = Race(5, 0);
    Outcome slower = Race(kSlowerSeed, 0);
    ASSERT_TRUE(fast.resultsDone && slower.resultsDone);
    ASSERT_GT(slower.time, fast.time);

    testing::TempDir home;
    const std::filesystem::path folder = home.Path() / "VantorGames" / "Fennok";
    std::filesystem::create_directories(folder);
    std::filesystem::copy(saves_.Path(), folder, std::filesystem::copy_options::recursive);
    const std::filesystem::path out = testing::TestOutputDir();
    const std::string script = (home.Path() / "race.keys").string();
    {
        std::ofstream keys(script);
        for (int f : {1000, 1500})
            keys << f << " shot " << (out / ("window-opponent-" + std::to_string(f) + ".png")).string()
                 << "\n";
    }
    const std::string command =
        "cd " + std::string(FENNOK_BUILD_DIR) +
        // Mesa's drivers leave allocations no one can free; address checks stay on.
        " && ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "
        "FENNOK_OFFLINE=1 FENNOK_NOT_DEV_MACHINE=1 XDG_DATA_HOME=" +
        home.Path().string() +
        " bin/fennok --race Beach/Track1 --delta 0.025 --frames 3200 --autopilot 0.9 --keys " + script +
        " 2>&1";
    testing::ProgramRun run = testing::RunCommand(command);
    ASSERT_EQ(run.status, 0) << run.output;
    // Three opponents: the latest run and two of the track's recordings.
    std::vector<std::string> opponents;
    for (const std::string& line : run.Lines())
        if (line.rfind("RACE: opponent ", 0) == 0) opponents.push_back(line.substr(15));
    ASSERT_EQ(opponents.size(), 3u) << run.output;
    // One comes in at the time of the run it replays: the run's frames carry the clock the runners
    // read (the one of the frame before), its time the clock after the frame of the finish, so the
    // replay may come in one frame (25 ms) before it.
    bool finished = false;
    for (const std::string& opponent : opponents) {
        const std::string prefix = "RACE: finished " + opponent + " ";
        for (const std::string& line : run.Lines())
            if (line.rfind(prefix, 0) == 0) {
                const double ms = std::stod(line.substr(prefix.size()));
                finished = finished || (ms <= slower.time && ms >= slower.time - 25);
            }
    }
    EXPECT_TRUE(finished) << run.output;
}

}  // namespace
}  // namespace Vesk
