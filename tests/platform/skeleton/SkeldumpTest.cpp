/*
 * Runs the fennok-skeldump program through a shell and checks its exit status and printed text.
 * RunSkeldump joins both output streams into one string, so tables and error messages are checked
 * the same way. The fixture skips the tests when the program is not there.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "SkeletonFixtures.h"
#include "support/TestSupport.h"

namespace Vesk::platform {
namespace {

struct ToolRun {
    int status = -1;
    std::string output;
};

// The arguments go to the shell as they are, so callers wrap paths in Quoted to keep spaces from
// splitting them.
ToolRun RunSkeldump(const std::string& arguments) {
    auto run =
        Vesk::testing::RunCommand(std::string(FENNOK_BIN_DIR) + "/fennok-skeldump " + arguments + " 2>&1");
    return {run.status, run.output};
}

std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

class Skeldump : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip raised in SetUp keeps the test body from running.
        if (!std::filesystem::exists(std::string(FENNOK_BIN_DIR) + "/fennok-skeldump"))
            GTEST_SKIP() << "fennok-skeldump is not built";
    }
};

TEST_F(Skeldump, PrintsAnimationsAndBonesAtATime) {
    const ToolRun run =
        RunSkeldump(Quoted(testing::RunnerJsonPath()) + " " + Quoted(testing::RunnerAtlasPath()) +
                    " --animation run-linear --time 0.2");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("14 bones, 15 slots, 3 animations\n"), std::string::npos) << run.output;
    EXPECT_NE(
        run.output.find("animation\thop\t0.5000\nanimation\trun\t0.8000\nanimation\trun-linear\t0.8000\n"),
        std::string::npos)
        << run.output;
    // Hand-worked rows of the pose table.
    EXPECT_NE(run.output.find("bone\thead\t11.8704\t86.5689\t-15.0000\t1.1400\t1.0500\n"), std::string::npos)
        << run.output;
    // Columns are name, x, y, rotation, scale x and scale y, separated by tabs.
    EXPECT_NE(run.output.find("bone\tfront foot\t-14.0526\t9.0000\t-50.0000\t1.0000\t1.0000\n"),
              std::string::npos)
        << run.output;
    int bones = 0;
    // The newline in the pattern ties it to the start of a row, and searching on from at + 1
    // counts each row once.
    for (std::size_t at = run.output.find("\nbone\t"); at != std::string::npos;
         at = run.output.find("\nbone\t", at + 1))
        ++bones;
    EXPECT_EQ(bones, 14);
}

TEST_F(Skeldump, RefusedFilesGiveTheirMessageAndStatusOne) {
    Vesk::testing::TempDir dir;
    const std::string json = (dir.Path() / "broken.json").string();
    const std::string atlas = (dir.Path() / "tiny.atlas").string();
    // The unnamed stream is closed at the end of the statement, so the file is complete before the
    // program reads it.
    std::ofstream(atlas) << testing::kTinyAtlas;
    std::string text = testing::kTinyJson;
    // The 16 is the length of the text searched for, quotes included; just its first occurrence is
    // replaced.
    text.replace(text.find(R"("parent": "root")"), 16, R"("parent": "nobody")");
    std::ofstream(json) << text;
    ToolRun run = RunSkeldump(Quoted(json) + " " + Quoted(atlas));
    EXPECT_EQ(run.status, 1);
    // Full equality also shows that nothing else is printed on a refusal.
    EXPECT_EQ(run.output, json + ": bone \"arm\": names unknown parent \"nobody\"\n");
    const std::string mesh = testing::FixturePath("runner-mesh.json");
    run = RunSkeldump(Quoted(mesh) + " " + Quoted(testing::RunnerAtlasPath()));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(
        run.output,
        mesh +
            ": skin \"default\" slot \"scarf\" attachment \"scarf\": mesh attachments are not supported\n");
    run = RunSkeldump(Quoted(testing::RunnerJsonPath()) + " " + Quoted(testing::RunnerAtlasPath()) +
                      " --animation walk");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("no animation \"walk\""), std::string::npos) << run.output;
}

}  // namespace
}  // namespace Vesk::platform
