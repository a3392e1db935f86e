/*
 * Plays one whole race on a beach track, from loading the state to its deletion, with scripted
 * input and a fixed frame time and seed. Straight-line replays stand in for recorded opponents,
 * and the manager drives the state frame by frame until everyone has finished. The test then
 * checks the finishers, the player's time and the state's lifetime, and compares the filtered log
 * with a golden file.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Frame.h"
#include "engine/meta/Units.h"
#include "engine/state/Manager.h"
#include "game/Globals.h"
#include "game/states/PlayState.h"
#include "game/tracks/Track.h"
#include "platform/files/FileUtils.h"
#include "support/TestSupport.h"

namespace Vesk {
namespace {

// A recorded run straight from the start to past the finish in `ms`, one frame every 400/3 ms.
states::PlayState::RunForBot StraightRun(double startX, double finishX, double y, double ms, int score) {
    // The position is linear in time and reaches finishX + 2 at t = ms, so the finish line itself
    // is crossed a little before ms.
    auto frames = std::make_shared<RunFrames>();
    // The extra millisecond keeps the last frame despite rounding in the repeated addition: 52000
    // ms is exactly 390 steps, and a sum slightly above it must still pass.
    for (double t = 0; t <= ms + 1; t += 400.0 / 3) {
        RunFrame f;
        f.t = t;
        f.x = startX + (finishX + 2 - startX) * (t / ms);
        f.y = y;
        f.a = 1;
        frames->push_back(f);
    }
    return {frames, ms, score};
}

// Only the race's and the manager's own lines; addresses are taken out.
std::string Normalise(const std::vector<std::string>& lines) {
    // Addresses differ from run to run and would make the comparison with the golden file fail.
    static const std::regex address("0x[0-9a-fA-F]+");
    std::ostringstream out;
    for (const std::string& line : lines) {
        // rfind with position 0 tests for a prefix, so a line that merely mentions RACE: further
        // on is not kept by it.
        if (line.rfind("RACE:", 0) != 0 && line.rfind("MANAGER:", 0) != 0 &&
            line != "Constructed PlayState" && line.find("PlayState.__destructor") == std::string::npos)
            continue;
        out << std::regex_replace(line, address, "<address>") << "\n";
    }
    return out.str();
}

// A file that can't be opened gives an empty string and no error of its own.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(SingleRaceScenario, BeachTrack1WithScriptedTouchesReachesTheResults) {
    platform::AddDefaultSearchRoots();
    Units::Set(1920, 0.5625, 1);
    G().global = Table::Make();
    // Capturing starts before the track and the race are created, so that the construction line is
    // in the log too.
    testing::LogCapture log;
    TrackParams params;
    params.areaUid = "Beach";
    params.trackUid = "Track1";
    std::shared_ptr<Track> track = Track::Create(params);
    const double startX = track->GetStartLine().x, finishX = track->GetFinishLine().x;

    Manager manager;
    states::PlayState::Def def;
    def.players = {{"Player", "fox", false}};
    def.track = track;
    def.runs = {StraightRun(startX, finishX, 20, 47000, 12), StraightRun(startX, finishX, 20, 52000, 9),
                StraightRun(startX, finishX, 20, 61000, 4)};
    def.botCharacters = {"fox", "owl", "cat", "bee"};  // the player's character is never a bot's
    def.manager = &manager;
    def.seed = 11;
    std::vector<std::string> finishers;
    def.onFinish = [&](const Vesk::RaceRunner& r, double, int) { finishers.push_back(r.GetName()); };
    auto race = std::make_shared<states::PlayState>(def);
    // The weak pointer shows later whether the state was really deleted. For that the test must
    // give up its own shared pointer below; the raw pointer is good only while the manager keeps
    // the state.
    std::weak_ptr<states::PlayState> watch = race;
    manager.LoadGameState("PlayState", race);
    manager.PushGameState("PlayState");
    states::PlayState* state = race.get();
    race.reset();

    // The script: a touch every 24 frames of the race (every 0.6 s), a boost now and then, and
    // skip once the player is in.
    SetDelta(25);
    int raceFrames = 0;
    bool skipped = false;
    // The limit of 8000 frames at 25 ms is 200 s of game time, so a race that never ends fails the
    // phase check below instead of hanging.
    for (int frame = 0; frame < 40 * 200; ++frame) {
        if (state->GetPhase() == "race") {
            ++raceFrames;
            if (raceFrames % 24 == 0) state->Touch();
            if (raceFrames % 200 == 0) state->ButtonAction(0);
        }
        if (state->GetPhase() == "postRace" && !skipped && !state->GetFinish().AllFinished()) {
            state->SetSkip(true);
            skipped = true;
        }
        manager.Update();
        manager.CollectDeleted();
        if (state->GetPhase() == "postRace" && state->GetFinish().AllFinished()) break;
    }
    ASSERT_EQ(state->GetPhase(), "postRace");
    EXPECT_TRUE(state->GetFinish().AllFinished());
    EXPECT_EQ(state->GetFinish().Cards().size(), 4u);
    // The set hides repeated names, so the count after it is what catches a runner reported twice.
    EXPECT_EQ(std::set<std::string>(finishers.begin(), finishers.end()),
              (std::set<std::string>{"Player", "owl", "cat", "bee"}));
    EXPECT_EQ(finishers.size(), 4u) << "every runner reported once";
    const double time = state->GetPlayer()->GetFinishTime();
    EXPECT_GT(time, 40000);
    EXPECT_LT(time, 70000);

    // "next" leaves: the state lives until the end of the frame, then the manager deletes it.
    state->ButtonAction(6);
    EXPECT_FALSE(watch.expired());
    EXPECT_FALSE(log.Contains("~~~~~~~~~PlayState.__destructor ~~~~~~~~~"));
    // After this call the raw state pointer dangles and must not be used.
    manager.CollectDeleted();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(manager.GetTopGameState(), nullptr);

    const std::string got = Normalise(log.Lines());
    const std::string golden = testing::SourcePath("tests/game/racescenario/single-race-beach-track1.log");
    // With the variable set, the golden file is rewritten first and the comparison then reads it
    // back. The temporary stream closes at the end of the statement, so the text is on file by
    // then.
    if (std::getenv("FENNOK_UPDATE_GOLDEN")) std::ofstream(golden) << got;
    EXPECT_EQ(got, ReadFile(golden));
    G().global.reset();
}

}  // namespace
}  // namespace Vesk
