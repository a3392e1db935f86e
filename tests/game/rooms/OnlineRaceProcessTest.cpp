#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace Vesk::testing {
namespace {

namespace fs = std::filesystem;

// One game process of a run: its player, window and log.
struct Player {
    std::string name;
    std::string window;
    double skill;
    int frames;
    fs::path home, log, keys;
    std::vector<fs::path> shots;

    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        std::ifstream in(log);
        std::string line;
        while (std::getline(in, line)) out.push_back(line);
        return out;
    }
    long Find(const std::string& start, long from = 0) const {
        const auto lines = Lines();
        for (std::size_t i = static_cast<std::size_t>(std::max(0L, from)); i < lines.size(); ++i)
            if (lines[i].rfind(start, 0) == 0) return static_cast<long>(i);
        return -1;
    }
    std::string Line(long i) const { return i < 0 ? "" : Lines()[static_cast<std::size_t>(i)]; }
};

// The broker and two game processes on loopback, each in its own save folder, racing a quick
// race on Beach/Track1 flown by the autopilot. Each game steps frames of 25 ms, so the autopilot
// flies the same race however busy the machine is; the start is agreed in the room's network time,
// which is wall-clock time. Pictures every 100 frames go under `dir`.
struct OnlineRun {
    TempDir dir;
    Player players[2];
    fs::path brokerLog;
    std::string brokerOutput;

    // `bLeavesAfterGo` >= 0: Bruno's game ends that many frames after his race has started.
    OnlineRun(int port, const std::string& brokerOptions, int framesA, int framesB, int bLeavesAfterGo = -1) {
        players[0] = {"Aino", "1024x576", 1, framesA, {}, {}, {}, {}};
        players[1] = {"Bruno", "800x600", 1, framesB, {}, {}, {}, {}};
        brokerLog = dir.Path() / "broker.log";
        std::string cmd = "cd " + std::string(FENNOK_BUILD_DIR) + " && (bin/fennok-rooms --port " +
                          std::to_string(port) + " --seconds 400 " + brokerOptions + " > " +
                          brokerLog.string() + " 2>&1 & echo $! > " + (dir.Path() / "broker.pid").string() +
                          ") && sleep 0.3";
        for (int i = 0; i < 2; ++i) {
            Player& p = players[i];
            p.home = dir.Path() / p.name;
            fs::create_directories(p.home);
            p.log = dir.Path() / (p.name + ".log");
            p.keys = dir.Path() / (p.name + ".keys");
            std::ofstream keys(p.keys);
            for (int f = 100; f < p.frames; f += 100) {
                p.shots.push_back(dir.Path() / (p.name + "-" + std::to_string(f) + ".png"));
                keys << f << " shot " << p.shots.back().string() << "\n";
            }
            keys.close();
            cmd +=
                " && (ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "
                "FENNOK_OFFLINE=1 "
                "FENNOK_NOT_DEV_MACHINE=1 FENNOK_ROOMS=127.0.0.1:" +
                std::to_string(port) + " FENNOK_PLAYER_NAME=" + p.name + " FENNOK_PLAYER_ID=" + p.name +
                "-id" + " XDG_DATA_HOME=" + p.home.string() +
                " timeout 400 bin/fennok --online-quick Beach/Track1 --delta 0.025" + " --window " +
                p.window + " --frames " + std::to_string(p.frames) + " --autopilot " +
                std::to_string(p.skill) +
                (i == 1 && bLeavesAfterGo >= 0 ? " --frames-after-go " + std::to_string(bLeavesAfterGo)
                                               : "") +
                " --keys " + p.keys.string() + " > " + p.log.string() + " 2>&1 & echo $! > " +
                (dir.Path() / (p.name + ".pid")).string() + ")";
        }
        cmd += " && wait $(cat " + (dir.Path() / "Aino.pid").string() +
               ") 2>/dev/null;"
               " while kill -0 $(cat " +
               (dir.Path() / "Aino.pid").string() +
               ") 2>/dev/null ||"
               " kill -0 $(cat " +
               (dir.Path() / "Bruno.pid").string() +
               ") 2>/dev/null; do sleep 0.5; done;"
               " kill $(cat " +
               (dir.Path() / "broker.pid").string() + ") 2>/dev/null; sleep 0.3; cat " + brokerLog.string();
        brokerOutput = RunCommand(cmd).output;
    }

