/*
 * Drives the desktop game service poll by poll over a store file in a temporary folder, and reads
 * that file through ServiceStore where the content on disk matters. The fixture points the
 * writable path at its own folder, so a second service made in the same test finds what the first
 * one saved. Sign-ins and fetches are timed in calls of Update, weeks by the fixture's now_. The
 * damage tests write the store by hand and check what a read still gives. The last two tests leave
 * the boards alone and cover the environment variables and the offline rooms.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/core/Value.h"
#include "game/online/DesktopGameService.h"
#include "game/online/OfflineRoomService.h"
#include "game/online/ServiceStore.h"
#include "platform/files/FileUtils.h"
#include "support/TestSupport.h"

namespace Vesk {
namespace {

using testing::LogCapture;
using testing::TempDir;

constexpr const char* kBoard = "board_beach_1";
constexpr const char* kJam = DesktopGameService::kMostJamBoardId;
// A Wednesday noon; the week after starts five days later.
constexpr double kWednesday = 1766577600;

// GoogleTest makes a fresh object of this class for each test, so the folder and the clock start
// anew. The services made here read now_ through a captured pointer to the fixture: moving now_
// also moves the clock of a service already held, and no service may outlive its test.
class DesktopService : public ::testing::Test {
protected:
    void SetUp() override { platform::SetWritablePath(saves_.Path().string()); }
    void TearDown() override { platform::SetWritablePath(""); }

    // The counts are kept short so that expected polls are easy to follow: a sign-in ends at the
    // third Update, a fetch at the second. Only kJam is listed as higher is better, so kBoard
    // ranks the smallest score first.
    DesktopGameServiceDef Def(const std::string& name = "Pia", const std::string& id = "pia") {
        DesktopGameServiceDef d;
        d.playerName = name;
        d.playerId = id;
        d.signInFrames = 3;
        d.fetchFrames = 2;
        d.higherIsBetter = {kJam};
        d.clockSeconds = [this] { return now_; };
        return d;
    }
    // A service of that player, signed in, with the views the game registers for both boards.
    std::unique_ptr<DesktopGameService> SignedIn(const std::string& name = "Pia",
                                                 const std::string& id = "pia") {
        auto s = std::make_unique<DesktopGameService>(Def(name, id));
        for (const char* board : {kBoard, kJam}) {
            s->AddLeaderboard(board, "social", "topScores", "allTime");
            s->AddLeaderboard(board, "public", "topScores", "weekly");
        }
        s->GpgSignIn(false);
        for (int i = 0; i < 3; ++i) s->Update();
        EXPECT_TRUE(s->SignedIn());
        return s;
    }
    // Starts a fetch, polls until it ends and hands back the view. The span picks the collection,
    // because SignedIn registers allTime under social and weekly under public. The cap of five
    // polls lies above the two a fetch takes and stops one that hangs. A missing view is recorded
    // as a failure and becomes an empty one, so callers can read on without a check.
    static LeaderboardView Fetch(DesktopGameService& s, const std::string& board,
                                 const std::string& span = "allTime") {
        s.UpdateLeaderboard(board, false, false);
        for (int i = 0; i < 5 && s.IsLeaderboardUpdating(board); ++i) s.Update();
        auto view = s.GetLeaderboard(board, span == "allTime" ? "social" : "public", "topScores", span);
        EXPECT_TRUE(view.has_value());
        return view.value_or(LeaderboardView{});
    }
    // Joins the metadata in the order of the rows, so one comparison checks content and ranking
    // together. No rows give an empty string.
    static std::string Metadatas(const LeaderboardView& v) {
        std::string out;
        for (const auto& s : v.scores) out += (out.empty() ? "" : ",") + s.metadata;
        return out;
    }
    std::string StoreFile() const { return (saves_.Path() / "gameservice.xml").string(); }
    // Binary mode keeps the bytes as given, and the temporary stream closes at the end of the
    // statement, so the file is complete before the next read.
    void WriteStore(const std::string& text) const { std::ofstream(StoreFile(), std::ios::binary) << text; }
    std::string ReadStore() const {
        std::ifstream in(StoreFile(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    TempDir saves_;
    double now_ = kWednesday;
};

TEST_F(DesktopService, SignInAuthorizesAtOnceAndEndsAfterItsFrames) {
    // The result of a sign-in shows at an Update and not inside the call, so even 0 frames take
    // one poll. A refusal uses up its three polls as well and ends without a name or an id.
    struct Case {
        const char* name;
        int frames;
        bool refuse;
        bool signedIn;
    } cases[] = {
        {"three frames", 3, false, true}, {"at the first poll", 0, false, true}, {"refused", 3, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DesktopGameServiceDef d = Def();
        d.signInFrames = c.frames;
        d.refuseSignIn = c.refuse;
        DesktopGameService s(d);
        EXPECT_FALSE(s.Authorizing());
        EXPECT_FALSE(s.GetMyName().has_value());
        s.GpgSignIn(false);
        EXPECT_TRUE(s.Authorizing()) << "from the call on";
        int polls = 0;
        while (s.Authorizing() && polls < 10) {
            s.Update();
            ++polls;
        }
        EXPECT_EQ(polls, std::max(1, c.frames));
        EXPECT_EQ(s.SignedIn(), c.signedIn);
        EXPECT_EQ(s.GetMyName(), c.signedIn ? std::optional<std::string>("Pia") : std::nullopt);
        EXPECT_EQ(s.GetMyPlayerId(), c.signedIn ? std::optional<std::string>("pia") : std::nullopt);
    }
}

TEST_F(DesktopService, SignOutEndsTheSessionAndItsViews) {
    auto s = SignedIn();
    s->SubmitScore(kBoard, 45000, "Pia~31");
    Fetch(*s, kBoard);
    s->GpgSignOut();
    EXPECT_FALSE(s->SignedIn());
    EXPECT_FALSE(s->Authorizing());
    EXPECT_FALSE(s->GetMyName().has_value());
    EXPECT_FALSE(s->GetLeaderboard(kBoard, "social", "topScores", "allTime").has_value());
    // A sign-in during a sign-in does not start it again.
    s->GpgSignIn(false);
    s->Update();
    // One poll lies before this second call and two after it, three in all. Had the call begun the
    // count anew, only two of its three polls would be done and SignedIn would still be false.
    s->GpgSignIn(false);
    s->Update();
    s->Update();
    EXPECT_TRUE(s->SignedIn()) << "three polls after the first call";
}

TEST_F(DesktopService, AchievementFetchStates) {
    DesktopGameService s(Def());
    // The state is a number: -1 while a fetch runs, 1 once it has brought the achievements, 0
    // before the first fetch and after one that failed.
    EXPECT_EQ(s.FetchingAchievements(), 0);
    s.FetchAchievements();
    EXPECT_EQ(s.FetchingAchievements(), -1);
    s.Update();
    EXPECT_EQ(s.FetchingAchievements(), -1);
    s.Update();
    EXPECT_EQ(s.FetchingAchievements(), 0) << "signed out: the fetch fails";
    EXPECT_TRUE(s.GetAchievements().empty());

    s.UnlockAchievement("svc_first_win");  // waits for the sign-in
    s.GpgSignIn(false);
    for (int i = 0; i < 3; ++i) s.Update();
    s.FetchAchievements();
    s.Update();
    s.Update();
    EXPECT_EQ(s.FetchingAchievements(), 1);
    const auto got = s.GetAchievements();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got.at("svc_first_win").unlocked);
}

TEST_F(DesktopService, CallsMadeSignedOutWaitForTheSignIn) {
    DesktopGameService s(Def());
    s.AddLeaderboard(kBoard, "social", "topScores", "allTime");
    s.SubmitScore(kBoard, 45000, "Pia~31");
    s.UnlockAchievement("svc_share");
    EXPECT_EQ(s.QueuedCount(), 2u);
    EXPECT_FALSE(platform::FileExists(StoreFile())) << "nothing delivered yet";
    s.GpgSignIn(false);
    for (int i = 0; i < 3; ++i) s.Update();
    EXPECT_EQ(s.QueuedCount(), 0u);
    // Reads through a store of its own, so the values come from disk and not from the service's
    // memory. The index operator adds an absent player as a default entry, so a missing score
    // fails the comparison.
    ServiceStore store;
    ASSERT_TRUE(ServiceStore::Read(":gameservice.xml", store));
    EXPECT_EQ(store.boards[kBoard]["pia"].best, 45000);
    EXPECT_EQ(store.achievements["pia"].count("svc_share"), 1u);
}

TEST_F(DesktopService, TheQueueHasABound) {
    DesktopGameServiceDef d = Def();
    d.maxQueued = 2;
    DesktopGameService s(d);
    LogCapture log;
    for (int i = 0; i < 3; ++i) s.SubmitScore(kBoard, 40000 + i, "x");
    EXPECT_EQ(s.QueuedCount(), 2u);
    EXPECT_TRUE(log.Contains(
        "GameService: too many calls wait for a sign-in; the score for board_beach_1 is dropped"));
}

TEST_F(DesktopService, EachPlayerKeepsTheBestScoreInTheBoardsOrder) {
    struct Case {
        const char* name;
        const char* board;
        std::vector<double> submitted;
        double best;
        const char* metadata;
    } cases[] = {
        {"race time: lower is better", kBoard, {45000, 43000, 47000}, 43000, "m43000"},
        {"most jam: higher is better", kJam, {12, 30, 20}, 30, "m30"},
        {"an equal score keeps the first", kBoard, {45000, 45000}, 45000, "m45000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one folder and one player. The first leaves 43000 on kBoard, which would
        // beat the 45000 of the third, so the file is removed before each service is made.
        std::filesystem::remove(StoreFile());
        auto s = SignedIn();
        // Each submit carries a text of its own. With two equal scores the later one is marked
        // "second", so finding "m45000" shows that the first entry was kept.
        for (std::size_t i = 0; i < c.submitted.size(); ++i)
            s->SubmitScore(
                c.board, c.submitted[i],
                i == 1 && c.submitted[0] == c.submitted[1] ? "second" : "m" + FormatNumber(c.submitted[i]));
        const LeaderboardView v = Fetch(*s, c.board);
        ASSERT_EQ(v.scores.size(), 1u);
        EXPECT_EQ(v.scores[0].score, c.best);
        EXPECT_EQ(v.scores[0].metadata, c.metadata);
        EXPECT_EQ(v.currentScore.rank, 1);
        EXPECT_EQ(v.currentScore.score, c.best);
    }
}

TEST_F(DesktopService, ScoresSurviveARestartAndTwoPlayersShareTheFolder) {
    {
        auto pia = SignedIn("Pia", "pia");
        pia->SubmitScore(kBoard, 45000, "Pia~31");
        pia->SubmitScore(kJam, 12, "Pia");
    }
    {
        auto olli = SignedIn("Olli", "olli");
        olli->SubmitScore(kBoard, 41000, "Olli~20");
        olli->SubmitScore(kJam, 40, "Olli");
    }
    // A new process of the first player reads both.
    auto pia = SignedIn("Pia", "pia");
    // The boards rank in opposite directions: 41000 beats 45000 on time, 40 beats 12 on jam. Olli
    // leads both, so currentScore has to give Pia's own place and not the top row.
    LeaderboardView times = Fetch(*pia, kBoard);
    EXPECT_EQ(Metadatas(times), "Olli~20,Pia~31");
    EXPECT_EQ(times.currentScore.rank, 2);
    EXPECT_EQ(times.currentScore.metadata, "Pia~31");
    LeaderboardView jam = Fetch(*pia, kJam);
    EXPECT_EQ(Metadatas(jam), "Olli,Pia");
    EXPECT_EQ(jam.currentScore.rank, 2);
    EXPECT_EQ(jam.currentScore.score, 12);
}

TEST_F(DesktopService, TheWeeklyViewStartsAfreshOnMonday) {
    auto s = SignedIn();
    s->SubmitScore(kBoard, 45000, "old");
    EXPECT_EQ(Metadatas(Fetch(*s, kBoard, "weekly")), "old");
    // Noon on Wednesday plus five days is noon on Monday, one week number further. The same
    // service is kept, so the change can only come from the clock.
    now_ += 5 * 24 * 3600;  // Monday
    EXPECT_EQ(DesktopGameService::WeekOf(now_), DesktopGameService::WeekOf(kWednesday) + 1);
    EXPECT_EQ(Metadatas(Fetch(*s, kBoard, "weekly")), "") << "nobody played this week yet";
    EXPECT_EQ(Fetch(*s, kBoard, "weekly").currentScore.rank, 0);
    s->SubmitScore(kBoard, 50000, "new");
    EXPECT_EQ(Metadatas(Fetch(*s, kBoard, "weekly")), "new") << "a worse time is this week's best";
    EXPECT_EQ(Metadatas(Fetch(*s, kBoard, "allTime")), "old");
}

TEST_F(DesktopService, FetchesTakeTheirFramesAndFailSignedOut) {
    DesktopGameService s(Def());
    s.AddLeaderboard(kBoard, "social", "topScores", "allTime");
    LogCapture log;
    s.UpdateLeaderboard("unregistered", false, false);
    EXPECT_FALSE(s.IsLeaderboardUpdating("unregistered"));
    EXPECT_TRUE(
        log.Contains("GameService: UpdateLeaderboard of a board with no registered view: unregistered"));
    // The service is not signed in during this test. The fetch still starts and takes its two
    // polls; the failure shows only at the end, as a finished fetch with no view to read.
    s.UpdateLeaderboard(kBoard, false, true);
    EXPECT_TRUE(s.IsLeaderboardUpdating(kBoard));
    s.Update();
    EXPECT_TRUE(s.IsLeaderboardUpdating(kBoard));
    s.Update();
    EXPECT_FALSE(s.IsLeaderboardUpdating(kBoard));
    EXPECT_FALSE(s.GetLeaderboard(kBoard, "social", "topScores", "allTime").has_value());
    EXPECT_FALSE(s.GetLeaderboard(kBoard, "public", "topScores", "weekly").has_value()) << "not registered";
}

TEST_F(DesktopService, SubmittedMetadataIsPlainAndCapped) {
    auto s = SignedIn();
    const std::string longName(200, 'a');
    // The literal is split after \x01 because a hex escape takes in all hex digits that follow: in
    // one piece, \x01a would be a single character and the letter a would be lost. Without the two
    // control characters the text starts with "Pia~31", and the 200 letters behind it run past the
    // cap.
    s->SubmitScore(kBoard, 45000,
                   "Pi\x01"
                   "a\n~31" +
                       longName);
    LogCapture log;
    s->SubmitScore(kBoard, std::nan(""), "x");
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].rfind("GameService: SubmitScore refused (board \"board_beach_1\", score ", 0),
              0u);
    const LeaderboardView v = Fetch(*s, kBoard);
    ASSERT_EQ(v.scores.size(), 1u);
    EXPECT_EQ(v.scores[0].score, 45000);
    EXPECT_EQ(v.scores[0].metadata.substr(0, 6), "Pia~31");
    EXPECT_EQ(v.scores[0].metadata.size(), ServiceStore::kMaxMetadataBytes);
}

// The store file comes from outside: whatever it holds, a read never crashes and a bad part never
// takes the good parts with it.
TEST_F(DesktopService, ADamagedEntryIsRefusedAndTheOthersStay) {
    const std::string atLimit(ServiceStore::kMaxMetadataBytes, 'm');
    // Seven scores stand in the first board and two get through: olli's first entry and long,
    // whose metadata is exactly at the limit. A best that is no finite number, a repeated player,
    // a missing player or one byte too many costs only the entry itself.
    WriteStore(R"(<gameservice version="1">
  <board id="board_beach_1">
    <score player="olli" best="41000" metadata="Olli~20" week="0" weekBest="41000" weekMetadata=""/>
    <score player="bad" best="fast" metadata="x" week="0" weekBest="1" weekMetadata=""/>
    <score player="inf" best="inf" metadata="x" week="0" weekBest="1" weekMetadata=""/>
    <score player="olli" best="1" metadata="twice" week="0" weekBest="1" weekMetadata=""/>
    <score player="long" best="42000" metadata=")" +
               atLimit + R"(" week="0" weekBest="1" weekMetadata=""/>
    <score player="longer" best="43000" metadata=")" +
               atLimit + R"(m" week="0" weekBest="1" weekMetadata=""/>
    <score best="44000" metadata="no player" week="0" weekBest="1" weekMetadata=""/>
  </board>
  <board best="1"/>
  <board id="board_beach_1"><score player="x" best="1" week="0" weekBest="1"/></board>
  <board id="fennok_board_most_jam">
    <score player="olli" best="40" metadata="Olli" week="0" weekBest="40" weekMetadata="Olli"/>
  </board>
</gameservice>)");
    LogCapture log;
    ServiceStore store;
    EXPECT_TRUE(ServiceStore::Read(":gameservice.xml", store));
    // Two of the four board elements remain. The repeated board is dropped whole and not merged,
    // so player x does not turn up in beach.
    ASSERT_EQ(store.boards.size(), 2u);
    const auto& beach = store.boards.at(kBoard);
    EXPECT_EQ(beach.size(), 2u);
    EXPECT_EQ(beach.at("olli").metadata, "Olli~20");
    EXPECT_EQ(beach.count("long"), 1u) << "the longest metadata accepted";
    EXPECT_EQ(beach.count("longer"), 0u) << "one byte more is refused";
    EXPECT_EQ(store.boards.at(kJam).at("olli").best, 40);
    EXPECT_TRUE(
        log.Contains("GameService: a score of board board_beach_1 is damaged and refused (player \"bad\")"));
    EXPECT_TRUE(log.Contains("GameService: a board without a fitting id is refused"));
    EXPECT_TRUE(log.Contains("GameService: board board_beach_1 stands twice; the second is refused"));
}

TEST_F(DesktopService, ADamagedFileIsRefusedAndTheLastGoodCopyIsRead) {
    {
        auto pia = SignedIn();
        pia->SubmitScore(kBoard, 45000, "Pia~31");
        pia->SubmitScore(kJam, 12, "Pia");
    }
    const std::string good = ReadStore();
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"cut short", good.substr(0, good.size() / 2)},
        {"another root", "<data><board id=\"x\"/></data>"},
        {"binary", std::string("\0\xff\xfe<", 4)},
    };
    // Read returns false here and fills the store all the same, so a caller that looks only at the
    // result would miss the boards taken from the backup.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteStore(c.text);
        LogCapture log;
        ServiceStore store;
        EXPECT_FALSE(ServiceStore::Read(":gameservice.xml", store));
        EXPECT_TRUE(log.Lines().size() >= 1u &&
                    log.Lines()[0].rfind("GameService: :gameservice.xml is damaged (", 0) == 0)
            << (log.Lines().empty() ? "" : log.Lines()[0]);
        EXPECT_EQ(store.boards[kBoard]["pia"].best, 45000) << "from the backup";
        EXPECT_TRUE(platform::FileExists(StoreFile() + ".damaged"));
    }
    // The next submit writes the good boards back and the new score with them.
    auto olli = SignedIn("Olli", "olli");
    olli->SubmitScore(kBoard, 41000, "Olli~20");
    EXPECT_EQ(Metadatas(Fetch(*olli, kBoard)), "Olli~20,Pia~31");
    // The jam score was the last one Pia saved, so finding it shows that the backup holds that
    // save too and not just the one before.
    EXPECT_EQ(Metadatas(Fetch(*olli, kJam)), "Pia");
}

TEST_F(DesktopService, AFileLargerThanTheLimitIsRefused) {
    // A root with nothing but blanks is well-formed. The blanks alone fill the limit and the two
    // tags add 27 bytes. The folder is new, so no backup can step in and the store stays empty.
    WriteStore("<gameservice>" + std::string(ServiceStore::kMaxFileBytes, ' ') + "</gameservice>");
    ServiceStore store;
    LogCapture log;
    EXPECT_FALSE(ServiceStore::Read(":gameservice.xml", store));
    EXPECT_TRUE(store.boards.empty());
}

TEST_F(DesktopService, TheEnvironmentGivesEachProcessItsPlayer) {
    // Absent and unfit values end in the same defaults. A name loses its control characters and is
    // replaced only if nothing is left: "Ol\nli" becomes "Olli", two control characters become
    // "Player". The frame count 0 is a valid number and must not pass for a missing one.
    struct Case {
        const char* name;
        const char* envName;
        const char* envId;
        const char* frames;
        std::string wantName, wantId;
        int wantFrames;
    } cases[] = {
        {"unset", nullptr, nullptr, nullptr, "Player", "local", 20},
        {"both set", "Olli Two", "olli-2", "5", "Olli Two", "olli-2", 5},
        {"unfit values", "\x01\x02", "../etc", "many", "Player", "local", 20},
        {"a name with control characters", "Ol\nli", "id_with.dots", "0", "Olli", "id_with.dots", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto set = [](const char* key, const char* value) {
            if (value)
                setenv(key, value, 1);
            else
                unsetenv(key);
        };
        set("FENNOK_PLAYER_NAME", c.envName);
        set("FENNOK_PLAYER_ID", c.envId);
        set("FENNOK_SIGN_IN_FRAMES", c.frames);
        const DesktopGameServiceDef d = DesktopGameServiceDef::FromEnvironment();
        EXPECT_EQ(d.playerName, c.wantName);
        EXPECT_EQ(d.playerId, c.wantId);
        EXPECT_EQ(d.signInFrames, c.wantFrames);
        EXPECT_EQ(d.higherIsBetter.count(kJam), 1u);
    }
    // The environment belongs to the whole process, so the values of the last case must not reach
    // tests that run later.
    unsetenv("FENNOK_PLAYER_NAME");
    unsetenv("FENNOK_PLAYER_ID");
    unsetenv("FENNOK_SIGN_IN_FRAMES");
}

TEST(OfflineRooms, OneRoomStateAtATimeAndNoMatchIsEverMade) {
    OfflineRoomService rooms;
    EXPECT_EQ(rooms.GetRoomState(), RoomState::NotRace);
    rooms.Update(true);
    EXPECT_EQ(rooms.GetRoomState(), RoomState::NotRace) << "nothing without a match asked for";
    rooms.QuickMatch(0x0f5a0606);
    EXPECT_EQ(rooms.GetRoomState(), RoomState::CreatingRace);
    rooms.Update(true);
    EXPECT_EQ(rooms.GetRoomState(), RoomState::FailedCreatingRace);
    EXPECT_EQ(rooms.LastError(), "unknown");
    rooms.SetRoomState(RoomState::PostRace);
    EXPECT_EQ(rooms.GetRoomState(), RoomState::PostRace);
    rooms.LeaveRoom();
    EXPECT_EQ(rooms.GetRoomState(), RoomState::NotRace);

    // An invitation goes the same way as a quick match: -1 until the next Update, then 0, with the
    // room left as failed. The argument of Update makes no difference to that, true above and
    // false here.
    rooms.InviteFriends(7);
    EXPECT_EQ(rooms.InvitingFriendsResult(), -1);
    rooms.Update(false);
    EXPECT_EQ(rooms.InvitingFriendsResult(), 0);
    EXPECT_EQ(rooms.GetRoomState(), RoomState::FailedCreatingRace);
    EXPECT_EQ(rooms.OwnRealTimeParticipant(), nullptr);
    EXPECT_TRUE(rooms.RealTimeParticipants().empty());
    EXPECT_FALSE(rooms.IsConnectedSetReady());
    EXPECT_STREQ(RoomStateName(RoomState::FailedCreatingRace), "failedCreatingRace");
}

}  // namespace
}  // namespace Vesk
