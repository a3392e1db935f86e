/*
 * Covers the life of a saved run around its text: naming the file, writing it in a task spread
 * over many resumes, entering it in the index, loading it again and clearing away what it
 * replaced. A memory store stands in for the disk. It records its operations and can be told to
 * fail or die at a chosen change, which lets the tests look at the state after each step of a
 * save. Most tests call Save, read the index back through ReadTrackRuns and compare it with the
 * files that the store holds. The rule behind them is that the index names only files that exist
 * and can be read, wherever a save stops.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/Error.h"
#include "engine/core/TaskTable.h"
#include "game/runs/MemoryRunStore.h"
#include "game/runs/SavedRun.h"
#include "support/TestSupport.h"

using Vesk::RunEntry;
using Vesk::RunFrame;
using Vesk::RunFrames;
using Vesk::SavedRun;
using Vesk::Table;
using Vesk::TablePtr;
using Vesk::TaskTable;
using Vesk::TrackRuns;
using Vesk::testing::MemoryRunStore;

namespace {

// Serves both as the key in the index and as a part of each run's file name, so it has an
// underscore where a slash would be refused.
const std::string kKey = "Beach_Track1";

// The offset shifts x only. Times are 25 ms apart, y repeats after ten frames and the state after
// five.
std::shared_ptr<RunFrames> Frames(std::size_t n, double offset = 0) {
    auto f = std::make_shared<RunFrames>();
    for (std::size_t i = 0; i < n; ++i)
        f->push_back(RunFrame{offset + i * 0.01, 20 + (i % 10) * 0.1, i * 25.0, static_cast<int>(i % 5), 1});
    return f;
}

// The time also sets where x begins, 50 for a run of 50000 ms. Runs of different times therefore
// differ in their frames, and a comparison of stored files notices if one was written over
// another.
std::shared_ptr<SavedRun> MakeRun(double time, long long score, std::size_t frames = 30) {
    return std::make_shared<SavedRun>(Frames(frames, time / 1000), "Unknown", score, time);
}

// Replaces the two sources a save takes from outside, random characters and the current time, with
// fixed ones. The characters come round again after the last entry, so the list must not be empty.
Vesk::RunSaveSettings Fixed(std::vector<std::string> chars = {"AbC1", "x9Yz", "Qq00"}) {
    // The list and the position are shared because the settings are moved and copied as function
    // objects; a position held by value would start again in each copy.
    auto pool = std::make_shared<std::vector<std::string>>(std::move(chars));
    auto next = std::make_shared<std::size_t>(0);
    return {[pool, next] { return (*pool)[(*next)++ % pool->size()]; }, [] { return 1700000000LL; }};
}

// Runs the saving task to its end (or until the store is killed); gives the number of resumes.
int Save(std::shared_ptr<MemoryRunStore> store, const std::shared_ptr<SavedRun>& run,
         Vesk::RunSaveSettings settings = Fixed()) {
    // The table lives as long as this call, so a save that was cut short is dropped with it and
    // cannot carry on during the next one.
    TaskTable tasks;
    run->SaveToFileForTrack(tasks, store, kKey, std::move(settings));
    int resumes = 0;
    // The limit turns a task that never ends into a wrong count instead of a test that hangs.
    while (tasks.Has(SavedRun::GetSavingCoroutineName()) && resumes < 10000) {
        ++resumes;
        try {
            tasks.ResumeAll();
        } catch (const Vesk::Error&) {
            break;  // the store was killed
        }
    }
    return resumes;
}

// Puts the expected name together without calling RunFileName, so that the tests do not check that
// function against itself. Extra characters go straight after the score: 49000, 4 and "AbC1" give
// savedruns_Beach_Track1_49000_4AbC1.run.
std::string Name(double time, long long score, const std::string& chars = "") {
    return "savedruns_" + kKey + "_" + Vesk::FormatNumber(time) + "_" + std::to_string(score) + chars +
           ".run";
}

// Keeps the order of the index, which is newest first.
std::vector<double> RecentTimes(const TrackRuns& runs) {
    std::vector<double> out;
    for (const auto& e : runs.recent) out.push_back(e.time);
    return out;
}

// Every file the index names exists and reads back as a run; no other file is left behind.
void ExpectConsistent(MemoryRunStore& store) {
    TrackRuns runs = SavedRun::ReadTrackRuns(store.ReadIndex(), kKey);
    // A set, so that a file named both as the record and as a recent run is looked at once.
    std::set<std::string> named;
    for (const auto& e : runs.recent) named.insert(e.file);
    if (runs.record) named.insert(runs.record->file);
    for (const auto& name : named) {
        SCOPED_TRACE(name);
        // A failed assertion leaves this helper only; the calling test goes on. It has to come
        // before the load, which would otherwise report the same missing file a second time.
        ASSERT_TRUE(store.files.count(name));
        EXPECT_TRUE(SavedRun::Load(store, RunEntry{name, 0, 0}));
    }
}

}  // namespace

TEST(SavedRun, RunFileNames) {
    struct Case {
        std::string key;
        double time;
        long long score;
        std::string name;
    } cases[] = {
        {"Beach_Track1", 47783.3333333333, 6, "savedruns_Beach_Track1_47783.333333333_6.run"},
        {"Beach_Track1", 50000, 3, "savedruns_Beach_Track1_50000_3.run"},
        {"Hat_Cloud1", 61234.5, 0, "savedruns_Hat_Cloud1_61234.5_0.run"},
    };
    for (const auto& k : cases) EXPECT_EQ(SavedRun::RunFileName(k.key, k.time, k.score), k.name);
}

TEST(SavedRun, PlainFileNames) {
    struct Case {
        std::string name;
        // Whether the name may be joined to the save folder. Separators of both kinds, a leading
        // colon, control characters and an empty name rule it out. Two dots do so anywhere, even
        // in "a..b", which is no path at all.
        bool plain;
    } cases[] = {
        {"savedruns_Beach_Track1_50000_3.run", true},
        {"a", true},
        {"", false},
        {".", false},
        {"..", false},
        {"../data.xml", false},
        {"x/../y", false},
        {"/etc/passwd", false},
        {"sub/file.run", false},
        {"..\\data.xml", false},
        {"C:\\x.run", false},
        {":data.xml", false},
        {"a..b", false},
        {std::string("a\0b", 3), false},
        {"line\nbreak", false},
    };
    for (const auto& k : cases) EXPECT_EQ(SavedRun::IsPlainFileName(k.name), k.plain) << k.name;
}

TEST(SavedRun, ChunkSizeAndPausesOfTheSavingTask) {
    struct Case {
        std::size_t frames, chunk;
        // The chunk is a 120th of the frames, rounded to the nearest whole number: 179 frames give
        // 1 and 180 give 2. The task pauses once for each full chunk and needs one more resume to
        // finish, so 180 frames take 90 + 1 resumes. Below 60 frames the chunk is 0 and the save
        // has to run through without a pause, not divide by it.
        int resumes;  // resumes until the task has ended
    } cases[] = {
        {0, 0, 1}, {59, 0, 1}, {60, 1, 61}, {179, 1, 180}, {180, 2, 91}, {1800, 15, 121}, {1801, 15, 121},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.frames);
        EXPECT_EQ(SavedRun::ChunkSize(k.frames), k.chunk);
        auto store = std::make_shared<MemoryRunStore>();
        Vesk::testing::LogCapture log;
        EXPECT_EQ(Save(store, MakeRun(50000, 3, k.frames)), k.resumes);
        EXPECT_TRUE(log.Contains("Saved to file."));
    }
}

TEST(SavedRun, SavedRunReadsBackAlike) {
    auto store = std::make_shared<MemoryRunStore>();
    auto run = MakeRun(47783.3333333, 6, 240);
    Vesk::testing::LogCapture log;
    Save(store, run);
    const std::string name = Name(47783.3333333, 6);
    // The order of the log shows that success is announced last. A single run in an empty store
    // also makes no mention of anything replaced.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Saving run to file...", "Saving new run to :" + name,
                                                     "Saved to file."}));

    TablePtr index = store->ReadIndex();
    ASSERT_TRUE(index);
    EXPECT_EQ(index->Get("formatVersion"), Vesk::Value(1));
    TrackRuns runs = SavedRun::ReadTrackRuns(index, kKey);
    ASSERT_TRUE(runs.record);
    EXPECT_EQ(*runs.record, (RunEntry{name, 47783.3333333, 6}));
    // The first run of a track becomes its record, and the record is not listed among the recent
    // runs as well.
    EXPECT_TRUE(runs.recent.empty());

    auto loaded = SavedRun::Load(*store, *runs.record);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetScore(), 6);
    // The run file keeps three decimals of the time, 47783.333, so the full value can only come
    // from the index entry handed to Load.
    EXPECT_DOUBLE_EQ(loaded->GetTime(), 47783.3333333);
    ASSERT_EQ(loaded->GetFrames()->size(), run->GetFrames()->size());
    for (std::size_t i = 0; i < run->GetFrames()->size(); ++i) {
        EXPECT_NEAR((*loaded->GetFrames())[i].x, (*run->GetFrames())[i].x, 0.00051);
        EXPECT_NEAR((*loaded->GetFrames())[i].t, (*run->GetFrames())[i].t, 0.00051);
        EXPECT_EQ((*loaded->GetFrames())[i].a, (*run->GetFrames())[i].a);
    }
    // The recording moment comes from the clock in the settings and is kept in the run file.
    EXPECT_NE(store->files[name].find(" recordedAt    = 1700000000;\n"), std::string::npos);
}

TEST(SavedRun, IndexKeepsTheRecordAndThreeRecentRuns) {
    struct Step {
        double time;
        long long score;
        // Time of the record after this save. A slower run goes to the front of the recent ones,
        // and the fourth pushes out the oldest, as 55000 does with 52000. A record that is beaten
        // is dropped with its file and does not move into the recent runs, so 50000 is gone once
        // 49000 is saved.
        double record;
        std::vector<double> recent;
        std::vector<std::string> deleted;  // files deleted by this save
    } steps[] = {
        {50000, 3, 50000, {}, {}},
        {52000, 3, 50000, {52000}, {}},
        {53000, 3, 50000, {53000, 52000}, {}},
        {54000, 3, 50000, {54000, 53000, 52000}, {}},
        {55000, 3, 50000, {55000, 54000, 53000}, {Name(52000, 3)}},
        {49000, 4, 49000, {55000, 54000, 53000}, {Name(50000, 3)}},
        {49000, 4, 49000, {55000, 54000, 53000}, {Name(49000, 4)}},  // as fast as the record: replaces it
        {56000, 3, 49000, {56000, 55000, 54000}, {Name(53000, 3)}},
    };
    auto store = std::make_shared<MemoryRunStore>();
    for (const auto& s : steps) {
        SCOPED_TRACE(s.time);
        // The recorded operations start afresh, so the deletions found below belong to this save
        // alone.
        store->ops.clear();
        Save(store, MakeRun(s.time, s.score));
        TrackRuns runs = SavedRun::ReadTrackRuns(store->ReadIndex(), kKey);
        ASSERT_TRUE(runs.record);
        EXPECT_EQ(runs.record->time, s.record);
        EXPECT_EQ(RecentTimes(runs), s.recent);
        std::vector<std::string> deleted;
        for (const auto& op : store->ops)
            if (op.rfind("delete ", 0) == 0) deleted.push_back(op.substr(7));
        EXPECT_EQ(deleted, s.deleted);
        // Nothing but the listed files is kept.
        std::set<std::string> named;
        for (const auto& e : runs.recent) named.insert(e.file);
        named.insert(runs.record->file);
        std::set<std::string> present;
        for (const auto& [name, bytes] : store->files) present.insert(name);
        // Equality catches both mistakes, a listed file that is gone and a leftover that nothing
        // lists.
        EXPECT_EQ(present, named);
        ExpectConsistent(*store);
    }
    // The second record of 49000 ms and 4 got four characters before the extension.
    TrackRuns runs = SavedRun::ReadTrackRuns(store->ReadIndex(), kKey);
    // The plain name was still taken by the old record while the new one was written. Writing over
    // it would have destroyed the old run before the index had changed, hence the other name and
    // the later deletion.
    EXPECT_EQ(runs.record->file, Name(49000, 4, "AbC1"));
}

TEST(SavedRun, SameTimeAndScoreAsARecentRunGetsOtherCharacters) {
    auto store = std::make_shared<MemoryRunStore>();
    // A fast run takes the place of the record, so that the three equal runs after it all land
    // among the recent ones.
    Save(store, MakeRun(40000, 1));
    Save(store, MakeRun(60000, 3), Fixed({"AbC1"}));
    Save(store, MakeRun(60000, 3), Fixed({"AbC1", "x9Yz"}));
    // The characters start again from the first for this save. The plain name is taken and so is
    // the one with "AbC1", which leaves "x9Yz".
    Save(store, MakeRun(60000, 3), Fixed({"AbC1", "x9Yz"}));
    TrackRuns runs = SavedRun::ReadTrackRuns(store->ReadIndex(), kKey);
    std::vector<std::string> files;
    for (const auto& e : runs.recent) files.push_back(e.file);
    EXPECT_EQ(files,
              (std::vector<std::string>{Name(60000, 3, "x9Yz"), Name(60000, 3, "AbC1"), Name(60000, 3)}));
    ExpectConsistent(*store);
}

TEST(SavedRun, RepeatingRandomCharactersStillEnd) {
    auto store = std::make_shared<MemoryRunStore>();
    Save(store, MakeRun(60000, 3), Fixed({"same"}));
    Save(store, MakeRun(61000, 3), Fixed({"same"}));
    // The plain name went to the first run of 61000 ms and "same" to this one. For the next save
    // the source can only offer a name in use, and the search must still end with a free one. The
    // limit in Save would not help there, as it counts resumes and not the tries within one.
    Save(store, MakeRun(61000, 3), Fixed({"same"}));
    Save(store, MakeRun(61000, 3), Fixed({"same"}));
    TrackRuns runs = SavedRun::ReadTrackRuns(store->ReadIndex(), kKey);
    std::set<std::string> files;
    for (const auto& e : runs.recent) files.insert(e.file);
    // Only the difference between the names is pinned, not how the last one was found.
    EXPECT_EQ(files.size(), 3u);
    ExpectConsistent(*store);
}

TEST(SavedRun, LeavingTheRaceDuringTheSaveChangesNothing) {
    const std::size_t frames = 1800;  // 120 pauses
    // Steps of 7 reach from 0 to 119 resumes. The save would end with resume 121, so each round
    // leaves the task at one of its pauses or before its first resume.
    for (int resumes = 0; resumes <= 120; resumes += 7) {
        SCOPED_TRACE(resumes);
        auto store = std::make_shared<MemoryRunStore>();
        Save(store, MakeRun(50000, 3));
        Save(store, MakeRun(52000, 3));
        TablePtr before = store->ReadIndex();
        auto filesBefore = store->files;
        {
            TaskTable tasks;
            // Faster than the record of 50000, so if the save went through, both the index and the
            // files would change and the comparisons below would fail.
            MakeRun(45000, 9, frames)->SaveToFileForTrack(tasks, store, kKey, Fixed());
            for (int i = 0; i < resumes; ++i) tasks.ResumeAll();
            // Makes sure that the save is unfinished; had it ended already, the round would not
            // test leaving at all.
            ASSERT_TRUE(tasks.Has(SavedRun::GetSavingCoroutineName()));
        }  // the race state and its tasks are gone
        EXPECT_TRUE(Table::DeepEqual(store->ReadIndex(), before));
        EXPECT_EQ(store->files, filesBefore);
    }
}

TEST(SavedRun, SaveCutOffAtEveryChangeKeepsAUsableRecord) {
    // Saves a new record (which replaces the old record's file) and a slow run (which drops the
    // oldest recent run); the store dies at each of their changes in turn.
    struct Case {
        double time;
        // The three changes come in this order: the new run file, the index, then the deletion of
        // the file that is no longer listed. In any other order a cut could leave an index that
        // names a missing file.
        int changes;  // writes and deletes that save makes
    } cases[] = {{45000, 3}, {70000, 3}};
    for (const auto& k : cases) {
        // The last round sets the kill one change beyond the save's own three, so it shows the
        // same save going through undisturbed.
        for (int killAt = 1; killAt <= k.changes + 1; ++killAt) {
            SCOPED_TRACE(std::to_string(k.time) + " killed at change " + std::to_string(killAt));
            auto store = std::make_shared<MemoryRunStore>();
            for (double t : {50000.0, 52000.0, 53000.0, 54000.0}) Save(store, MakeRun(t, 3));
            TrackRuns before = SavedRun::ReadTrackRuns(store->ReadIndex(), kKey);
            // Counted from the changes made so far, since the four saves above have already used
            // up some.
            store->killAt = store->changes + killAt;
            Vesk::testing::LogCapture log;
            Save(store, MakeRun(k.time, 3));
            TrackRuns after = SavedRun::ReadTrackRuns(store->ReadIndex(), kKey);
            // Dying at the first or second change leaves the old index in force, because the new
            // one has not been stored. From the third on the new index counts and only the
            // deletion is missing.
            ASSERT_TRUE(after.record);
            // Either the old index or the new one, and whatever it names is there and readable.
            if (killAt <= 2)
                EXPECT_EQ(after, before);
            else
                EXPECT_NE(after, before);
            ExpectConsistent(*store);
        }
    }
}

// Unlike a killed store, one that fails a write lets the task carry on, so the save itself has to
// put things back as they were.
TEST(SavedRun, FailedWritesKeepThePreviousRuns) {
    struct Case {
        std::string name;
        bool indexOnly;
        std::string logged;
    } cases[] = {
        {"run file cannot be written", false, "Could not open file disk full"},
        {"index cannot be written", true, "Could not write the run index; the new run is dropped"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        auto store = std::make_shared<MemoryRunStore>();
        for (double t : {50000.0, 52000.0, 53000.0, 54000.0}) Save(store, MakeRun(t, 3));
        TablePtr before = store->ReadIndex();
        auto filesBefore = store->files;
        // The first time would become the new record and the second a recent run, so both ways of
        // changing the index are tried.
        for (double t : {45000.0, 70000.0}) {
            // Failures begin with the very next change. Limited to the index, they let the run
            // file be written first, and that file then has to be taken away again.
            store->failFrom = store->changes + 1;
            store->failIndexOnly = k.indexOnly;
            Vesk::testing::LogCapture log;
            Save(store, MakeRun(t, 3));
            EXPECT_TRUE(log.Contains(k.logged));
            EXPECT_FALSE(log.Contains("Saved to file."));
            // Zero switches the failures off again, so the store works normally until the next
            // time in the loop sets them.
            store->failFrom = 0;
            EXPECT_TRUE(Table::DeepEqual(store->ReadIndex(), before));
            // A run file without an entry in the index would show up here, as would an old file
            // deleted too early.
            EXPECT_EQ(store->files, filesBefore);
        }
    }
}

TEST(SavedRun, HandEditedNamesAreIgnored) {
    auto store = std::make_shared<MemoryRunStore>();
    auto entry = [](const std::string& file, double time) {
        return Table::Make({{"file", file}, {"time", time}, {"score", 1}});
    };
    // A track's table holds its recent runs as numbered entries and the record under a name of its
    // own. Of these entries just good.run has both a plain name and a time.
    auto runs = Table::Make();
    runs->Append(entry("../data.xml", 51000));
    runs->Append(entry("good.run", 52000));
    runs->Append(entry("/etc/passwd", 53000));
    runs->Append(entry("sub/x.run", 54000));
    runs->Append(Table::Make({{"file", "notime.run"}}));
    runs->Set("record", entry("..\\record.run", 40000));
    store->index = Table::Make({{kKey, Table::Make({{"runs", runs}})}, {"formatVersion", 1}});
    store->files["good.run"] = Vesk::RunFile::Write(*Frames(3), 52000, 1, kKey, 0);

    Vesk::testing::LogCapture log;
    TrackRuns read = SavedRun::ReadTrackRuns(store->ReadIndex(), kKey);
    EXPECT_EQ(read.recent, (std::vector<RunEntry>{{"good.run", 52000, 1}}));
    // A record that is refused leaves the track without one; the fastest recent run is not moved
    // up in its place.
    EXPECT_FALSE(read.record);
    for (const char* name : {"../data.xml", "/etc/passwd", "sub/x.run", "..\\record.run"})
        EXPECT_TRUE(
            log.Contains("SavedRun: Ignored run of Beach_Track1 with a file name that is not a plain name: " +
                         std::string(name)))
            << name;
    EXPECT_TRUE(log.Contains("SavedRun: Ignored run of Beach_Track1 without a time: notime.run"));

    // The table form has to go through the same filter as ReadTrackRuns, or a caller using it
    // would still meet the foreign names.
    TablePtr table = SavedRun::GetRunsBySelectedTrack(*store, kKey);
    EXPECT_EQ(table->Length(), 1u);
    EXPECT_FALSE(table->Has("record"));

    // Load checks the name itself, so an entry that did not come through the index is held to the
    // same rule.
    EXPECT_FALSE(SavedRun::Load(*store, RunEntry{"../data.xml", 1, 1}));
    EXPECT_TRUE(log.Contains("SavedRun: Refused to load a run file that is not a plain name: ../data.xml"));

    // Saving on top never touches the foreign names and the new run becomes the record.
    for (double t : {60000.0, 61000.0, 62000.0, 63000.0}) Save(store, MakeRun(t, 3));
    for (const auto& op : store->ops) {
        EXPECT_EQ(op.find(".."), std::string::npos) << op;
        EXPECT_EQ(op.find('/'), std::string::npos) << op;
    }
    TrackRuns after = SavedRun::ReadTrackRuns(store->ReadIndex(), kKey);
    ASSERT_TRUE(after.record);
    // 60000 becomes the record although good.run is faster at 52000, because the track had no
    // record to compare with. The three later runs then push good.run out of the recent ones.
    EXPECT_EQ(after.record->time, 60000);
    EXPECT_EQ(RecentTimes(after), (std::vector<double>{63000, 62000, 61000}));
}

TEST(SavedRun, RecordTexts) {
    struct Case {
        // The text is minutes, seconds and hundredths. Rounding comes before the split, so 59.996
        // carries over to 1:00:00 and does not show sixty seconds. Whole hours are left out, as
        // 3661.5 gives 1:01:50, and a negative time counts as zero.
        double seconds;
        std::string text;
    } times[] = {
        {7.5, "0:07:50"}, {65.25, "1:05:25"},       {59.996, "1:00:00"}, {119.996, "2:00:00"},
        {0, "0:00:00"},   {3600 + 61.5, "1:01:50"}, {-3, "0:00:00"},
    };
    for (const auto& k : times) EXPECT_EQ(SavedRun::TimeText(k.seconds), k.text) << k.seconds;

    auto store = std::make_shared<MemoryRunStore>();
    auto none = SavedRun::GetRecordBySelectedTrack(*store, kKey);
    EXPECT_EQ(none.time, "");
    EXPECT_EQ(none.score, "");
    // An empty store gives an empty table, not a null pointer, so callers can look up a track
    // without a check.
    EXPECT_TRUE(SavedRun::GetAllRuns(*store)->Empty());

    Save(store, MakeRun(65250, 7));
    auto record = SavedRun::GetRecordBySelectedTrack(*store, kKey);
    // The index keeps milliseconds and the text is made from seconds: 65250 is 65.25 s, which
    // gives 1:05:25.
    EXPECT_EQ(record.time, "1:05:25");
    EXPECT_EQ(record.score, "7");
    EXPECT_TRUE(SavedRun::GetAllRuns(*store)->Has(kKey));
    EXPECT_EQ(SavedRun::GetRecordBySelectedTrack(*store, "Beach_Track2").time, "");
}

TEST(SavedRun, PopBackToTime) {
    struct Case {
        double t;
        // Time of the last frame at or before t, or nothing if t lies before the first. The frame
        // found is taken off too, along with those after it: for 1010 it is the one at 1000, the
        // fifth, and four are left. With -1 every frame is taken off and none is given back.
        std::optional<double> found;
        std::size_t left;
    } cases[] = {
        {1000, 1000, 4}, {1010, 1000, 4},       {249.9, 0, 0},
        {250, 250, 1},   {-1, std::nullopt, 0}, {99999, 2250, 9},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.t);
        auto frames = std::make_shared<RunFrames>();
        // Time, x and y all follow from the index, so the place can be checked from the time
        // alone: x is t / 250 and y is t / 125.
        for (int i = 0; i < 10; ++i) frames->push_back(RunFrame{i * 1.0, i * 2.0, i * 250.0, 1, 1});
        SavedRun run(frames);
        auto p = run.PopBackToTime(k.t);
        ASSERT_EQ(p.has_value(), k.found.has_value());
        if (p) {
            EXPECT_EQ(p->t, *k.found);
            EXPECT_EQ(p->x, *k.found / 250);
            EXPECT_EQ(p->y, *k.found / 125);
        }
        EXPECT_EQ(frames->size(), k.left);  // the caller's frames are the run's own
    }
}

TEST(SavedRun, BuiltFromAParameterTable) {
    Vesk::testing::LogCapture log;
    // A frame may be a plain list in the order x, y, t, a, aF, or a table with named fields; both
    // kinds may stand in one run.
    auto list = Table::List(
        {Table::List({1, 2, 3, 4, 0.5}), Table::Make({{"x", 6}, {"y", 7}, {"t", 8}, {"a", 1}, {"aF", 1}})});
    auto run =
        SavedRun::Create(Table::Make({{"run", list}, {"file", "f.run"}, {"score", 5}, {"time", 1234.5}}));
    ASSERT_TRUE(run);
    EXPECT_TRUE(log.Contains("SavedRun.__constructor"));
    EXPECT_EQ(run->GetFile(), "f.run");
    EXPECT_EQ(run->GetScore(), 5);
    EXPECT_EQ(run->GetTime(), 1234.5);
    // Not the number of frames, which is 2 here, and nothing has been saved either.
    EXPECT_EQ(run->GetCountOfSavedRuns(), 3);
    ASSERT_EQ(run->GetFrames()->size(), 2u);
    EXPECT_EQ((*run->GetFrames())[0], (RunFrame{1, 2, 3, 4, 0.5}));
    EXPECT_EQ((*run->GetFrames())[1], (RunFrame{6, 7, 8, 1, 1}));

    // An empty table is a valid run without frames. Only the missing name is filled in.
    auto empty = SavedRun::Create(Table::Make({{"run", Table::Make()}}));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->GetFile(), "Unknown");
    EXPECT_TRUE(empty->GetFrames()->empty());

    auto text = SavedRun::Create(
        Table::Make({{"run", Vesk::RunFile::Write(*Frames(4), 1, 1, kKey, 0)}, {"time", 9}}));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->GetFrames()->size(), 4u);
    EXPECT_EQ(text->GetTime(), 9);  // the header's time is not used

    // Text that is of another version or breaks the grammar gives no run, whereas a value of the
    // wrong type, as in the cases below, throws. Callers have to handle both.
    EXPECT_FALSE(SavedRun::Create(Table::Make({{"run", "return {formatVersion=2}"}})));
    EXPECT_FALSE(SavedRun::Create(Table::Make({{"run", "return {"}})));

    struct Bad {
        Vesk::Value run;
        // The message ends with the name of the type that was passed, and a missing run counts as
        // nil.
        const char* message;
    } bad[] = {{Vesk::Value(), "SavedRun:_constructor(...) nil"},
               {Vesk::Value(5), "SavedRun:_constructor(...) number"},
               {Vesk::Value(true), "SavedRun:_constructor(...) boolean"}};
    for (const auto& b : bad) {
        try {
            SavedRun::Create(Table::Make({{"run", b.run}}));
            ADD_FAILURE() << b.message;
        } catch (const Vesk::Error& e) {
            EXPECT_STREQ(e.what(), b.message);
        }
    }
}

TEST(SavedRun, MissingOrDamagedRunFilesDoNotLoad) {
    MemoryRunStore store;
    Vesk::testing::LogCapture log;
    // Each of the three files fails at a different point: the first cannot be read, the second has
    // no content to check, and the third is cut off before its closing brace. In each case the
    // caller gets nothing back and no exception.
    EXPECT_FALSE(SavedRun::Load(store, RunEntry{"missing.run", 1, 1}));
    EXPECT_TRUE(log.Contains("SavedRun: Could not read run file :missing.run"));
    store.files["empty.run"] = "";
    EXPECT_FALSE(SavedRun::Load(store, RunEntry{"empty.run", 1, 1}));
    EXPECT_TRUE(
        log.Contains("\nSavedRun:CheckRunSafety: Run corrupted. (:empty.run)\n\t\n\tRun is empty\n\tFirst "
                     "lines of the file:\n\t"));
    std::string whole = Vesk::RunFile::Write(*Frames(50), 1, 1, kKey, 0);
    store.files["cut.run"] = whole.substr(0, whole.size() / 2);
    EXPECT_FALSE(SavedRun::Load(store, RunEntry{"cut.run", 1, 1}));
}

TEST(SavedRun, OldIndexAndItsFilesAreRemoved) {
    MemoryRunStore store;
    auto runs = Table::Make();
    runs->Append(Table::Make({{"file", "old1.run"}, {"time", 1}}));
    runs->Append(Table::Make({{"file", "../outside.run"}, {"time", 1}}));
    runs->Set("record", Table::Make({{"file", "oldrecord.run"}, {"time", 1}}));
    // The version number stands beside the tracks and is not a table, so the walk over the tracks
    // has to pass over it. gone.run is listed but has no file, and that must not stop the
    // clean-up.
    store.oldIndex = Table::Make(
        {{"Beach_Track1", Table::Make({{"runs", runs}})},
         {"formatVersion", 0},
         {"Beach_Track2", Table::Make({{"runs", Table::List({Table::Make({{"file", "gone.run"}})})}})}});
    store.files = {{"old1.run", "x"}, {"oldrecord.run", "x"}, {"keep.run", "x"}};
    Vesk::testing::LogCapture log;
    SavedRun::ConvertFormatVersionRecordXml(store);
    EXPECT_FALSE(store.oldIndex);
    // Only files that the old index names are removed. keep.run is not among them and stays.
    EXPECT_EQ(store.files, (std::map<std::string, std::string>{{"keep.run", "x"}}));
    EXPECT_TRUE(
        log.Contains("SavedRun: Ignored old run with a file name that is not a plain name: ../outside.run"));
    for (const auto& op : store.ops) EXPECT_EQ(op.find(".."), std::string::npos) << op;

    store.ops.clear();
    // With the old index gone, a second call must not touch the store, so it can be made again at
    // no cost to newer runs.
    SavedRun::ConvertFormatVersionRecordXml(store);  // nothing left to do
    EXPECT_TRUE(store.ops.empty());
}

TEST(SavedRun, TrackKeyThatWouldLeaveTheFolderIsRefused) {
    for (const char* key : {"../Beach_Track1", "Beach/Track1", "..\\x"}) {
        SCOPED_TRACE(key);
        auto store = std::make_shared<MemoryRunStore>();
        TaskTable tasks;
        Vesk::testing::LogCapture log;
        MakeRun(50000, 3)->SaveToFileForTrack(tasks, store, key, Fixed());
        while (tasks.Has(SavedRun::GetSavingCoroutineName())) tasks.ResumeAll();
        // The name is checked before anything reaches the store, so neither a run file nor an
        // index entry is left.
        EXPECT_TRUE(store->ops.empty());
        // The message holds the whole name that was refused, for example
        // savedruns_Beach/Track1_50000_3.run, where the slash comes from the key.
        EXPECT_TRUE(log.Contains("SavedRun: Refused to save a run under a name that is not a plain name: " +
                                 SavedRun::RunFileName(key, 50000, 3)));
    }
}