    // The picture of the first shot logged after the line `after` (from its start), copied into
    // the test output as `name`; false when there is none.
    bool KeepShotAfter(const Player& p, const std::string& after, const std::string& name) const {
        const long at = p.Find(after);
        if (at < 0) return false;
        for (const fs::path& shot : p.shots) {
            const long logged = p.Find("Screenshot: " + shot.string());
            if (logged > at && fs::exists(shot)) {
                fs::copy_file(shot, TestOutputDir() / name, fs::copy_options::overwrite_existing);
                return true;
            }
        }
        return false;
    }
    // The logs go beside the pictures, for people to read.
    void KeepLogs(const std::string& prefix) const {
        for (const Player& p : players)
            if (fs::exists(p.log))
                fs::copy_file(p.log, TestOutputDir() / (prefix + "-" + p.name + ".log"),
                              fs::copy_options::overwrite_existing);
        std::ofstream(TestOutputDir() / (prefix + "-broker.log")) << brokerOutput;
    }
    bool CannotReadFrames() const {
        return players[0].Find("No screenshot: the renderer cannot read frames back") >= 0;
    }
};

// "GameSharingService:SynchronizeStartTiming  timeToSetInRace: S  local time: L"
bool StartTimes(const Player& p, double& stamp, double& local) {
    const std::string line = p.Line(p.Find("GameSharingService:SynchronizeStartTiming  timeToSetInRace: "));
    if (line.empty()) return false;
    std::istringstream in(line);
    std::string word;
    in >> word >> word >> stamp >> word >> word >> local;
    return !in.fail();
}

// "RACE: start at S, reached at R, the frame before at B": R and B.
bool StartFrame(const Player& p, double& reached, double& before) {
    const std::string line = p.Line(p.Find("RACE: start at "));
    const auto r = line.find(", reached at "), b = line.find(", the frame before at ");
    if (r == std::string::npos || b == std::string::npos) return false;
    reached = std::atof(line.c_str() + r + 13);
    before = std::atof(line.c_str() + b + 22);
    return reached > 0 && before > 0;
}

// "RACE: finished NAME T ms, S ingredients": the rest after the name.
std::string Result(const Player& p, const std::string& name) {
    const std::string line = p.Line(p.Find("RACE: finished " + name + " "));
    return line.empty() ? "" : line.substr(std::string("RACE: finished " + name + " ").size());
}

