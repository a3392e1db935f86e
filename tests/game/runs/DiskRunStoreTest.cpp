/*
 * Saves, reads back and prunes player runs through a DiskRunStore working on a real temporary
 * folder. The fixture points the process-wide writable path at that folder, Save drives the saving
 * coroutine until it ends or throws, and Runs reads the index again through a new store, so the
 * checks see what reached the disk. A write hook, also process-wide, counts write steps or makes a
 * chosen one fail. Both settings must be put back before the next test, which TearDown does.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "engine/core/TaskTable.h"
#include "engine/xml/DataConverter.h"
#include "game/runs/DiskRunStore.h"
#include "game/runs/SavedRun.h"
#include "platform/files/FileUtils.h"
#include "support/TestSupport.h"

using Vesk::DiskRunStore;
using Vesk::RunEntry;
using Vesk::RunFrame;
using Vesk::RunFrames;
using Vesk::SavedRun;
using Vesk::Table;
using Vesk::TablePtr;
using Vesk::TaskTable;
using Vesk::TrackRuns;
namespace fs = std::filesystem;
namespace platform = Vesk::platform;

namespace {

// The key under which the index files the runs; it also appears inside the run file names.
const std::string kKey = "Beach_Track1";

// Thrown out of the write hook to stand for the game dying mid-write. It derives from
// std::runtime_error, so the catch in Save turns it into a false result.
struct Killed : std::runtime_error {
    Killed() : std::runtime_error("killed") {}
};

// The first frame's x is time / 1000, so a loaded run can be matched to its index entry by its
// frames alone: a run of 900 starts at x 0.9, one of 1000 at x 1.
std::shared_ptr<SavedRun> MakeRun(double time, long long score, std::size_t n = 50) {
    auto frames = std::make_shared<RunFrames>();
    for (std::size_t i = 0; i < n; ++i)
        frames->push_back(
            RunFrame{time / 1000 + i * 0.125, 0.25 * (i % 4), i * 25.0, static_cast<int>(i % 6), 0.75});
    return std::make_shared<SavedRun>(frames, "Unknown", score, time);
}

// Makes saving repeatable: the clock stands still and the text source gives "Aba9", "Abb9" and so
// on, repeating after 26 calls. The counter sits behind a shared_ptr so that copies of the
// function go on with one sequence. A new call to Fixed starts again at "Aba9".
Vesk::RunSaveSettings Fixed() {
    auto n = std::make_shared<int>(0);
    return {[n] { return std::string("Ab") + static_cast<char>('a' + (*n)++ % 26) + "9"; },
            [] { return 1700000000LL; }};
}

class DiskRunStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The save folder lies one level below the temporary one, so a name with "../" points to a
        // place the tests can still create and inspect.
        saves_ = dir_.Path() / "saves";
        fs::create_directories(saves_);
        platform::SetWritablePath(saves_.string());
        store_ = std::make_shared<DiskRunStore>();
    }
    // This runs even when an ASSERT leaves a test early. A hook left installed would hold
    // references to that test's dead local variables.
    void TearDown() override {
        platform::SetWriteHook({});
        platform::SetWritablePath("");
    }

    // Runs the saving task to its end; false when it was stopped by an error.
    bool Save(const std::shared_ptr<SavedRun>& run) {
        // The table is local, so a save stopped by an error is not picked up again by a later
        // call.
        TaskTable tasks;
        run->SaveToFileForTrack(tasks, store_, kKey, Fixed());
        // The limit keeps a saving task that never finishes from hanging the test.
        for (int i = 0; i < 10000 && tasks.IsLive(SavedRun::GetSavingCoroutineName()); ++i) {
            try {
                tasks.ResumeAll();
            } catch (const std::exception&) {
                return false;
            }
        }
        return true;
    }
    // Goes through a new store instead of store_, so nothing the saving store may hold in memory
    // can hide a bad file.
    TrackRuns Runs() {
        DiskRunStore fresh;
        return SavedRun::ReadTrackRuns(fresh.ReadIndex(), kKey);
    }
    bool Exists(const std::string& name) const { return fs::exists(saves_ / name); }
    void WriteText(const fs::path& p, const std::string& text) {
        // Binary mode keeps the bytes exactly as given, without newline translation.
        std::ofstream out(p, std::ios::binary);
        out << text;
    }

    // Parent of the save folder; files that must stay out of the store's reach are put directly in
    // it.
    Vesk::testing::TempDir dir_;
    fs::path saves_;
    std::shared_ptr<DiskRunStore> store_;
};

TEST_F(DiskRunStoreTest, RunSavedAndReadBack) {
    auto run = MakeRun(47783.3333333333, 6);
    ASSERT_TRUE(Save(run));
    TrackRuns runs = Runs();
    ASSERT_TRUE(runs.record);
    EXPECT_TRUE(runs.recent.empty()) << "the first run is the record";
    // The name carries the time to 14 significant digits, so 47783.3333333333 loses its last digit
    // and becomes 47783.333333333, followed by the score.
    EXPECT_EQ(runs.record->file, "savedruns_Beach_Track1_47783.333333333_6.run");
    EXPECT_EQ(runs.record->score, 6);
    EXPECT_NEAR(runs.record->time, 47783.3333333333, 1e-6);
    EXPECT_TRUE(Exists(runs.record->file));

    std::string xml;
    ASSERT_TRUE(platform::ReadFile((saves_ / "savedruns.xml").string(), xml));
    EXPECT_NE(xml.find("<tracks"), std::string::npos);
    TablePtr index = DiskRunStore().ReadIndex();
    ASSERT_TRUE(index);
    EXPECT_EQ(index->GetNumber("formatVersion"), 1);

    DiskRunStore fresh;
    auto back = SavedRun::Load(fresh, *runs.record);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetScore(), 6);
    ASSERT_EQ(back->GetFrames()->size(), run->GetFrames()->size());
    for (std::size_t i = 0; i < run->GetFrames()->size(); ++i) {
        const RunFrame& a = (*run->GetFrames())[i];
        const RunFrame& b = (*back->GetFrames())[i];
        // Half a thousandth of slack leaves room for values written with three decimals.
        EXPECT_NEAR(a.x, b.x, 5e-4);
        EXPECT_NEAR(a.y, b.y, 5e-4);
        EXPECT_NEAR(a.t, b.t, 5e-4);
        EXPECT_EQ(a.a, b.a);
        EXPECT_NEAR(a.aF, b.aF, 5e-4);
    }
    // The time 47783.33 is in milliseconds: 0 minutes, 47 seconds and 78 hundredths, with the rest
    // cut off.
    EXPECT_EQ(SavedRun::GetRecordBySelectedTrack(fresh, kKey).time, "0:47:78");
}

TEST_F(DiskRunStoreTest, RecordKeptAndThreeRecentRunsOnDisk) {
    struct Step {
        double time;
        std::vector<double> recent;  // newest first
        double record;
    };
    // The rows build on one another, each adding one run to what the earlier ones left. The first
    // run becomes the record and stays out of the recent list. The last one, 900, beats 1000 and
    // takes its place; the beaten record does not move into the recent list.
    const Step steps[] = {
        {1000, {}, 1000},
        {2000, {2000}, 1000},
        {3000, {3000, 2000}, 1000},
        {4000, {4000, 3000, 2000}, 1000},
        {5000, {5000, 4000, 3000}, 1000},
        {900, {5000, 4000, 3000}, 900},
    };
    std::vector<std::string> gone;
    TrackRuns before;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.time);
        ASSERT_TRUE(Save(MakeRun(s.time, 3)));
        TrackRuns runs = Runs();
        ASSERT_TRUE(runs.record);
        EXPECT_EQ(runs.record->time, s.record);
        // Stops here on a wrong count, since the loop below indexes both lists by the expected
        // size.
        ASSERT_EQ(runs.recent.size(), s.recent.size());
        for (std::size_t i = 0; i < s.recent.size(); ++i) EXPECT_EQ(runs.recent[i].time, s.recent[i]);
        for (const auto& e : runs.recent) EXPECT_TRUE(Exists(e.file)) << e.file;
        EXPECT_TRUE(Exists(runs.record->file));
        // Whatever left the index is gone from the folder.
        std::vector<std::string> kept;
        for (const auto& e : runs.recent) kept.push_back(e.file);
        kept.push_back(runs.record->file);
        // Files named by the index before this save. After the save of 5000, for example, these
        // are 4000, 3000, 2000 and the record 1000; only 2000 is no longer kept, so its file must
        // be gone.
        std::vector<std::string> listed;
        for (const auto& e : before.recent) listed.push_back(e.file);
        if (before.record) listed.push_back(before.record->file);
        for (const auto& f : listed)
            if (std::find(kept.begin(), kept.end(), f) == kept.end()) {
                EXPECT_FALSE(Exists(f)) << f;
            }
        before = runs;
    }
    std::size_t runFiles = 0;
    // The comparison adds 1 for a run file and 0 for anything else, such as the index.
    for (const auto& entry : fs::directory_iterator(saves_)) runFiles += entry.path().extension() == ".run";
    // Six runs were saved; 2000 was pushed out of the recent list and 1000 lost the record, which
    // leaves 900, 5000, 4000 and 3000.
    EXPECT_EQ(runFiles, 4u) << "the record and three recent runs, nothing else";
}

// A save stopped at any step of any of its writes, by a failing disk or by the game being killed,
// leaves the previous record readable, or the new one whole.
TEST_F(DiskRunStoreTest, InterruptedSaveKeepsTheRecordRun) {
    ASSERT_TRUE(Save(MakeRun(1000, 5)));
    const TrackRuns first = Runs();
    ASSERT_TRUE(first.record);

    // How many write steps a faster run's save takes.
    int steps = 0;
    {
        // The counting save works on a copy, so the real folder still holds nothing but the run of
        // 1000 when the snapshot below is taken.
        Vesk::testing::TempDir probe;
        fs::copy(saves_, probe.Path(), fs::copy_options::recursive);
        platform::SetWritablePath(probe.Path().string());
        // Returning false lets the step go ahead, so this save completes and the count covers all
        // its steps.
        platform::SetWriteHook([&steps](platform::WriteStep, const std::string&) {
            ++steps;
            return false;
        });
        ASSERT_TRUE(Save(MakeRun(900, 4)));
        platform::SetWriteHook({});
        // The path goes back before the probe folder goes out of scope.
        platform::SetWritablePath(saves_.string());
    }
    ASSERT_GE(steps, 2 * platform::kWriteStepCount) << "the run file and the index";

    // Each round starts from this snapshot, so damage from one interrupted save cannot carry over
    // into the next.
    const fs::path pristine = dir_.Path() / "pristine";
    fs::copy(saves_, pristine, fs::copy_options::recursive);
    for (bool kill : {true, false}) {
        for (int at = 1; at <= steps; ++at) {
            SCOPED_TRACE(std::string(kill ? "killed" : "failed") + " at write step " + std::to_string(at));
            fs::remove_all(saves_);
            fs::copy(pristine, saves_, fs::copy_options::recursive);
            int seen = 0;
            // Only step number "at" is hit: with at = 3 the first two calls pass and the third
            // throws or reports a failure. Steps after a reported failure succeed again, so any
            // cleanup can still write.
            platform::SetWriteHook([&seen, at, kill](platform::WriteStep, const std::string&) {
                if (++seen != at) return false;
                if (kill) throw Killed();
                return true;
            });
            // The result is ignored because the save may end either way; only what is left on disk
            // counts.
            Save(MakeRun(900, 4));
            // The hook refers to "seen", which ends with this round, and the reads below should
            // run without it.
            platform::SetWriteHook({});
            TrackRuns runs = Runs();
            ASSERT_TRUE(runs.record) << "the index still names a record";
            DiskRunStore fresh;
            auto record = SavedRun::Load(fresh, *runs.record);
            ASSERT_TRUE(record) << "and its file reads: " << runs.record->file;
            // Ties the file to its index entry. The two runs start at x 0.9 and 1.0, far further
            // apart than the tolerance, so an entry pointing at the other run's file would show.
            const double expectedFirstX = runs.record->time / 1000;
            EXPECT_NEAR(record->GetFrames()->front().x, expectedFirstX, 5e-4) << "the run the index says";
            EXPECT_TRUE(runs.record->time == 1000 || runs.record->time == 900);
        }
    }
}

TEST_F(DiskRunStoreTest, HandEditedNamesOutsideTheSaveFolderAreIgnored) {
    const fs::path outside = dir_.Path() / "victim.run";
    WriteText(outside, "precious");
    auto runs = Table::Make();
    for (const char* name : {"../victim.run", "sub/x.run", "/etc/passwd", "..", "a\\b.run"})
        runs->Append(Table::Make({{"file", name}, {"time", 5000}, {"score", 1}}));
    runs->Append(Table::Make({{"file", "kept.run"}, {"time", 6000}, {"score", 2}}));
    // A time of 10 would beat every other run here, so it would surely be the record if its name
    // were accepted.
    runs->Set("record", Table::Make({{"file", "../victim.run"}, {"time", 10}, {"score", 9}}));
    auto index = Table::Make({{"formatVersion", 1}});
    index->Set(kKey, Table::Make({{"runs", runs}}));
    ASSERT_TRUE(Vesk::WriteTableToXml(":savedruns.xml", index, "tracks"));

    // Capturing starts after the index is written, so the lines come from reading it.
    Vesk::testing::LogCapture log;
    TrackRuns read = Runs();
    ASSERT_EQ(read.recent.size(), 1u);
    // No file kept.run exists: reading the index checks the name, not whether the file is there.
    EXPECT_EQ(read.recent[0].file, "kept.run");
    EXPECT_FALSE(read.record) << "a record outside the folder is no record";
    EXPECT_FALSE(log.Lines().empty());

    std::string bytes, error;
    // The store refuses such names itself, so the protection does not depend on the index having
    // been filtered first.
    EXPECT_FALSE(store_->ReadRunFile("../victim.run", bytes));
    EXPECT_FALSE(store_->DeleteRunFile("../victim.run"));
    EXPECT_FALSE(store_->WriteRunFile("../victim.run", "x", error));
    EXPECT_FALSE(store_->WriteRunFile("sub/x.run", "x", error));

    // Saves that rotate the runs never reach the file outside.
    for (double t : {7000, 8000, 9000, 9500, 9900}) ASSERT_TRUE(Save(MakeRun(t, 1)));
    std::string kept;
    ASSERT_TRUE(platform::ReadFile(outside.string(), kept));
    EXPECT_EQ(kept, "precious");
}

TEST_F(DiskRunStoreTest, MissingDamagedAndOldIndexes) {
    EXPECT_EQ(store_->ReadIndex(), nullptr) << "no index yet";
    // A missing index reads as an empty list and an empty time, not as an error.
    EXPECT_EQ(SavedRun::GetRunsBySelectedTrack(*store_, kKey)->ListPart().size(), 0u);
    EXPECT_EQ(SavedRun::GetRecordBySelectedTrack(*store_, kKey).time, "");

    WriteText(saves_ / "savedruns.xml", "<tracks><not closed");
    {
        Vesk::testing::LogCapture log;
        EXPECT_EQ(store_->ReadIndex(), nullptr);
        EXPECT_FALSE(log.Lines().empty());
    }
    ASSERT_TRUE(Save(MakeRun(1234, 2))) << "a damaged index is replaced by a good one";
    EXPECT_TRUE(Runs().record);

    // The old index names one run in its list, one as its record and one outside the save folder.
    WriteText(saves_ / "old1.run", "x");
    WriteText(saves_ / "old2.run", "x");
    WriteText(dir_.Path() / "keep.run", "x");
    auto old = Table::Make();
    auto runs = Table::Make();
    runs->Append(Table::Make({{"file", "old1.run"}}));
    runs->Append(Table::Make({{"file", "../keep.run"}}));
    runs->Set("record", Table::Make({{"file", "old2.run"}}));
    old->Set(kKey, Table::Make({{"runs", runs}}));
    ASSERT_TRUE(Vesk::WriteTableToXml(DiskRunStore::OLD_INDEX_PATH, old, "tracks"));
    // Old runs are dropped, not carried over: the old index goes together with the files it names,
    // except the one outside the folder.
    SavedRun::ConvertFormatVersionRecordXml(*store_);
    EXPECT_FALSE(Exists("recordedPlayerRuns.xml"));
    EXPECT_FALSE(Exists("old1.run"));
    EXPECT_FALSE(Exists("old2.run"));
    EXPECT_TRUE(fs::exists(dir_.Path() / "keep.run"));
    EXPECT_TRUE(Runs().record) << "the current index is untouched";
}

TEST_F(DiskRunStoreTest, ATruncatedRunFileIsRefusedWhenLoaded) {
    ASSERT_TRUE(Save(MakeRun(1000, 5)));
    TrackRuns runs = Runs();
    std::string text;
    ASSERT_TRUE(store_->ReadRunFile(runs.record->file, text));
    // Nothing at all, half the text, and all but the last three bytes; the last cut is the hardest
    // to notice.
    for (std::size_t keep : {std::size_t{0}, text.size() / 2, text.size() - 3}) {
        SCOPED_TRACE(keep);
        // Each cut is taken from the full text read above, so the cuts do not add up.
        WriteText(saves_ / runs.record->file, text.substr(0, keep));
        Vesk::testing::LogCapture log;
        EXPECT_EQ(SavedRun::Load(*store_, *runs.record), nullptr);
        EXPECT_FALSE(log.Lines().empty());
    }
}

}  // namespace
