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
        if (!std::filesystem::exists(std::string(FENNOK_BIN_DIR) + "/fennok-skeldump"))
            GTEST_SKIP() << "fennok-skeldump is not built";
    }
};

TEST_F(Skeldump, PrintsAnimationsAndBonesAtATime) {
    const ToolRun run =
        RunSkeldump(Quoted(testing::SpeedyJsonPath()) + " " + Quoted(testing::SpeedyAtlasPath()) +
                    " --animation run-linear --time 0.2");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("animation\trun\t0.8667\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("animation\trun-rough\t0.8000\n"), std::string::npos);
    // The hand-worked head of the pose table.
    EXPECT_NE(run.output.find("bone\thead\t28.5418\t203.5194\t85.6775\t1.0000\t1.0000\n"), std::string::npos)
        << run.output;
    int bones = 0;
    for (std::size_t at = run.output.find("\nbone\t"); at != std::string::npos;
         at = run.output.find("\nbone\t", at + 1))
        ++bones;
    EXPECT_EQ(bones, 15);
}

TEST_F(Skeldump, RefusedFilesGiveTheirMessageAndStatusOne) {
    Vesk::testing::TempDir dir;
    const std::string json = (dir.Path() / "broken.json").string();
    const std::string atlas = (dir.Path() / "tiny.atlas").string();
    std::ofstream(atlas) << testing::kTinyAtlas;
    std::string text = testing::kTinyJson;
    text.replace(text.find(R"("parent": "root")"), 16, R"("parent": "nobody")");
    std::ofstream(json) << text;
    ToolRun run = RunSkeldump(Quoted(json) + " " + Quoted(atlas));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, json + ": bone \"arm\": names unknown parent \"nobody\"\n");
    run = RunSkeldump(Quoted(testing::SpeedyJsonPath()) + " " + Quoted(testing::SpeedyAtlasPath()) +
                      " --animation walk");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("no animation \"walk\""), std::string::npos) << run.output;
}

}  // namespace
}  // namespace Vesk::platform