void ExpectBothRaceAndSeeEachOther(OnlineRun& run, const std::string& picturePrefix) {
    run.KeepLogs(picturePrefix);
    const Player& a = run.players[0];
    const Player& b = run.players[1];
    ASSERT_GE(a.Find("ROOMS: in a room of 2"), 0) << run.brokerOutput;
    ASSERT_GE(b.Find("ROOMS: in a room of 2"), 0) << run.brokerOutput;
    // Each sees the other by name.
    EXPECT_GE(a.Find("RACE: remote player Bruno"), 0);
    EXPECT_GE(b.Find("RACE: remote player Aino"), 0);
    double stampA = 0, stampB = 0, localA = 0, localB = 0;
    ASSERT_TRUE(StartTimes(a, stampA, localA));
    ASSERT_TRUE(StartTimes(b, stampB, localB));
    EXPECT_EQ(stampA, stampB) << "one start stamp";
    // Each starts in the first frame that reaches the stamp, and the two within one frame.
    double reachedA = 0, beforeA = 0, reachedB = 0, beforeB = 0;
    ASSERT_TRUE(StartFrame(a, reachedA, beforeA));
    ASSERT_TRUE(StartFrame(b, reachedB, beforeB));
    EXPECT_LT(beforeA, stampA);
    EXPECT_GE(reachedA, stampA);
    EXPECT_LT(beforeB, stampB);
    EXPECT_GE(reachedB, stampB);
    EXPECT_EQ(reachedA, localA);
    EXPECT_LE(std::abs(reachedA - reachedB), std::max(reachedA - beforeA, reachedB - beforeB))
        << "within one frame of each other";
    // Each finishes, and each shows the other's result as the other had it.
    const std::string ownA = Result(a, "Aino"), ownB = Result(b, "Bruno");
    ASSERT_FALSE(ownA.empty());
    ASSERT_FALSE(ownB.empty());
    EXPECT_EQ(Result(b, "Aino"), ownA);
    EXPECT_EQ(Result(a, "Bruno"), ownB);
    EXPECT_GE(a.Find("RACE: all runners in"), 0);
    EXPECT_GE(b.Find("RACE: all runners in"), 0);
    EXPECT_LT(a.Find("ROOMS: refused"), 0);
    EXPECT_LT(b.Find("ROOMS: refused"), 0);
    if (run.CannotReadFrames()) return;
    EXPECT_TRUE(run.KeepShotAfter(a, "RACE: go", picturePrefix + "-aino-race.png"));
    EXPECT_TRUE(run.KeepShotAfter(b, "RACE: go", picturePrefix + "-bruno-race.png"));
    EXPECT_TRUE(run.KeepShotAfter(a, "RACE: all runners in", picturePrefix + "-aino-results.png"));
    EXPECT_TRUE(run.KeepShotAfter(b, "RACE: all runners in", picturePrefix + "-bruno-results.png"));
}

TEST(OnlineRaceProcesses, TwoGamesRaceEachOtherThroughTheBroker) {
    OnlineRun run(27611, "", 3800, 3800);
    ExpectBothRaceAndSeeEachOther(run, "online");
}

TEST(OnlineRaceProcesses, ATenthOfTheFramesLostChangesNothing) {
    OnlineRun run(27612, "--drop-unreliable 0.1", 3800, 3800);
    ExpectBothRaceAndSeeEachOther(run, "online-lossy");
    EXPECT_NE(run.brokerOutput.find("ROOMS: stopped; "), std::string::npos) << run.brokerOutput;
    EXPECT_EQ(run.brokerOutput.find("ROOMS: stopped; 0 frames dropped"), std::string::npos)
        << run.brokerOutput;
}

TEST(OnlineRaceProcesses, APlayerWhoLeavesMidRaceLeavesTheOtherToFinishAlone) {
    // Bruno's game ends 300 frames after his start, during the race, however many frames the
    // meeting took. Aino's runs on long enough for the slowest recorded opponent to come in and a
    // picture to follow.
    OnlineRun run(27613, "", 4000, 4000, 300);
    run.KeepLogs("online-left");
    const Player& a = run.players[0];
    const Player& b = run.players[1];
    ASSERT_GE(b.Find("RACE: go"), 0) << "Bruno was racing when it left";
    EXPECT_GE(b.Find("HOST: leaving 300 frames after the start"), 0);
    EXPECT_LT(b.Find("RACE: finished Bruno"), 0);
    const long dropped = a.Find("RACE: dropped Bruno");
    ASSERT_GE(dropped, 0);
    EXPECT_GE(a.Find("RACE: finished Aino", dropped), 0) << "Aino races on alone";
    EXPECT_GE(a.Find("RACE: all runners in"), 0);
    if (!run.CannotReadFrames()) {
        EXPECT_TRUE(run.KeepShotAfter(a, "RACE: all runners in", "online-left-aino-results.png"));
    }
}

}  // namespace
}  // namespace Vesk::testing
