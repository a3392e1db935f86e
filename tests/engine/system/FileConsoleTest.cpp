/*
 * Drives a console fed by a text file along two routes: directly through RunLine and RunText, and
 * through Update, which looks at the file as frame time passes. Results are checked both by return
 * value and by the lines a LogCapture collects. Time comes from SetDelta, so the interval test
 * needs no real waiting. The profiling test swaps the run-wide TimeCop, shared state that it sets
 * back to null before it ends.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Error.h"
#include "engine/core/Frame.h"
#include "engine/system/FileConsole.h"
#include "engine/system/TimeCop.h"
#include "support/TestSupport.h"

namespace Vesk {
namespace {

// Each test has its own temporary directory. Only the interval test writes the file; the others
// hand the console a path where no file exists and feed it lines directly.
class FileConsoleTest : public ::testing::Test {
protected:
    std::string Path() const { return (dir_.Path() / "console.txt").string(); }
    testing::TempDir dir_;
};

// A null home and an empty one both give no path, instead of one built from nothing.
TEST_F(FileConsoleTest, DefaultPathUnderHome) {
    EXPECT_EQ(FileConsole::DefaultPath("/home/dev"), "/home/dev/VantorGames/Fennok/data/console.txt");
    EXPECT_FALSE(FileConsole::DefaultPath(nullptr));
    EXPECT_FALSE(FileConsole::DefaultPath(""));
}

TEST_F(FileConsoleTest, CommandsAcceptedAndRefused) {
    FileConsole console(Path());
    std::vector<std::vector<std::string>> cameraCalls;
    console.Register("camera", "camera z <number> | camera mask <number>", [&](const ConsoleInput& in) {
        // Returning false is what makes the console log "refused" with the usage text given to
        // Register. The count is tested first, so args[0] is never read from an empty list.
        if (in.args.size() != 2 || (in.args[0] != "z" && in.args[0] != "mask")) return false;
        cameraCalls.push_back(in.args);
        return true;
    });
    using Lines = std::vector<std::string>;
    struct Case {
        std::string line;
        bool accepted;
        Lines logged;
    };
    // "print" drops the blanks before it and one separating space, and keeps the rest: "  print
    // spaced  " has three spaces after the word, so two remain in front of "spaced". Blank and
    // comment lines count as accepted but log nothing. An unknown command is reported by its first
    // word only.
    const Case cases[] = {
        {"print Hello world!", true, {"Hello world!"}},
        {"print", true, {""}},
        {"  print   spaced  ", true, {"  spaced  "}},
        {"", true, {}},
        {"# a comment", true, {}},
        {"-- another", true, {}},
        {"camera z 20", true, {}},
        {"camera mask 255\r", true, {}},
        {"camera tilt 3",
         false,
         {"CONSOLE: refused: camera tilt 3 (usage: camera z <number> | camera mask <number>)"}},
        {"CAMERA.z = 20", false, {"CONSOLE: unknown command refused: CAMERA.z"}},
        {"os.execute('rm -rf /')", false, {"CONSOLE: unknown command refused: os.execute('rm"}},
        {"help me", false, {"CONSOLE: refused: help me (usage: help)"}},
    };
    for (const auto& c : cases) {
        // A fresh capture for each case, so Lines() holds the output of that line alone.
        testing::LogCapture log;
        EXPECT_EQ(console.RunLine(c.line), c.accepted) << c.line;
        EXPECT_EQ(log.Lines(), c.logged) << c.line;
    }
    // "255\r" arrives as "255", so files with Windows line ends work. The refused tilt call is
    // absent because the handler returns before storing it.
    EXPECT_EQ(cameraCalls, (std::vector<std::vector<std::string>>{{"z", "20"}, {"mask", "255"}}));
}

TEST_F(FileConsoleTest, SavedFileRunsWithinAnInterval) {
    // Written before the console is built, so this text becomes the state that later checks
    // compare against.
    std::ofstream(Path()) << "print stale\n";
    FileConsole console(Path(), 1000);
    testing::LogCapture log;
    // Four frames of 250 ms add up to the 1000 ms interval, so the fourth Update makes the first
    // check.
    SetDelta(250);
    for (int i = 0; i < 4; ++i) console.Update();
    EXPECT_TRUE(log.Lines().empty());  // the content found at the start is not run

    // Written just after the check at 1000 ms; three more frames reach only 1750 ms, the fourth
    // 2000 ms. The unknown last line is reported without affecting those before it.
    std::ofstream(Path()) << "print Hello world!\nprint\nprint " << std::string(64, '~')
                          << "\nprint\nbogus\n";
    for (int i = 0; i < 3; ++i) console.Update();
    EXPECT_TRUE(log.Lines().empty());  // the next check is at 2000 ms
    console.Update();
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Hello world!", "", std::string(64, '~'), "",
                                                     "CONSOLE: unknown command refused: bogus"}));
    log.Clear();
    // Eight frames are 2000 ms, long enough for further checks to find the same text.
    for (int i = 0; i < 8; ++i) console.Update();  // unchanged: nothing runs again
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(FileConsoleTest, TimeCopCommand) {
    FileConsole console(Path());
    SetTimeCop(nullptr);
    {
        testing::LogCapture log;
        EXPECT_TRUE(console.RunLine("timecop"));
        EXPECT_EQ(log.Lines(), (std::vector<std::string>{"CONSOLE: no timeCop in this run"}));
    }
    double now = 0;
    // The clock refers to the local `now`, so this TimeCop has to be removed before the test
    // returns; the last line does that.
    SetTimeCop(std::make_unique<TimeCop>([&] { return now; }));
    GetTimeCop()->Start("Update");
    now = 1;
    GetTimeCop()->Stop("Update");
    {
        testing::LogCapture log;
        EXPECT_TRUE(console.RunLine("timecop"));
        // The root was never started, so it shows its name without a time, and its child gets no
        // percentage.
        EXPECT_EQ(log.Lines(),
                  (std::vector<std::string>{"TimeCop: ", "    Update:                    1.000000"}));
    }
    EXPECT_TRUE(console.RunLine("timecop reset"));
    EXPECT_FALSE(GetTimeCop()->GetTime("Update"));
    EXPECT_FALSE(console.RunLine("timecop explode"));
    SetTimeCop(nullptr);
}

TEST_F(FileConsoleTest, FailingCommandIsContained) {
    FileConsole console(Path());
    // The return type is spelled out because a body that only throws would be deduced as void.
    console.Register("boom", "boom", [](const ConsoleInput&) -> bool { throw Error("kaput"); });
    testing::LogCapture log;
    EXPECT_FALSE(console.RunLine("boom"));
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"CONSOLE: command failed: boom (kaput)"}));
    // Later lines of the same text still run.
    log.Clear();
    // The count leaves out the failed command: of two lines, one succeeded.
    EXPECT_EQ(console.RunText("boom\nprint after"), 1);
    EXPECT_TRUE(log.Contains("after"));
}

TEST_F(FileConsoleTest, LongTextRunsOnlyItsFirstLines) {
    FileConsole console(Path());
    std::string text;
    // Five lines beyond the limit. The expected message spells out 1000, so it has to change
    // together with kMaxLines.
    for (int i = 0; i < FileConsole::kMaxLines + 5; ++i) text += "print x\n";
    testing::LogCapture log;
    EXPECT_EQ(console.RunText(text), FileConsole::kMaxLines);
    EXPECT_TRUE(log.Contains("CONSOLE: only the first 1000 lines were run"));
}

}  // namespace
}  // namespace Vesk
