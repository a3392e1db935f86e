/*
 * Runs the built fennok-race program as a child process and judges it by its exit status and the
 * result lines it prints. RunRace starts the program through the shell and gathers its text;
 * Results turns that text into numbers, which the tests hold against the track's recorded time
 * range or compare between two skill settings. The fixture skips a test when the program is
 * absent.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "RecordedTimes.h"
#include "game/runs/RunFile.h"
#include "game/tracks/TrackDescription.h"
#include "platform/files/FileUtils.h"
#include "support/TestSupport.h"

namespace Vesk {
namespace {

// The status stays -1 when the pipe can't be opened or the shell doesn't exit normally, so it
// matches none of the codes 0, 1 and 2 that the tests expect.
struct ToolRun {
    int status = -1;
    std::string output;
};

// The arguments go into the shell command as they stand, so a caller must quote a path itself.
// Error text is merged into the same output.
ToolRun RunRace(const std::string& arguments) {
    ToolRun run;
    const std::string command = std::string("'") + FENNOK_BIN_DIR + "/fennok-race' " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    // Reading goes on to the end of the output before pclose, so the program can't be blocked by a
    // full pipe while the test waits for it.
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

struct Result {
    double ms;
    int ingredients;
    int place;
    int runners;
};

// Lines that don't fit the pattern are passed over silently, so callers check the number of
// results before they index into them.
std::vector<Result> Results(const std::string& output) {
    static const std::regex line(
        R"(race \d+: time \d+:\d\d:\d\d \((\d+) ms\), ingredients (\d+), place (\d+) of (\d+))");
    std::vector<Result> out;
    for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator();
         ++it)
        out.push_back({std::stod((*it)[1]), std::stoi((*it)[2]), std::stoi((*it)[3]), std::stoi((*it)[4])});
    return out;
}

class FennokRace : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(std::string(FENNOK_BIN_DIR) + "/fennok-race"))
            GTEST_SKIP() << "fennok-race is not built";
    }
};

TEST_F(FennokRace, AutopilotFinishesEveryRaceInTheTracksRange) {
    platform::AddDefaultSearchRoots();
    const auto [fastest, slowest] = testing::RecordedTimesOf("Track1");
    // A track without an entry leaves the defaults 1e12 and 0, which stops the test here.
    ASSERT_LT(fastest, slowest);

    const ToolRun run = RunRace("Beach/Track1 --autopilot 0.9 --runs 5");
    EXPECT_EQ(run.status, 0) << run.output;
    const std::vector<Result> results = Results(run.output);
    ASSERT_EQ(results.size(), 5u) << run.output;
    // Race 1 (i = 0) expects min(1, 4) = 1 runner; races 4 and 5 both expect four.
    for (std::size_t i = 0; i < results.size(); ++i) {
        const Result& r = results[i];
        EXPECT_GE(r.ms, fastest) << run.output;
        EXPECT_LE(r.ms, slowest) << run.output;
        // Each race's runs join the next races as opponents, up to four runners.
        EXPECT_EQ(r.runners, static_cast<int>(std::min<std::size_t>(i + 1, 4)));
        EXPECT_GE(r.place, 1);
        EXPECT_LE(r.place, r.runners);
    }
}

TEST_F(FennokRace, SkillShowsInTheTimesAndRunsAreRecorded) {
    testing::TempDir dir;
    const ToolRun good =
        RunRace("Beach/Track1 --autopilot 1 --runs 3 --seed 4 --record '" + dir.Path().string() + "'");
    const ToolRun poor = RunRace("Beach/Track1 --autopilot 0.1 --runs 3 --seed 4");
    ASSERT_EQ(good.status, 0) << good.output;
    ASSERT_EQ(poor.status, 0) << poor.output;
    const auto a = Results(good.output), b = Results(poor.output);
    ASSERT_EQ(a.size(), 3u);
    ASSERT_EQ(b.size(), 3u);
    // Sums are compared, so a single race may go against the skill setting.
    double sumGood = 0, sumPoor = 0;
    for (int i = 0; i < 3; ++i) {
        sumGood += a[i].ms;
        sumPoor += b[i].ms;
    }
    EXPECT_LT(sumGood, sumPoor) << good.output << poor.output;
    // The recorded runs are run files that read back with the time they were written with.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        ++files;
        std::ifstream in(entry.path());
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto checked = RunFile::Read(text, entry.path().string());
        ASSERT_TRUE(checked.has_value()) << entry.path();
        EXPECT_GT(checked->frames.size(), 300u);
        EXPECT_EQ(checked->frames.front().t, 0);
        // Directory order is unspecified, so a file is matched to a printed race by time; the
        // printed value is in whole milliseconds, hence the tolerance of under 1 ms.
        const bool known = std::any_of(a.begin(), a.end(),
                                       [&](const Result& r) { return std::abs(r.ms - checked->time) < 1; });
        EXPECT_TRUE(known) << checked->time;
    }
    EXPECT_EQ(files, 3);
}

// Malformed arguments give 2, while a well-formed name of a track that doesn't exist gives 1.
TEST_F(FennokRace, RefusesBadArguments) {
    const struct {
        std::string args;
        int status;
    } rows[] = {
        {"", 2},
        {"Beach", 2},
        {"Beach/Track1 --autopilot 2", 2},
        {"Beach/Track1 --runs 0", 2},
        {"Beach/Track1 --runs", 2},
        {"Beach/Track1 --what", 2},
        {"Beach/NoSuchTrack", 1},
    };
    for (const auto& r : rows) EXPECT_EQ(RunRace(r.args).status, r.status) << r.args;
}

}  // namespace
}  // namespace Vesk
