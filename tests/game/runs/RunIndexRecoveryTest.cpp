// The run index when it is damaged, when a save was cut off, and when the game quits mid-save.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/TaskTable.h"
#include "engine/xml/DataConverter.h"
#include "game/runs/DiskRunStore.h"
#include "game/runs/RunFile.h"
#include "game/runs/SavedRun.h"
#include "platform/files/FileUtils.h"
#include "support/TestSupport.h"

using Vesk::DiskRunStore;
using Vesk::RunEntry;
using Vesk::RunFile;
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

const std::string kKey = "Beach_Track1";

RunFrames Frames(double time, std::size_t n) {
    RunFrames frames;
    for (std::size_t i = 0; i < n; ++i) frames.push_back(RunFrame{time / 1000 + i * 0.5, 1, i * 25.0, 1, 1});
    return frames;
}

std::shared_ptr<SavedRun> MakeRun(double time, long long score, std::size_t n = 40) {
    return std::make_shared<SavedRun>(std::make_shared<RunFrames>(Frames(time, n)), "Unknown", score, time);
}

// Each save a second later than the one before, as races are.
Vesk::RunSaveSettings At(long long recordedAt) {
    return {[] { return std::string("Zz99"); }, [recordedAt] { return recordedAt; }};
}

class RunIndexRecovery : public ::testing::Test {
protected:
    void SetUp() override {
        saves_ = dir_.Path() / "saves";
        fs::create_directories(saves_);
        platform::SetWritablePath(saves_.string());
        store_ = std::make_shared<DiskRunStore>();
    }
    void TearDown() override { platform::SetWritablePath(""); }

