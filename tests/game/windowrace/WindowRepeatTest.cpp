// One key script run twice with a fixed frame time gives the same race, frame for frame: the
// start gate, the countdown, the opponents' draw and every log line land on the same frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WindowRunSupport.h"

namespace Vesk::testing {
namespace {

// The lines the game wrote while frames ran (the "[frame N] " ones), without those that measure
// the machine rather than the game.
std::vector<std::string> FrameLines(const ProgramRun& run) {
    std::vector<std::string> lines;
    for (const std::string& line : run.Lines()) {
        if (line.rfind("[frame ", 0) != 0) continue;
        if (line.find("Peak memory") != std::string::npos) continue;
        lines.push_back(line);
    }
    return lines;
}

TEST(WindowRepeat, OneScriptTwiceGivesTheSameLog) {
    std::vector<std::vector<std::string>> logs;
    for (int i = 0; i < 2; ++i) {
        TempDir home;
        KeyScript script(home.Path() / "keys.txt");
        // A few taps of the player's own on top of the autopilot's.
        for (int frame : {1000, 1040, 1180}) script.Tap(frame, 0.5, 0.5);
        const ProgramRun run = RunWindowGame(home, script, 1400, 0.8, "--log-frames");
        ASSERT_EQ(run.status, 0) << run.output;
        logs.push_back(FrameLines(run));
    }
    ASSERT_GT(logs[0].size(), 20u);
    bool sawGo = false;
    for (const std::string& line : logs[0]) sawGo = sawGo || line.find("RACE: go") != std::string::npos;
    EXPECT_TRUE(sawGo) << "the race never started within the script";
    ASSERT_EQ(logs[0].size(), logs[1].size());
    for (std::size_t i = 0; i < logs[0].size(); ++i) ASSERT_EQ(logs[0][i], logs[1][i]) << "line " << i;
}

}  // namespace
}  // namespace Vesk::testing
