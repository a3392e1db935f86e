// The shipped tracks as a player meets them: every track of the catalogue races to the finish,
// and a first race on a fresh save has three opponents replaying the track's recordings, each
// from its first frame, race after race.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <pugixml.hpp>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Frame.h"
#include "engine/state/Manager.h"
#include "game/Globals.h"
#include "game/race/Autopilot.h"
#include "game/race/SingleRace.h"
#include "game/runs/RunFile.h"
#include "game/runs/RunStore.h"
#include "game/states/PlayState.h"
#include "game/tracks/Track.h"
#include "game/ui/SceneServices.h"
#include "platform/files/FileUtils.h"
#include "support/RaceGlobals.h"
#include "support/TestSupport.h"

namespace Vesk {
namespace {

namespace fs = std::filesystem;

// Pairs each track's area with its uid, both taken from the XML element names, in document order.
// An unreadable file gives an empty list, over which a loop runs zero times, so the count of 28
// asserted in the first test is what turns a failed load into a failure.
std::vector<std::pair<std::string, std::string>> CatalogueTracks() {
    std::vector<std::pair<std::string, std::string>> tracks;
    pugi::xml_document doc;
    if (!doc.load_file(testing::SourcePath("data/game/worlds.xml").c_str())) return tracks;
    for (pugi::xml_node world : doc.document_element().children())
        for (pugi::xml_node area : world.child("areas").children())
            for (pugi::xml_node track : area.child("tracks").children())
                tracks.emplace_back(area.name(), track.name());
    return tracks;
}

// A fresh save: no run of the player's own on any track.
class NoRuns : public RunStore {
public:
    // Writes report success but store nothing, so a finished race leaves no run behind that a
    // later race could find as an opponent.
    TablePtr ReadIndex() override { return nullptr; }
    bool WriteIndex(const TablePtr&) override { return true; }
    bool WriteRunFile(const std::string&, const std::string&, std::string&) override { return true; }
    bool ReadRunFile(const std::string&, std::string&) override { return false; }
    bool DeleteRunFile(const std::string&) override { return false; }
};

// Drives the real program in a child process and judges it by its exit code and printed text, so
// the binary must be built before this test runs.
TEST(ShippedTracks, EveryTrackOfTheCatalogueRacesToTheFinish) {
    const fs::path program = fs::path(FENNOK_BUILD_DIR) / "bin" / "fennok-race";
    ASSERT_TRUE(fs::exists(program)) << program;
    const auto tracks = CatalogueTracks();
    ASSERT_EQ(tracks.size(), 28u);
    for (const auto& [area, uid] : tracks) {
        SCOPED_TRACE(area + "/" + uid);
        // The quotes keep a build path with spaces in one piece. Because of the &&, a failed
        // change of directory ends in a nonzero exit status instead of a run from the wrong place.
        const std::string command = "cd '" + std::string(FENNOK_BUILD_DIR) + "' && '" + program.string() +
                                    "' " + area + "/" + uid + " --autopilot 0.9 --runs 3";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_TRUE(pipe);
        std::string out;
        // A line longer than 255 characters arrives in several pieces, which join up again in out.
        // Reading to the end before pclose lets the program write all its output.
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        // pclose gives a wait status, not the exit code; WEXITSTATUS has a meaning only once
        // WIFEXITED holds, hence the assertion first.
        const int status = pclose(pipe);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << out;
        // Three races timed, none left unfinished; the later ones race the earlier runs.
        const std::regex finished(
            R"(race \d: time \d+:\d\d:\d\d \(\d+ ms\), ingredients \d+, place \d of \d)");
        // Counts the matches, with a default-made iterator as the end. A line such as "race 1:
        // time 0:42:17 (42170 ms), ingredients 5, place 2 of 4" counts once.
        const auto count =
            std::distance(std::sregex_iterator(out.begin(), out.end(), finished), std::sregex_iterator());
        EXPECT_EQ(count, 3) << out;
        EXPECT_EQ(out.find("did not finish"), std::string::npos) << out;
    }
}

class FirstRaces : public ::testing::Test {
protected:
    void SetUp() override {
        testing::SetUpRaceGlobals(saves_.Path());
        ResetServices();
        SetDelta(25);
    }
    // Services, globals, writable path and delta belong to the whole process, so they are put back
    // for the next test. The temporary folder still exists here, as members are destroyed after
    // TearDown.
    void TearDown() override {
        ResetServices();
        ResetGlobals();
        platform::SetWritablePath("");
        SetDelta(0);
    }
    // The request keeps only a pointer to the manager, so the caller's manager must outlive the
    // race made from it.
    static states::PlayState::Def Race(const std::string& area, const std::string& uid, Manager& manager,
                                       unsigned seed) {
        SingleRaceRequest request;
        request.areaUid = area;
        request.trackUid = uid;
        request.manager = &manager;
        request.seed = seed;
        request.withInterface = false;
        request.runStore = std::make_shared<NoRuns>();
        return MakeSingleRace(request);
    }
    testing::TempDir saves_;
};

// The frames of each recording as the file holds them, by the recording's finish time and score.
using RecordingKey = std::pair<long long, int>;
// Reads the files directly from the source tree, which gives a reference independent of the race's
// own loading. Files that do not parse are left out and entries with equal time and score fall
// together, so a size of six means six readable recordings with distinct keys.
std::map<RecordingKey, RunFrames> RecordingsOf(Track& track) {
    std::map<RecordingKey, RunFrames> out;
    for (const BotEntry& bot : track.GetBotRunFiles()) {
        std::ifstream in(testing::SourcePath(bot.file), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        if (auto run = RunFile::Read(text, bot.file))
            out[{static_cast<long long>(bot.time), static_cast<int>(bot.score)}] = run->frames;
    }
    return out;
}

TEST_F(FirstRaces, EveryTrackHasThreeOpponentsOnThreeDifferentRecordings) {
    for (const auto& [area, uid] : CatalogueTracks()) {
        SCOPED_TRACE(area + "/" + uid);
        Manager manager;
        states::PlayState::Def def = Race(area, uid, manager, 7);
        ASSERT_TRUE(def.track);
        const auto recordings = RecordingsOf(*def.track);
        EXPECT_EQ(recordings.size(), 6u);
        ASSERT_EQ(def.runs.size(), 3u);
        std::set<RecordingKey> used;
        for (const auto& run : def.runs) {
            ASSERT_TRUE(run.frames && !run.frames->empty());
            // An opponent carries no file name here, so its time and score, cast like the map's
            // keys, identify the recording it came from.
            const auto file = recordings.find({static_cast<long long>(run.time), run.score});
            ASSERT_NE(file, recordings.end()) << run.time;
            EXPECT_TRUE(used.insert(file->first).second) << "two opponents on the recording of " << run.time;
            // The whole recording, from the start line on.
            EXPECT_EQ(run.frames->size(), file->second.size());
            EXPECT_EQ(run.frames->front().t, 0);
            EXPECT_NEAR(run.frames->front().x, def.track->GetStartLine().x, 1e-3);
        }
    }
}

// A race replays its opponents to the finish; the next race on the track reads its recordings
// afresh and replays each from its first frame, on frames of its own.
TEST_F(FirstRaces, TheSameTrackRacedTwiceReplaysEachRecordingFromItsStart) {
    for (const auto& [area, uid] : std::vector<std::pair<std::string, std::string>>{
             {"Beach", "Track3"}, {"ZappelsIsland", "Track2"}, {"Fennokhouse", "Hidden"}}) {
        SCOPED_TRACE(area + "/" + uid);
        // Holding the first race's frames keeps them alive during the second. Were they freed, new
        // frames could land at the same address and the pointer comparison would fail without any
        // sharing.
        std::vector<std::shared_ptr<const RunFrames>> first;
        for (int race = 1; race <= 2; ++race) {
            SCOPED_TRACE(race);
            Manager manager;
            states::PlayState::Def def = Race(area, uid, manager, 11);
            ASSERT_EQ(def.runs.size(), 3u);
            const auto recordings = RecordingsOf(*def.track);
            for (const auto& run : def.runs) {
                EXPECT_EQ(run.frames->front().t, 0);
                EXPECT_EQ(run.frames->size(),
                          recordings.at({static_cast<long long>(run.time), run.score}).size());
                for (const auto& earlier : first)
                    EXPECT_NE(run.frames, earlier) << "frames shared between races";
            }
            // The second race is only built and checked, not driven: its frames must already be
            // fresh after the first race has used its own.
            if (race == 2) break;
            for (const auto& run : def.runs) first.push_back(run.frames);
            auto state = std::make_shared<states::PlayState>(def);
            manager.LoadGameState("PlayState", state);
            manager.PushGameState("PlayState");
            Autopilot pilot(1, 5);
            // With the delta of 25, 40 frames advance 1000, so the limit of 12000 frames comes to
            // 300000. It keeps a race that never ends from hanging the test.
            for (int frame = 0; frame < 40 * 300; ++frame) {
                // The pilot acts before the update, so its input is in place for the same frame.
                pilot.Frame(*state);
                manager.Update();
                manager.CollectDeleted();
                if (state->GetPhase() == "postRace" && state->GetFinish().AllFinished()) break;
            }
            // Every opponent replayed its recording to the finish line.
            ASSERT_EQ(state->GetOpponents().size(), 3u);
            for (const auto& opponent : state->GetOpponents()) EXPECT_TRUE(opponent->HasFinished());
            // The test's own reference goes first, so that it does not keep the state alive
            // through the collection.
            state.reset();
            manager.CollectDeleted();
        }
    }
}

}  // namespace
}  // namespace Vesk
