/*
 * Checks which runs are picked as opponents for a race, using a store in memory, recordings held
 * in a map and random draws fixed in advance. Each run carries an id in its first frame's x: 1 to
 * 6 for the track's recordings, 100 for the player's record and 101 upward for the player's latest
 * runs, newest first. OwnRuns sets up the player's side, then Choose makes the selection and
 * returns the ids in order of place. Choose also keeps the runs themselves in runs_ for closer
 * checks.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/core/Error.h"
#include "game/runs/MemoryRunStore.h"
#include "game/runs/OpponentRuns.h"
#include "support/TestSupport.h"

using Vesk::BotRecording;
using Vesk::OpponentRuns;
using Vesk::RunEntry;
using Vesk::RunFile;
using Vesk::RunFrame;
using Vesk::RunFrames;
using Vesk::SavedRun;
using Vesk::Table;
using Vesk::TrackRuns;
using Vesk::testing::MemoryRunStore;

namespace {

const std::string kKey = "Beach_Track1";

// A run text whose first frame's x tells the runs apart; its header time and score are decoys.
std::string RunText(double id) {
    RunFrames frames;
    for (int i = 0; i < 5; ++i) frames.push_back(RunFrame{id, 0, i * 25.0, 1, 1});
    return RunFile::Write(frames, 1, 1, kKey, 1700000000);
}

// Gives -1 for a run without frames, which matches none of the ids in use.
double IdOf(const std::shared_ptr<SavedRun>& run) {
    return run->GetFrames()->empty() ? -1 : run->GetFrames()->front().x;
}

class OpponentRunsTest : public ::testing::Test {
protected:
    // Recording i gets the time 30000 + i and the score 10 + i in the list, unlike the 1 and 1 in
    // its text, so a test can tell which source was used.
    OpponentRunsTest() : store_(std::make_shared<MemoryRunStore>()) {
        for (int i = 1; i <= 6; ++i) {
            const std::string path = "data/game/tracks/Beach/Track1/bots/bot_0" + std::to_string(i);
            texts_[path] = RunText(i);
            bots_.push_back(BotRecording{path, 30000.0 + i, 10 + i, 0});
        }
    }

    // Own runs: ids 101, 102, 103 for the latest, 100 for the record.
    void OwnRuns(int latest, bool record) {
        TrackRuns runs;
        for (int i = 1; i <= latest; ++i) {
            const std::string file = "own" + std::to_string(i) + ".run";
            store_->files[file] = RunText(100 + i);
            runs.recent.push_back(RunEntry{file, 40000.0 + i, i});
        }
        if (record) {
            store_->files["record.run"] = RunText(100);
            runs.record = RunEntry{"record.run", 20000, 7};
        }
        store_->index = Table::Make({{"formatVersion", 1}});
        store_->index->Set(kKey, Table::Make({{"runs", SavedRun::RunsToTable(runs)}}));
    }

    // Draws are handed out in order, and once they run out each further one is 0.0, which picks
    // the first recording left. The list and the position sit behind shared pointers so that
    // copies of the draw function share them.
    std::vector<double> Choose(std::vector<double> draws, int places = 3) {
        auto pool = std::make_shared<std::vector<double>>(std::move(draws));
        auto next = std::make_shared<std::size_t>(0);
        OpponentRuns chooser(
            store_,
            [this](const std::string& path) -> std::optional<std::string> {
                // Counted before the lookup, so failed reads count as well.
                ++reads_[path];
                auto it = texts_.find(path);
                // No value means the recording does not exist, which is a different case from a
                // text that cannot be parsed.
                if (it == texts_.end()) return std::nullopt;
                return it->second;
            },
            [pool, next] { return *next < pool->size() ? (*pool)[(*next)++] : 0.0; });
        runs_ = chooser.GetSavedRunsForBots(kKey, bots_, places);
        std::vector<double> ids;
        for (const auto& r : runs_) ids.push_back(IdOf(r));
        return ids;
    }

    std::shared_ptr<MemoryRunStore> store_;
    std::map<std::string, std::string> texts_;
    std::map<std::string, int> reads_;
    std::vector<BotRecording> bots_;
    std::vector<std::shared_ptr<SavedRun>> runs_;
};

TEST_F(OpponentRunsTest, WithoutOwnRunsThreeDifferentRecordings) {
    // Each draw picks out of what is left: the first of six, then the last of five, then the third of four.
    EXPECT_EQ(Choose({0.0, 0.99, 0.5}), (std::vector<double>{1, 6, 4}));
    for (const auto& run : runs_) {
        const int id = static_cast<int>(IdOf(run));
        // Recording 4, for example, must report 30004 and 14 and not the values in its own header.
        EXPECT_EQ(run->GetTime(), 30000.0 + id) << "time and score from the track's list";
        EXPECT_EQ(run->GetScore(), 10 + id);
    }
}

TEST_F(OpponentRunsTest, TheChoiceOfEachPlace) {
    struct Case {
        const char* what;
        int latest;
        bool record;
        std::vector<double> draws;
        int places;
        std::vector<double> ids;
    };
    // The record weighs 1.5 against 1 for a recording. A draw of 0.85 gives 0.85 * 7.5 = 6.375,
    // beyond the six recordings, so the record is taken; 0.5 gives 3.75, which falls on the fourth
    // recording. Once the record is taken, 0.9 picks the last recording left: 6, then 5.
    const Case cases[] = {
        // 6 recordings and a record: n = 7.5, a draw of 0.85 gives r = 7, past the recordings.
        {"latest two, then the record", 2, true, {0.85}, 3, {101, 102, 100}},
        {"latest two, then a recording", 2, true, {0.5}, 3, {101, 102, 4}},
        {"third latest run is not used while recordings remain", 3, false, {0.0}, 3, {101, 102, 1}},
        {"record taken once; later draws past the end take the last recording",
         0,
         true,
         {0.9, 0.9, 0.9},
         3,
         {100, 6, 5}},
        {"one place in a race of two players", 2, true, {0.9}, 1, {101}},
        {"no places", 2, true, {}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OwnRuns(c.latest, c.record);
        EXPECT_EQ(Choose(c.draws, c.places), c.ids);
    }
}

TEST_F(OpponentRunsTest, FailedLoadsFallBack) {
    struct Case {
        const char* what;
        std::string damage;  // a recording path or an own run file made unreadable
        int latest;
        bool record;
        std::vector<double> draws;
        std::vector<double> ids;
    };
    // In the second case the newest own run is unreadable, so its place is drawn: 0.2 * 6 = 1.2
    // falls on recording 2. The next place still goes to 102, and the last, with no draws left, to
    // recording 1.
    const Case cases[] = {
        {"a damaged recording gives its place to the record",
         "data/game/tracks/Beach/Track1/bots/bot_01",
         0,
         true,
         {0.0, 0.99, 0.99},
         {100, 6, 5}},
        {"a damaged own run falls back to a recording", "own1.run", 2, false, {0.2}, {2, 102, 1}},
        {"a damaged recording without a record: the third latest run",
         "data/game/tracks/Beach/Track1/bots/bot_01",
         3,
         false,
         {0.0},
         {101, 102, 103}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Has to come before the damage, since it rewrites the own run files.
        OwnRuns(c.latest, c.record);
        if (texts_.count(c.damage)) texts_[c.damage] = "return {";
        if (store_->files.count(c.damage)) store_->files[c.damage] = "";
        EXPECT_EQ(Choose(c.draws), c.ids);
        // The recordings outlive a case, so the damaged one is restored here.
        texts_["data/game/tracks/Beach/Track1/bots/bot_01"] = RunText(1);
    }
}

TEST_F(OpponentRunsTest, EveryRaceReadsItsRecordingsAfresh) {
    OwnRuns(1, true);
    std::vector<double> first = Choose({0.0, 0.0});
    // If the chooser handed out the same frames again, the second choice would return emptied
    // runs.
    for (auto& run : runs_) run->GetFrames()->clear();  // the replay used them up
    std::vector<double> second = Choose({0.0, 0.0});
    EXPECT_EQ(first, second);
    for (const auto& run : runs_) EXPECT_EQ(run->GetFrames()->size(), 5u);
    // One read for each race.
    EXPECT_EQ(reads_["data/game/tracks/Beach/Track1/bots/bot_01"], 2);
}

TEST_F(OpponentRunsTest, RecordingMissingFromTheDataStopsTheRace) {
    // Unlike a damaged recording, which falls back to another run, one that is absent raises an
    // error naming its path.
    texts_.erase("data/game/tracks/Beach/Track1/bots/bot_01");
    try {
        Choose({0.0});
        FAIL() << "no error";
    } catch (const Vesk::Error& e) {
        EXPECT_NE(std::string(e.what()).find("data/game/tracks/Beach/Track1/bots/bot_01"), std::string::npos);
    }
}

TEST_F(OpponentRunsTest, NothingToChooseFrom) {
    bots_.clear();
    EXPECT_TRUE(Choose({0.5}).empty());
    // With no recordings and no latest runs there is no draw for the record to win, so it does not
    // fill a place by itself.
    OwnRuns(0, true);
    EXPECT_TRUE(Choose({0.5}).empty()) << "the record is only ever drawn";
}

TEST_F(OpponentRunsTest, RecordingsFromTheTrackDescription) {
    auto bots = Table::Make();
    // Three kinds of entry: a complete one, one with only a file, whose numbers become 0, and one
    // without a file, which is left out.
    bots->Append(Table::Make({{"file", "bots/bot_01"}, {"time", 31000}, {"score", 9}, {"difficulty", 2}}));
    bots->Append(Table::Make({{"file", "bots/bot_02"}}));
    bots->Append(Table::Make({{"time", 5}}));
    auto list = OpponentRuns::FromTrackBots(bots, "Beach", "Track1");
    ASSERT_EQ(list.size(), 2u);
    // The file is given relative to the track's folder and comes back as a full data path.
    EXPECT_EQ(list[0].file, "data/game/tracks/Beach/Track1/bots/bot_01");
    EXPECT_EQ(list[0].time, 31000);
    EXPECT_EQ(list[0].score, 9);
    EXPECT_EQ(list[0].difficulty, 2);
    EXPECT_EQ(list[1].time, 0);
    EXPECT_EQ(list[1].score, 0);
}

}  // namespace
