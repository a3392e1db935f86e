#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace Vesk::testing {
namespace {

namespace fs = std::filesystem;

// One game process of the run: its player, window, role and log.
struct Game {
    std::string name, window, role;
    bool declines = false;
    fs::path home, log, keys;
    std::vector<fs::path> shots;
    std::string text;
    long Find(const std::string& line, long from = 0) const {
        const auto at = text.find(line, static_cast<std::size_t>(from));
        return at == std::string::npos ? -1 : static_cast<long>(at);
    }
    // The first picture taken after the line `after`, copied into the test output as `name`.
    bool KeepShotAfter(const std::string& after, const std::string& name) const {
        const long at = Find(after);
        if (at < 0) return false;
        for (const fs::path& shot : shots)
            if (Find("Screenshot: " + shot.string()) > at && fs::exists(shot)) {
                fs::copy_file(shot, TestOutputDir() / name, fs::copy_options::overwrite_existing);
                return true;
            }
        return false;
    }
};

// The broker and three games on one machine: Aino invites the players the broker knows, Bruno
// accepts from his inbox, Cecilia declines from hers; Aino's waiting room shows Bruno connected
// and Cecilia's decline, she starts, and Aino and Bruno race each other. Each game opens the
// title's cheat (every track open) and the map button by taps; its invitation screen plays its
// part by itself (FENNOK_FRIEND_GAME).
TEST(FriendGameProcesses, OneInvitesOneAcceptsOneDeclinesAndTwoRace) {
    TempDir dir;
    const int port = 27640 + static_cast<int>(::getpid() % 200);
    // The start is met in wall-clock time: a loaded machine needs more frames to reach it.
    const int frames = 2200;
    std::vector<Game> games(3);
    const char* setup[][3] = {
        {"Aino", "1024x768", "invite"}, {"Bruno", "800x600", "join"}, {"Cecilia", "800x600", "join"}};
    for (int i = 0; i < 3; ++i) {
        games[i].name = setup[i][0];
        games[i].window = setup[i][1];
        games[i].role = setup[i][2];
    }
    games[2].declines = true;
    const fs::path brokerLog = dir.Path() / "broker.log";
    std::string cmd = "cd " + std::string(FENNOK_BUILD_DIR) + " && (bin/fennok-rooms --port " +
                      std::to_string(port) + " --seconds 300 > " + brokerLog.string() + " 2>&1 & echo $! > " +
                      (dir.Path() / "broker.pid").string() + ") && sleep 0.3";
    const double cheat[][2] = {{0.128, 0.264}, {0.128, 0.264}, {0.128, 0.077}, {0.128, 0.077},
                               {0.038, 0.171}, {0.218, 0.171}, {0.038, 0.171}, {0.218, 0.171}};
    for (Game& g : games) {
        g.home = dir.Path() / g.name;
        fs::create_directories(g.home);
        g.log = dir.Path() / (g.name + ".log");
        g.keys = dir.Path() / (g.name + ".keys");
        std::ofstream keys(g.keys);
        int f = 470;
        for (const auto& spot : cheat) {
            keys << f << " touch " << spot[0] << " " << spot[1] << "\n";
            f += 3;
        }
        keys << "500 touch 0.71 0.2\n";  // the world map button
        for (int s = 540; s < frames; s += s < 1500 ? 10 : 50) {
            g.shots.push_back(dir.Path() / (g.name + "-" + std::to_string(s) + ".png"));
            keys << s << " shot " << g.shots.back().string() << "\n";
        }
        keys.close();
        cmd +=
            " && (ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "
            "FENNOK_OFFLINE=1 "
            "FENNOK_NOT_DEV_MACHINE=1 FENNOK_ROOMS=127.0.0.1:" +
            std::to_string(port) + " FENNOK_PLAYER_NAME=" + g.name + " FENNOK_PLAYER_ID=" + g.name +
            "-id FENNOK_FRIEND_GAME=" + g.role + (g.declines ? " FENNOK_INBOX=decline" : "") +
            " XDG_DATA_HOME=" + g.home.string() + " timeout 280 bin/fennok --delta 0.025 --window " +
            g.window + " --frames " + std::to_string(frames) + " --autopilot 1 --keys " + g.keys.string() +
            " > " + g.log.string() + " 2>&1 & echo $! > " + (dir.Path() / (g.name + ".pid")).string() + ")";
    }
    cmd += " && sleep 1; while";
    for (std::size_t i = 0; i < games.size(); ++i)
        cmd += std::string(i ? " ||" : "") + " kill -0 $(cat " +
               (dir.Path() / (games[i].name + ".pid")).string() + ") 2>/dev/null";
    cmd += "; do sleep 0.5; done; kill $(cat " + (dir.Path() / "broker.pid").string() +
           ") 2>/dev/null; sleep 0.3; cat " + brokerLog.string();
    const std::string broker = RunCommand(cmd).output;
    for (Game& g : games) {
        std::ifstream in(g.log);
        g.text.assign(std::istreambuf_iterator<char>(in), {});
    }
    const Game &aino = games[0], &bruno = games[1], &cecilia = games[2];
    SCOPED_TRACE(broker);
    EXPECT_NE(broker.find(" invites to room "), std::string::npos);
    EXPECT_NE(broker.find(" declined the invitation"), std::string::npos);
    EXPECT_GE(aino.Find("InviteInterface: waiting room (invite) with 3 players"), 0)
        << aino.text.substr(0, 3000);
    EXPECT_GE(bruno.Find("InviteInterface: waiting room (join) with 2 players"), 0)
        << bruno.text.substr(0, 3000);
    EXPECT_LT(cecilia.Find("InviteInterface: waiting room"), 0) << "she declined";
    EXPECT_GE(cecilia.Find("ROOMS: invited by "), 0);
    EXPECT_GE(aino.Find("InviteInterface: the host presses play"), 0);
    // Both race, with the same two players and the same start moment.
    EXPECT_GE(aino.Find("InviteInterface: the invited race starts with 3 players"), 0);
    EXPECT_GE(bruno.Find("InviteInterface: the friends race starts with 2 players"), 0);
    EXPECT_GE(aino.Find("RACE: opponent Bruno"), 0);
    EXPECT_GE(bruno.Find("RACE: opponent Aino"), 0);
    EXPECT_LT(aino.Find("RACE: opponent Cecilia"), 0) << "a decline does not race";
    for (const Game* g : {&aino, &bruno}) {
        EXPECT_GE(g->Find("RACE: room ready, race data on"), 0) << g->name;
        EXPECT_GE(g->Find("RACE: start at "), 0) << g->name;
    }
    const long a = aino.Find("RACE: start at "), b = bruno.Find("RACE: start at ");
    if (a >= 0 && b >= 0) {
        EXPECT_EQ(aino.text.substr(static_cast<std::size_t>(a), 30),
                  bruno.text.substr(static_cast<std::size_t>(b), 30));
    }
    EXPECT_TRUE(aino.KeepShotAfter("InviteInterface: everyone is in", "invite-host-waiting-room.png"));
    EXPECT_TRUE(bruno.KeepShotAfter("InviteInterface: waiting room (join)", "invite-guest-waiting-room.png"));
    EXPECT_TRUE(aino.KeepShotAfter("RACE: start at ", "invite-host-race.png"));
    EXPECT_TRUE(bruno.KeepShotAfter("RACE: start at ", "invite-guest-race.png"));
    // A failed run keeps the games' logs beside the pictures.
    if (HasFailure())
        for (const Game& g : games)
            fs::copy_file(g.log, TestOutputDir() / ("invite-" + g.name + ".log"),
                          fs::copy_options::overwrite_existing);
}

}  // namespace
}  // namespace Vesk::testing
