// A minimised window gets no frames, as a backgrounded phone game gets none: the race stands
// still while nobody sees it and goes on where it stood.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <string>

#include "WindowRunSupport.h"

namespace Vesk::testing {
namespace {

long FrameOf(const std::string& line) {
    static const std::regex stamp(R"(^\[frame (\d+)\] )");
    std::smatch m;
    return std::regex_search(line, m, stamp) ? std::atol(m[1].str().c_str()) : -1;
}

TEST(WindowHidden, NoFramesRunWhileTheWindowIsMinimised) {
    TempDir home;
    KeyScript script(home.Path() / "keys.txt");
    // Minimised mid-race (the countdown is over by frame 950 on this track) for 1.5 s.
    script.Minimise(1000, 1500);
    script.Shot(1000, "hidden-before.png");
    script.Shot(1001, "hidden-after.png");
    const ProgramRun run = RunWindowGame(home, script, 1100, 0.8, "--log-frames");
    ASSERT_EQ(run.status, 0) << run.output;

    const auto lines = run.Lines();
    long hidden = -1, shown = -1;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find("HOST: window hidden at frame") != std::string::npos) hidden = static_cast<long>(i);
        if (lines[i].find("HOST: window shown after") != std::string::npos) shown = static_cast<long>(i);
    }
    ASSERT_GE(hidden, 0) << "the minimised window was not noticed";
    ASSERT_GT(shown, hidden) << "the window was never shown again";
    // No frame ran in between: every line written meanwhile carries the frame it was hidden in.
    const long frame = FrameOf(lines[hidden]);
    for (long i = hidden; i <= shown; ++i) EXPECT_EQ(FrameOf(lines[i]), frame) << lines[i];
    // The wait was real: the loop stood still for the whole time the window was away.
    const std::regex waited(R"(shown after (\d+) ms)");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(lines[shown], m, waited));
    EXPECT_GE(std::atol(m[1].str().c_str()), 1400);
    // And the frames go on after it, up to the script's last.
    long last = -1;
    for (std::size_t i = shown; i < lines.size(); ++i) last = std::max(last, FrameOf(lines[i]));
    EXPECT_EQ(last, 1100);
}

}  // namespace
}  // namespace Vesk::testing
