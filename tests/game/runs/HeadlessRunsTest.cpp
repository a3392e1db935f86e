// The headless game as its own process: a whole race flown by the autopilot saves its run, and a
// start tidies what a killed run left in the save folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/xml/DataConverter.h"
#include "game/runs/DiskRunStore.h"
#include "game/runs/RunFile.h"
#include "game/runs/SavedRun.h"
#include "platform/files/FileUtils.h"
#include "support/TestSupport.h"

namespace Vesk {
namespace {

namespace fs = std::filesystem;

// Runs the program through the shell from the source folder. HOME is removed so that XDG_DATA_HOME
// alone leads to the save folder, and SDL's dummy drivers do without a screen or sound device.
// Error output is merged in, so checks on the output see it too. The arguments go into the command
// as they are, so a caller must quote any that need it.
testing::ProgramRun RunHeadless(const fs::path& home, const std::string& args) {
    return testing::RunCommand("cd '" FENNOK_SOURCE_DIR "' && env -u HOME XDG_DATA_HOME='" + home.string() +
                               "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" FENNOK_BIN_DIR
                               "/fennok-headless' " +
                               args + " 2>&1");
}

// Where the program puts its saves below the data home given to RunHeadless.
fs::path Saves(const fs::path& home) {
    return home / "VantorGames" / "Fennok";
}

std::vector<std::string> Folder(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    // A directory is listed in no fixed order; sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(HeadlessRuns, AutopilotRefusesSkillsOutsideZeroToOne) {
    testing::TempDir home;
    // One value below the range, one above, a word and an empty text. The quotes below pass the
    // empty one on as a real argument instead of leaving it out.
    for (const char* skill : {"-0.1", "1.5", "fast", ""}) {
        SCOPED_TRACE(skill);
        auto run = RunHeadless(home.Path(), std::string("--autopilot '") + skill + "'");
        // Bad arguments end with status 2 and the usage text, while asking for help ends with 0.
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.output.find("usage: fennok-headless"), std::string::npos);
    }
    auto help = RunHeadless(home.Path(), "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("--autopilot SKILL"), std::string::npos);
}

TEST(HeadlessRuns, AutopilotRaceSavesItsRun) {
    testing::TempDir home;
    auto run = RunHeadless(home.Path(), "--race Beach/Track1 --autopilot 1 --frames 4000");
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_TRUE(run.HasLine("Saved to file.")) << run.output;
    // The race ran in another process, so this one has to be pointed at the same folder before its
    // own store can read the result.
    platform::SetWritablePath(Saves(home.Path()).string());
    DiskRunStore store;
    TrackRuns runs = SavedRun::ReadTrackRuns(store.ReadIndex(), "Beach_Track1");
    ASSERT_TRUE(runs.record);
    EXPECT_TRUE(run.HasLine("Saving new run to " + store.Describe(runs.record->file)));
    std::string text;
    ASSERT_TRUE(store.ReadRunFile(runs.record->file, text));
    EXPECT_TRUE(RunFile::Read(text, runs.record->file));
    platform::SetWritablePath("");
}

// What a kill leaves: temporary files of our writes, a run file whose index write never came,
// and one whose deletion never came. A start leaves the folder tidy and keeps what is ours.
TEST(HeadlessRuns, StartTidiesWhatAKillLeft) {
    testing::TempDir home;
    // A first start creates the save folder, which the writes below need: an ofstream does not
    // create missing folders.
    ASSERT_EQ(RunHeadless(home.Path(), "--frames 2").status, 0);
    const fs::path saves = Saves(home.Path());
    auto put = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(saves / name, std::ios::binary) << bytes;
    };
    RunFrames frames;
    for (int i = 0; i < 20; ++i) frames.push_back(RunFrame{i * 0.5, 1, i * 25.0, 1, 1});
    // A complete run that no index names. Its name and its header agree on track, time 41000 and
    // score 8.
    const std::string cutOff = "savedruns_Beach_Track1_41000_8.run";
    put(cutOff, RunFile::Write(frames, 41000, 8, "Beach_Track1", 1700000000));
    // Also unknown to the index, but its text breaks off at once, so there is no run to recover
    // and the file should go.
    put("savedruns_Beach_Track1_1_1.run", "return {");
    for (const char* name : {"data.xml.tmp", "data.xml.bak.tmp", "savedruns.xml.tmp", "savedruns_x.run.tmp"})
        put(name, "half a file");
    // The ending alone must not get a file deleted; this one is not named after a file of the game
    // and has to survive.
    put("mine.tmp", "not the game's");

    auto run = RunHeadless(home.Path(), "--frames 2");
    ASSERT_EQ(run.status, 0);
    // The leftover temporary files must not make the start doubt the good data file.
    EXPECT_FALSE(run.HasLine("Reading from backup."));
    const auto names = Folder(saves);
    for (const auto& name : names) EXPECT_TRUE(!name.ends_with(".tmp") || name == "mine.tmp") << name;
    EXPECT_EQ(std::count(names.begin(), names.end(), "savedruns_Beach_Track1_1_1.run"), 0);
    platform::SetWritablePath(saves.string());
    DiskRunStore store;
    TrackRuns runs = SavedRun::ReadTrackRuns(store.ReadIndex(), "Beach_Track1");
    // Put back before the ASSERT below, which could otherwise leave the test with the path still
    // set.
    platform::SetWritablePath("");
    ASSERT_TRUE(runs.record);
    // The complete run was taken into the index, and as the track had no other run it became the
    // record.
    EXPECT_EQ(runs.record->file, cutOff);
    EXPECT_EQ(runs.record->time, 41000);
}

}  // namespace
}  // namespace Vesk