    void Save(const std::shared_ptr<SavedRun>& run, long long recordedAt) {
        TaskTable tasks;
        run->SaveToFileForTrack(tasks, store_, kKey, At(recordedAt));
        while (tasks.Has(SavedRun::GetSavingCoroutineName())) tasks.ResumeAll();
    }
    TrackRuns Runs() {
        DiskRunStore fresh;
        return SavedRun::ReadTrackRuns(fresh.ReadIndex(), kKey);
    }
    std::string Get(const std::string& name) {
        std::ifstream in(saves_ / name, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    void Put(const std::string& name, const std::string& bytes) {
        std::ofstream(saves_ / name, std::ios::binary) << bytes;
    }
    void Truncate(const std::string& name) {
        std::string bytes = Get(name);
        Put(name, bytes.substr(0, bytes.size() / 2));
    }
    std::vector<std::string> Folder() {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(saves_)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    Vesk::testing::TempDir dir_;
    fs::path saves_;
    std::shared_ptr<DiskRunStore> store_;
};

// The index cut off while its backup is whole: the next race keeps every earlier run, and a new
// run that would take the name of a file on disk (listed nowhere now) takes another name.
TEST_F(RunIndexRecovery, TruncatedIndexWithGoodBackupKeepsEveryRun) {
    Save(MakeRun(40000, 10), 1000);  // the record
    Save(MakeRun(45000, 5), 1001);   // a recent run; the backup lists the record alone
    const std::string record = Runs().record->file;
    const std::string recent = Runs().recent.at(0).file;
    const std::string recordBytes = Get(record), recentBytes = Get(recent);
    Truncate("savedruns.xml");

    Save(MakeRun(45000, 5), 1002);  // the same time and score as the run the backup does not list
    TrackRuns after = Runs();
    ASSERT_TRUE(after.record);
    EXPECT_EQ(after.record->file, record);
    EXPECT_EQ(Get(record), recordBytes);
    ASSERT_EQ(after.recent.size(), 1u);
    EXPECT_NE(after.recent[0].file, recent) << "the name of a file on disk is never reused";
    EXPECT_EQ(Get(recent), recentBytes);
}

// Neither the index nor its backup can be read: the runs are found from their files, and the
// index written next lists all of them, never fewer.
TEST_F(RunIndexRecovery, UnreadableIndexAndBackupAreRebuiltFromTheRunFiles) {
    Save(MakeRun(40000, 10), 1000);
    Save(MakeRun(47000, 4), 1001);
    Save(MakeRun(46000, 6), 1002);
    TrackRuns before = Runs();
    Put("savedruns.xml", "<tracks><Beach_Track1>");
    Put("savedruns.xml.bak", "");
    Vesk::testing::LogCapture log;
    Save(MakeRun(48000, 2), 1003);
    EXPECT_TRUE(log.Contains(
        "SavedRun: The run index and its backup cannot be read; it is rebuilt from the run files"));
    TrackRuns after = Runs();
    ASSERT_TRUE(after.record);
    EXPECT_EQ(after.record, before.record);
    ASSERT_EQ(after.recent.size(), 3u);
    EXPECT_EQ(after.recent[0].time, 48000);
    EXPECT_EQ(after.recent[1], before.recent[0]);
    EXPECT_EQ(after.recent[2], before.recent[1]);
    for (const auto& e : after.recent) EXPECT_TRUE(fs::exists(saves_ / e.file)) << e.file;
}

// A kill between a run file and its index leaves a newer unlisted file: start-up enters it as its
// save would have. A kill after the index but before the replaced file was deleted leaves an
// older one, and a damaged one is of no use: both are removed. Listed files stay as they are.
TEST_F(RunIndexRecovery, UnlistedRunFilesAreAdoptedOrRemoved) {
    Save(MakeRun(40000, 10), 1000);
    Save(MakeRun(45000, 5), 1005);
    const TrackRuns before = Runs();
    const std::string cutOff = "savedruns_Beach_Track1_44000_7.run";
    Put(cutOff, RunFile::Write(Frames(44000, 30), 44000, 7, kKey, 1010));
    const std::string replaced = "savedruns_Beach_Track1_49000_1.run";
    Put(replaced, RunFile::Write(Frames(49000, 30), 49000, 1, kKey, 1003));
    const std::string damaged = "savedruns_Beach_Track1_1_1.run";
    Put(damaged, "return { time = ");
    Put("savedruns_notes.txt", "not a run file");

    Vesk::testing::LogCapture log;
    SavedRun::TidyRuns(*store_);
    TrackRuns after = Runs();
    EXPECT_EQ(after.record, before.record);
    ASSERT_EQ(after.recent.size(), 2u);
    EXPECT_EQ(after.recent[0], (RunEntry{cutOff, 44000, 7}));
    EXPECT_EQ(after.recent[1], before.recent[0]);
    EXPECT_TRUE(fs::exists(saves_ / cutOff));
    EXPECT_FALSE(fs::exists(saves_ / replaced));
    EXPECT_FALSE(fs::exists(saves_ / damaged));
    EXPECT_TRUE(fs::exists(saves_ / "savedruns_notes.txt"));
    EXPECT_TRUE(log.Contains("SavedRun: Entered the unlisted run file " + cutOff + " in the run index"));
    EXPECT_TRUE(log.Contains("SavedRun: Removed the replaced run file " + replaced));
    EXPECT_TRUE(log.Contains("SavedRun: Removed the unreadable unlisted run file " + damaged));

    // A tidy folder stays as it is.
    auto folder = Folder();
    const std::string index = Get("savedruns.xml");
    log.Clear();
    SavedRun::TidyRuns(*store_);
    EXPECT_EQ(Folder(), folder);
    EXPECT_EQ(Get("savedruns.xml"), index);
    EXPECT_TRUE(log.Lines().empty());
}

// Quitting while the run is being written (the saving task is between two chunks) finishes it.
TEST_F(RunIndexRecovery, QuittingMidSaveCompletesTheSave) {
    Save(MakeRun(40000, 10), 1000);
    Vesk::testing::LogCapture log;
    {
        TaskTable tasks;
        MakeRun(39000, 12, 1800)->SaveToFileForTrack(tasks, store_, kKey, At(1001));
        for (int i = 0; i < 5; ++i) tasks.ResumeAll();
        ASSERT_TRUE(tasks.Has(SavedRun::GetSavingCoroutineName()));
        ASSERT_FALSE(log.Contains("Saved to file."));
        EXPECT_EQ(SavedRun::CompletePendingSaves(), 1);
        EXPECT_TRUE(log.Contains("Saved to file."));
        // The task ends by itself when next resumed, without writing again.
        tasks.ResumeAll();
        EXPECT_FALSE(tasks.IsLive(SavedRun::GetSavingCoroutineName()));
    }
    TrackRuns after = Runs();
    ASSERT_TRUE(after.record);
    EXPECT_EQ(after.record->time, 39000);
    std::string text = Get(after.record->file);
    auto checked = RunFile::Read(text, after.record->file);
    ASSERT_TRUE(checked);
    EXPECT_EQ(checked->frames.size(), 1800u);
    EXPECT_EQ(std::count(log.Lines().begin(), log.Lines().end(), "Saved to file."), 1);
    EXPECT_EQ(SavedRun::CompletePendingSaves(), 0) << "nothing is left to finish";
}

// A save that was replaced or whose race was left lets go: quitting later does not write it.
TEST_F(RunIndexRecovery, SavesThatWereLeftAreNotFinishedOnQuit) {
    {
        TaskTable tasks;
        MakeRun(39000, 12, 1800)->SaveToFileForTrack(tasks, store_, kKey, At(1001));
        tasks.ResumeAll();
    }
    EXPECT_EQ(SavedRun::CompletePendingSaves(), 0);
    EXPECT_FALSE(Runs().record);
}

}  // namespace
