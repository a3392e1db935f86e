/*
 * Tests the headless program from outside: each case runs it through the shell, then looks at its
 * exit status, its output lines and the data.xml it leaves behind. A temporary folder per test
 * stands in for the user's data folder, so two runs share progress just when they are given the
 * same folder.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/core/Value.h"
#include "engine/xml/DataConverter.h"
#include "platform/files/FileUtils.h"

namespace Vesk {
namespace {

// Runs the headless game as its own process with the save folder inside `home`.
testing::ProgramRun RunHeadless(const std::filesystem::path& home, const std::string& args) {
    // The environment changes reach the child process alone. The cd lets the game start from the
    // source folder, the dummy SDL drivers need no display or sound device, and 2>&1 puts error
    // output among the lines HasLine searches.
    return testing::RunCommand("cd '" FENNOK_SOURCE_DIR "' && env -u HOME XDG_DATA_HOME='" + home.string() +
                               "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" FENNOK_BIN_DIR
                               "/fennok-headless' " +
                               args + " 2>&1");
}

std::filesystem::path SaveFolder(const std::filesystem::path& home) {
    return home / "VantorGames" / "Fennok";
}

TEST(HeadlessStart, FreshInstallStartsFromTemplateAndWritesVersion) {
    testing::TempDir home;
    auto run = RunHeadless(home.Path(), "--frames 60");
    ASSERT_EQ(run.status, 0);
    for (const char* line : {"Loading the game...", "Reading from backup.", "Trying to fix data.xml",
                             "Reading from template.", "Version: 2.0.3 (20003)"})
        EXPECT_TRUE(run.HasLine(line)) << line;

    std::string file = (SaveFolder(home.Path()) / "data.xml").string();
    TablePtr saved = ReadTableFromXml(file);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->GetNumber("fennokVersion"), 20003);
    // Written and read back by the game's own format: a second read gives the same table.
    platform::SetWritablePath(home.Path().string());
    // The copy sits beside the original, inside the writable folder set just above.
    ASSERT_TRUE(WriteTableToXml(file + ".copy", saved, "data"));
    EXPECT_TRUE(Table::DeepEqual(ReadTableFromXml(file + ".copy"), saved));
    platform::SetWritablePath("");
}

TEST(HeadlessStart, SecondStartReadsTheMainFileAndKeepsProgress) {
    testing::TempDir home;
    ASSERT_EQ(RunHeadless(home.Path(), "--frames 2").status, 0);
    std::string file = (SaveFolder(home.Path()) / "data.xml").string();
    TablePtr saved = ReadTableFromXml(file);
    ASSERT_TRUE(saved);
    // The nested table is changed in place, so writing `saved` below carries the 77 with it.
    saved->GetTable("player")->Set("jam", 77);
    ASSERT_TRUE(WriteTableToXml(file, saved, "data"));

    auto again = RunHeadless(home.Path(), "--frames 2");
    ASSERT_EQ(again.status, 0);
    // After the first run the main file exists and can be read, so the backup must not be touched.
    EXPECT_FALSE(again.HasLine("Reading from backup."));
    TablePtr after = ReadTableFromXml(file);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->GetTable("player")->GetNumber("jam"), 77);
}

TEST(HeadlessStart, EscapeOnTheStartScreenClosesTheGame) {
    testing::TempDir home;
    // Presses escape at frame 5, far below the limit of 1000. A run that ignored the key could
    // still end with status 0, so the two output lines are the real proof.
    std::ofstream(home.Path() / "keys.txt") << "# frame key\n5 escape\n";
    auto run = RunHeadless(home.Path(), "--frames 1000 --keys '" + (home.Path() / "keys.txt").string() + "'");
    ASSERT_EQ(run.status, 0);
    EXPECT_TRUE(run.HasLine("ESCAPE"));
    EXPECT_TRUE(run.HasLine("EXIT GAME! (level 1)"));
}

TEST(HeadlessStart, BadArgumentsAreRefused) {
    testing::TempDir home;
    // In turn: a missing value, a negative count, a non-number, a zero step, an unknown option and
    // a key file that does not exist.
    for (const char* args :
         {"--frames", "--frames -3", "--frames x", "--delta 0", "--bogus", "--keys /no/such/file"})
        EXPECT_NE(RunHeadless(home.Path(), args).status, 0) << args;
}

}  // namespace
}  // namespace Vesk
