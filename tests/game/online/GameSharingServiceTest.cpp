/*
 * Tests GameSharingService, the layer between the game and its online service: guid lookups, score
 * tables, sign-in, rooms and the saved player name. In nearly all tests a scripted service stands
 * below it, which answers from plain fields and writes requests down as text. Make builds the
 * layer from the fixture's current members, so a test that swaps native_ or guids_ does so before
 * calling it. A scripted sign-in does not end by itself; the test changes the fields. The round
 * trip at the end uses the desktop service and plays three runs over one folder.
 */
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "engine/core/Error.h"
#include "engine/core/Frame.h"
#include "engine/xml/DataConverter.h"
#include "game/online/DesktopGameService.h"
#include "game/online/GameSharingService.h"
#include "game/online/OfflineRoomService.h"
#include "game/online/ScoreMetadata.h"
#include "game/ui/Node.h"
#include "platform/analytics/Analytics.h"
#include "platform/files/FileUtils.h"
#include "support/TestSupport.h"

namespace Vesk {
namespace {

using testing::LogCapture;
using testing::SourcePath;

// A service that answers what the test sets and remembers what it was asked.
class ScriptedNative : public NativeGameService {
public:
    void Update() override { ++updates; }
    // Only begins a sign-in: authorizing stays true until the test clears it, and signedIn is left
    // alone. Update does not move it on, so a test chooses success or refusal by setting the two
    // fields itself.
    void GpgSignIn(bool silent) override {
        signIns.push_back(silent);
        authorizing = true;
    }
    void GpgSignOut() override {
        ++signOuts;
        signedIn = false;
    }
    std::optional<std::string> GetMyName() const override { return myName; }
    std::optional<std::string> GetMyPlayerId() const override { return std::nullopt; }
    bool Authorizing() const override { return authorizing; }
    bool SignedIn() const override { return signedIn; }
    void UnlockAchievement(const std::string& id) override { unlocked.push_back(id); }
    void FetchAchievements() override {}
    int FetchingAchievements() const override { return 0; }
    std::map<std::string, AchievementState> GetAchievements() const override { return {}; }
    void ShowAchievements() override {}
    // Joins the four parts with blanks, the same form GetLeaderboard uses as the key of views.
    // Registering stores no view, so a board can be known and still count as not loaded.
    void AddLeaderboard(const std::string& id, const std::string& collection, const std::string& timeScope,
                        const std::string& span) override {
        added.push_back(id + " " + collection + " " + timeScope + " " + span);
    }
    void UpdateLeaderboard(const std::string& id, bool flag, bool reload) override {
        fetches.push_back(id + " " + (flag ? "true" : "false") + " " + (reload ? "true" : "false"));
    }
    bool IsLeaderboardUpdating(const std::string& id) const override { return updating.count(id) != 0; }
    // Looks up the whole combination, for example "board_beach_1 social topScores allTime". One
    // differing part gives nullopt, which stands for a view that is not loaded.
    std::optional<LeaderboardView> GetLeaderboard(const std::string& id, const std::string& collection,
                                                  const std::string& timeScope,
                                                  const std::string& span) const override {
        auto it = views.find(id + " " + collection + " " + timeScope + " " + span);
        if (it == views.end()) return std::nullopt;
        return it->second;
    }
    void SubmitScore(const std::string& id, double score, const std::string& metadata) override {
        submits.push_back(id + " " + FormatNumber(score) + " " + metadata);
    }
    void ShowLeaderboard(const std::string& id) override { shown.push_back(id); }
    void ShowLeaderboards() override {}
    // Rooms are not scripted: this is the real offline service, and a test can step it through
    // native_->rooms to make a match fail.
    NativeRoomService& Rooms() override { return rooms; }

    int updates = 0, signOuts = 0;
    std::vector<bool> signIns;
    bool authorizing = false, signedIn = false;
    std::optional<std::string> myName;
    std::vector<std::string> unlocked, added, fetches, submits, shown;
    std::set<std::string> updating;
    std::map<std::string, LeaderboardView> views;
    OfflineRoomService rooms;
};

// Leaving out own gives the default entry, which the tables report as score 0 and rank 0, the sign
// of a player without a result.
LeaderboardView Rows(std::vector<LeaderboardScore> scores, LeaderboardView::Own own = {}) {
    LeaderboardView v;
    v.scores = std::move(scores);
    v.currentScore = std::move(own);
    return v;
}

class Layer : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetWritablePath(saves_.Path().string());
        // The game's version is the number 20003 while the store reports text; 20003 and "2.0.3"
        // count as equal, which the sign-in cases rely on.
        data_ = Table::Make({{"fennokVersion", 20003}, {"player", Table::Make({{"name", "Saved"}})}});
        guids_ = Table::Make({{"most_jam", Table::Make({{"guid", "boardMostJam"}})}});
    }
    void TearDown() override { platform::SetWritablePath(""); }

    // An empty path is handed on empty and not resolved, which stands for a game without that
    // file. The callbacks read the fixture's members when called, so network_ and store_ may
    // change after construction, but the layer must not outlive the test.
    std::shared_ptr<GameSharingService> Make(
        std::string achievements = "tests/game/online/fixtures/achievements.xml",
        std::string leaderboards = "tests/game/online/fixtures/leaderboards.xml") {
        GameSharingServiceDef d;
        d.achievementsXml = achievements.empty() ? "" : SourcePath(achievements);
        d.leaderboardsXml = leaderboards.empty() ? "" : SourcePath(leaderboards);
        d.native = native_;
        d.networkTimeMs = [this] { return network_; };
        d.storeVersion = [this] { return store_; };
        // Wraps the key in angle brackets, so an expected label such as "<ovgjba> 5:" shows which
        // key was looked up and what the layer added to it.
        d.translate = [](const std::string& key) { return "<" + key + ">"; };
        d.data = data_;
        d.guids = guids_;
        d.writeSaveData = [this](const TablePtr&) {
            ++writes_;
            return true;
        };
        return std::make_shared<GameSharingService>(d);
    }

    std::shared_ptr<ScriptedNative> native_ = std::make_shared<ScriptedNative>();
    testing::TempDir saves_;
    TablePtr data_, guids_;
    double network_ = 123456;
    std::string store_ = "2.0.3";
    int writes_ = 0;
};

TEST_F(Layer, ConstructionReadsBothIdentifierFilesAndRegistersTwoViewsPerBoard) {
    LogCapture log;
    auto gss = Make();
    EXPECT_EQ(log.Lines().at(0), "GameSharingService.__init");
    EXPECT_EQ(log.Lines().at(1), "GameSharingService.__constructor");
    EXPECT_TRUE(
        log.Contains("GameSharingService:_constructor(...)achievement first_win achFirstWin svc_first_win"));
    EXPECT_TRUE(log.Contains(
        "GameSharingService:_constructor(...)leaderboard most_jam boardMostJam fennok_board_most_jam"));
    EXPECT_TRUE(log.Contains(
        "GameSharingService: the achievement element <no_guid> lacks its guid or gpgsId and is skipped"));
    EXPECT_TRUE(log.Contains(
        "GameSharingService: the achievement element <no_id> lacks its guid or gpgsId and is skipped"));
    EXPECT_TRUE(log.Contains(
        "GameSharingService: the leaderboard element <broken> lacks its guid or gpgsId and is skipped"));
    const std::map<std::string, std::string> achievements{{"achFirstWin", "svc_first_win"},
                                                          {"achShare", "svc_share"}};
    EXPECT_EQ(gss->Achievements(), achievements) << "a guid standing twice keeps its first id";
    const std::map<std::string, std::string> boards{{"trackBeachTrack1", "board_beach_1"},
                                                    {"trackBeachTrack2", "board_beach_2"},
                                                    {"boardMostJam", "fennok_board_most_jam"}};
    EXPECT_EQ(gss->Leaderboards(), boards);
    // Three boards with two views each. The beach views come first although boardMostJam sorts
    // first in the map above, so registration does not follow the order of the guids.
    EXPECT_EQ(native_->added.size(), 6u);
    EXPECT_EQ(native_->added[0], "board_beach_1 social topScores allTime");
    EXPECT_EQ(native_->added[1], "board_beach_1 public topScores weekly");
    EXPECT_EQ(gss->GetSetDataTimer(), 123456);
    EXPECT_FALSE(gss->allFullyConnected_);
    EXPECT_FALSE(gss->roomReady_);
    EXPECT_EQ(gss->roomErrorType_, "unknown");
    EXPECT_TRUE(gss->NotRace());
}

TEST_F(Layer, MissingOrDamagedIdentifierFilesGiveEmptyMaps) {
    struct Case {
        const char* name;
        std::string achievements, leaderboards;
    } cases[] = {
        {"no paths", "", ""},
        {"missing files", "tests/game/online/fixtures/none.xml", "tests/game/online/fixtures/none.xml"},
        {"not well-formed", "tests/game/online/fixtures/not-xml.xml",
         "tests/game/online/fixtures/not-xml.xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new service per case, so that added starts empty. All three kinds of unusable file
        // must end alike: construction succeeds, the maps are empty, and lookups give false or an
        // empty table and do not throw.
        native_ = std::make_shared<ScriptedNative>();
        LogCapture log;
        auto gss = Make(c.achievements, c.leaderboards);
        EXPECT_TRUE(gss->Achievements().empty());
        EXPECT_TRUE(gss->Leaderboards().empty());
        EXPECT_TRUE(native_->added.empty());
        EXPECT_FALSE(gss->UnlockAchievementByGuid("achFirstWin"));
        EXPECT_EQ(gss->GetLeaderboardByTrackGuid("trackBeachTrack1").label, "");
    }
}

TEST_F(Layer, AchievementsByGuid) {
    auto gss = Make();
    LogCapture log;
    EXPECT_TRUE(gss->UnlockAchievementByGuid("achFirstWin"));
    EXPECT_TRUE(log.Contains("GameSharingService:UnlockAchievementByGuid achFirstWin svc_first_win"));
    EXPECT_FALSE(gss->UnlockAchievementByGuid("achNoId"));
    EXPECT_TRUE(
        log.Contains("GameSharingService:UnlockAchievementByGuid Failed to unlock achievement. achNoId"));
    // Only the listed guid reaches the service; the unknown one stops in the layer.
    EXPECT_EQ(native_->unlocked, std::vector<std::string>{"svc_first_win"});
    EXPECT_EQ(gss->GetAchievementId("achShare"), std::optional<std::string>("svc_share"));
    EXPECT_EQ(gss->GetAchievementId("nope"), std::nullopt);
    EXPECT_TRUE(log.Contains("GameSharingService:GetAchievementId Failed to get id. nope"));
}

TEST_F(Layer, RecordsTable) {
    std::vector<LeaderboardScore> twelve;
    // Gives "P0~30" at 40000 up to "P11~19" at 51000, one second and one point apart, so the place
    // of a row can be read from its values.
    for (int i = 0; i < 12; ++i)
        twelve.push_back({40000.0 + i * 1000, "P" + std::to_string(i) + "~" + std::to_string(30 - i)});
    // The view social reads the all-time scores and public the weekly ones; another word reads
    // neither, even if both are there. An own time of "00:00:00" means no view was read, "0:00:00"
    // a loaded view without an own score. Metadata is split at ~ and empty pieces are skipped:
    // "~12" gives the name 12 and no score, "Bo~b~9" gives Bo and b, and the third piece is
    // dropped.
    struct Case {
        const char* name;
        std::string guid;
        int count;
        std::string view;
        std::optional<LeaderboardView> social, weekly;
        std::string label;
        std::vector<std::string> rows;  // "name|time|score"
        std::string ownTime, ownScore;
        int ownRank;
    } cases[] = {
        {"unlisted board", "trackNope", 5, "social", Rows(twelve), std::nullopt, "", {}, "00:00:00", "0", 0},
        {"listed, not loaded",
         "trackBeachTrack1",
         5,
         "social",
         std::nullopt,
         std::nullopt,
         "<mpnfjh>",
         {},
         "00:00:00",
         "0",
         0},
        {"five of twelve",
         "trackBeachTrack1",
         5,
         "social",
         Rows(twelve, {41000, "P1~29", 2}),
         std::nullopt,
         "<ovgjba> 5:",
         {"P0|0:40:00|30", "P1|0:41:00|29", "P2|0:42:00|28", "P3|0:43:00|27", "P4|0:44:00|26"},
         "0:41:00",
         "29",
         2},
        {"name~37 and no own score",
         "trackBeachTrack1",
         5,
         "public",
         std::nullopt,
         Rows({{45123, "Anna~37"}, {46000, "~12"}, {47000, "Bo~b~9"}, {48000, "Ca\x01t\n~5"}}),
         "<p08m2o>:",
         {"Anna|0:45:12|37", "12|0:46:00|", "Bo|0:47:00|b", "Cat|0:48:00|5"},
         "0:00:00",
         "0",
         0},
        {"another view reads nothing",
         "trackBeachTrack1",
         5,
         "daily",
         Rows(twelve),
         Rows(twelve),
         "<mpnfjh>",
         {},
         "00:00:00",
         "0",
         0},
        {"count 0",
         "trackBeachTrack1",
         0,
         "social",
         Rows(twelve),
         std::nullopt,
         "<ovgjba> 0:",
         {},
         "0:00:00",
         "0",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        native_ = std::make_shared<ScriptedNative>();
        if (c.social) native_->views["board_beach_1 social topScores allTime"] = *c.social;
        if (c.weekly) native_->views["board_beach_1 public topScores weekly"] = *c.weekly;
        auto gss = Make();
        const RecordsTable t = gss->GetLeaderboardByTrackGuid(c.guid, c.count, c.view);
        EXPECT_EQ(t.label, c.label);
        std::vector<std::string> rows;
        // Scores are milliseconds, shown as minutes, seconds and hundredths: 45123 reads 0:45:12,
        // and the last 3 milliseconds do not show.
        for (const auto& r : t.rows) rows.push_back(r.name + "|" + r.time + "|" + r.score);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(t.currentGpgs.time, c.ownTime);
        EXPECT_EQ(t.currentGpgs.score, c.ownScore);
        EXPECT_EQ(t.currentGpgs.rank, c.ownRank);
    }
}

TEST_F(Layer, ServiceMetadataIsReadAsPlainCappedText) {
    // The cap falls within the 300 letters, so the text is cut before it is split and the ~99 is
    // lost. Splitting first would have kept the score.
    const std::string huge = std::string(300, 'x') + "~99";
    native_->views["board_beach_1 social topScores allTime"] = Rows({{1000, huge}}, {1000, huge, 1});
    auto gss = Make();
    const RecordsTable t = gss->GetLeaderboardByTrackGuid("trackBeachTrack1");
    ASSERT_EQ(t.rows.size(), 1u);
    EXPECT_EQ(t.rows[0].name, std::string(ScoreMetadata::kMaxBytes, 'x'));
    EXPECT_EQ(t.rows[0].score, "") << "the cut took the score with it";
}

TEST_F(Layer, MostJamTable) {
    // Unlike the records table, this one takes the metadata whole: "Pia~x" stays a name with its
    // ~, and the number beside it is the score itself. A board that is not loaded still gets its
    // heading, while a missing guid leaves even the label empty. With a count of 2, the third row
    // is left out.
    struct Case {
        const char* name;
        bool listed;
        std::string view;
        std::optional<LeaderboardView> social;
        std::string label;
        std::vector<std::string> rows;
        double ownScore;
        int ownRank;
    } cases[] = {
        {"no most-jam board", false, "social", Rows({{40, "Olli"}}), "", {}, 0, 0},
        {"not loaded keeps its heading", true, "social", std::nullopt, "<ovgjba> 2:", {}, 0, 0},
        {"public heading without colon", true, "public", std::nullopt, "<0euudb>", {}, 0, 0},
        {"rows",
         true,
         "social",
         Rows({{40, "Olli"}, {30, "Pia~x"}, {20, "Cid"}}, {30, "Pia~x", 2}),
         "<ovgjba> 2:",
         {"Olli 40", "Pia~x 30"},
         30,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        native_ = std::make_shared<ScriptedNative>();
        if (c.social) native_->views["fennok_board_most_jam social topScores allTime"] = *c.social;
        // Both branches assign guids_, because the case without a most-jam guid comes first and
        // its empty table would otherwise stay for the others.
        if (!c.listed)
            guids_ = MakeTable();
        else
            guids_ = Table::Make({{"most_jam", Table::Make({{"guid", "boardMostJam"}})}});
        auto gss = Make();
        LogCapture log;
        const MostJamTable t = gss->GetLeaderboardForMostJam(2, c.view);
        EXPECT_EQ(t.label, c.label);
        std::vector<std::string> rows;
        for (const auto& r : t.rows) rows.push_back(r.name + " " + FormatNumber(r.totalJam));
        EXPECT_EQ(rows, c.rows);
        if (!rows.empty()) {
            EXPECT_TRUE(log.Contains("Olli  40"));
        }
        EXPECT_EQ(t.currentGpgs.score, c.ownScore);
        EXPECT_EQ(t.currentGpgs.rank, c.ownRank);
    }
}

TEST_F(Layer, BoardOperationsOfUnlistedGuidsLogAndGiveTheirNeutralResult) {
    auto gss = Make();
    // Marks one board as busy, so true and false below are the service's answers, while nullopt
    // stands for a guid the layer does not know. A caller can thus tell an unknown board from a
    // finished fetch.
    native_->updating.insert("board_beach_2");
    LogCapture log;
    // With the guid alone, both flags go out as false.
    gss->UpdateLeaderboardByTrackGuid("trackBeachTrack2");
    gss->UpdateLeaderboardByTrackGuid("trackBeachTrack1", false, true);
    gss->UpdateLeaderboardByTrackGuid("trackNope", false, true);
    EXPECT_EQ(native_->fetches,
              (std::vector<std::string>{"board_beach_2 false false", "board_beach_1 false true"}));
    EXPECT_TRUE(
        log.Contains("GameSharingService:UpdateLeaderboardByTrackGuid Failed to update leaderboard. "
                     "trackNope false true"));
    EXPECT_EQ(gss->IsLeaderboardUpdatingByTrackGuid("trackBeachTrack2"), std::optional<bool>(true));
    EXPECT_EQ(gss->IsLeaderboardUpdatingByTrackGuid("trackBeachTrack1"), std::optional<bool>(false));
    EXPECT_EQ(gss->IsLeaderboardUpdatingByTrackGuid("trackNope"), std::nullopt);
    gss->ShowLeaderboardByTrackGuid("trackBeachTrack1");
    gss->ShowLeaderboardByTrackGuid("trackNope");
    EXPECT_EQ(native_->shown, std::vector<std::string>{"board_beach_1"});
    EXPECT_TRUE(
        log.Contains("GameSharingService:ShowLeaderboardByTrackGuid Failed to show leaderboard. trackNope"));
}

TEST_F(Layer, SubmitScore) {
    auto gss = Make();
    LogCapture log;
    // Compose takes the ~ out of the name, because that character separates name and score: "P~ia"
    // and "31" become "Pia~31", which a table can split back into its two pieces.
    EXPECT_TRUE(gss->SubmitScoreByTrackGuid("trackBeachTrack1", 45230, ScoreMetadata::Compose("P~ia", "31")));
    EXPECT_FALSE(gss->SubmitScoreByTrackGuid("trackNope", 45230, "x~1"));
    // A missing score or missing metadata stops the submit just as an unknown guid does. The log
    // writes the missing score as nil.
    EXPECT_FALSE(gss->SubmitScoreByTrackGuid("trackBeachTrack1", std::nullopt, "x~1"));
    EXPECT_FALSE(gss->SubmitScoreByTrackGuid("trackBeachTrack1", 45230, std::nullopt));
    EXPECT_EQ(native_->submits, std::vector<std::string>{"board_beach_1 45230 Pia~31"})
        << "signed out, still handed over";
    EXPECT_TRUE(log.Contains(
        "GameSharingService:SubmitScoreByTrackGuid Failed to submit score. trackNope 45230 x~1"));
    EXPECT_TRUE(log.Contains(
        "GameSharingService:SubmitScoreByTrackGuid Failed to submit score. trackBeachTrack1 nil x~1"));
}

TEST_F(Layer, UpdatePlayerName) {
    // The name is cut to its first word and to 15 bytes, at the start of a character: six letters
    // of three bytes take 18, so five remain and fill the 15 exactly. Blank input is ignored
    // without a write. With no argument the service is asked, and if it has no name the saved one
    // is written again, hence one write and not none.
    struct Case {
        const char* name;
        std::optional<std::string> given, fromService;
        std::string saved;
        int writes;
    } cases[] = {
        {"two words after blanks", std::string("   Anna Maria"), std::nullopt, "Anna", 1},
        {"only blanks", std::string("    "), std::nullopt, "Saved", 0},
        {"20 bytes keep 15", std::string("ABCDEFGHIJKLMNOPQRST"), std::nullopt, "ABCDEFGHIJKLMNO", 1},
        // 14 ASCII bytes and a two-byte letter: byte 15 would cut the letter in two.
        {"cut at a character's start", std::string("ABCDEFGHIJKLMN\xc3\xa4x"), std::nullopt, "ABCDEFGHIJKLMN",
         1},
        {"three-byte letters",
         std::string("\xe3\x81\x82\xe3\x81\x84\xe3\x81\x86\xe3\x81\x88\xe3\x81\x8a\xe3\x81\x8b"),
         std::nullopt, "\xe3\x81\x82\xe3\x81\x84\xe3\x81\x86\xe3\x81\x88\xe3\x81\x8a", 1},
        {"from the service", std::nullopt, std::string("Olli Player"), "Olli", 1},
        {"control characters from the service", std::nullopt, std::string("Ol\x07li"), "Olli", 1},
        {"no service name: the saved one", std::nullopt, std::nullopt, "Saved", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share data_ and native_, so the saved name, the write count and the service's
        // answer are set anew each time.
        data_->GetTable("player")->Set("name", "Saved");
        writes_ = 0;
        native_->myName = c.fromService;
        auto gss = Make();
        gss->UpdatePlayerName(c.given);
        EXPECT_EQ(data_->GetTable("player")->GetText("name"), c.saved);
        EXPECT_EQ(writes_, c.writes);
    }
}

TEST_F(Layer, SignInFollowsTheStoreVersionRule) {
    // With a dialog given, a newer store version such as 2.0.4 holds the sign-in back and shows
    // the dialog. An unknown store version is decided by signInWithoutStoreVersion; if that is
    // false, neither a sign-in nor a dialog follows. Without a dialog even 9.9.9 signs in at once.
    struct Case {
        const char* name;
        std::string store;
        bool withDialog;
        bool withoutStoreSignsIn;
        int signIns;
        bool dialog;
    } cases[] = {
        {"no dialog: at once", "9.9.9", false, true, 1, false},
        {"newer store version", "2.0.4", true, true, 0, true},
        {"same version", "2.0.3", true, true, 1, false},
        {"older store version", "2.0.2", true, true, 1, false},
        {"store version unknown, desktop", "", true, true, 1, false},
        {"store version unknown, as on a phone", "", true, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        native_ = std::make_shared<ScriptedNative>();
        store_ = c.store;
        auto recorder = std::make_shared<platform::AnalyticsRecorder>();
        platform::SetAnalytics(recorder);
        // Filled by hand because signInWithoutStoreVersion changes per case and Make has no
        // parameter for it.
        GameSharingServiceDef d;
        d.native = native_;
        d.storeVersion = [this] { return store_; };
        d.data = data_;
        d.signInWithoutStoreVersion = c.withoutStoreSignsIn;
        auto gss = std::make_shared<GameSharingService>(d);
        auto dialog = Node::Create();
        dialog->SetVisible(false);
        TaskTable tasks;
        if (c.withDialog)
            gss->SignIn(dialog, &tasks);
        else
            gss->SignIn();
        EXPECT_EQ(static_cast<int>(native_->signIns.size()), c.signIns);
        if (c.signIns) {
            EXPECT_FALSE(native_->signIns[0]);
        }
        EXPECT_EQ(native_->Authorizing(), c.signIns > 0);
        EXPECT_EQ(dialog->IsVisible(), c.dialog);
        EXPECT_EQ(tasks.Has("showUpdateInterface"), c.dialog);
        EXPECT_EQ(recorder->RecordsOf("screen").size(), c.dialog ? 1u : 0u);
        if (c.dialog) {
            // The dialog starts at 2 and reaches 0 within the five resumed frames. The value given
            // to SetDelta stays in force, so it goes back to 0 before the next case.
            EXPECT_DOUBLE_EQ(dialog->GetY(), 2);
            SetDelta(100);
            for (int f = 0; f < 5; ++f) tasks.ResumeAll();
            SetDelta(0);
            EXPECT_DOUBLE_EQ(dialog->GetY(), 0);
            EXPECT_EQ(recorder->RecordsOf("screen")[0].name, "UpdateDialog");
        }
        platform::SetAnalytics(nullptr);
    }
}

TEST_F(Layer, SignOutIsTheServices) {
    auto gss = Make();
    native_->signedIn = true;
    gss->SignOut();
    EXPECT_EQ(native_->signOuts, 1);
    EXPECT_FALSE(gss->SignedIn());
}

TEST_F(Layer, InitializeAddsOneTaskThatWaitsForTheSignInAndTakesTheName) {
    struct Case {
        const char* name;
        bool signedIn, updateName;
        std::string saved;
    } cases[] = {
        {"signed in, name asked for", true, true, "Olli"},
        {"signed in, name not asked for", true, false, "Saved"},
        {"refused", false, true, "Saved"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        data_->GetTable("player")->Set("name", "Saved");
        native_ = std::make_shared<ScriptedNative>();
        native_->myName = "Olli Two";
        auto gss = Make();
        // Signing in first makes the scripted service authorize, which gives the task something to
        // wait for; five rounds pass and it is still there.
        gss->SignIn();
        TaskTable tasks;
        EXPECT_EQ(gss->Initialize(tasks, false, c.updateName), "CreateGpgsLeaderboardsUpdateCoroutine");
        // The second call gives the same task name and adds no second task, even with a different
        // flag.
        EXPECT_EQ(gss->Initialize(tasks, true, c.updateName), "CreateGpgsLeaderboardsUpdateCoroutine");
        EXPECT_EQ(tasks.Size(), 1u);
        for (int f = 0; f < 5; ++f) tasks.ResumeAll();
        EXPECT_TRUE(tasks.Has("CreateGpgsLeaderboardsUpdateCoroutine")) << "while authorizing";
        // Both fields change before the next round, in which the task sees the outcome and ends.
        // "Olli Two" is saved as "Olli" if the name was asked for; a refusal keeps the saved name
        // although the service could give one.
        native_->authorizing = false;
        native_->signedIn = c.signedIn;
        tasks.ResumeAll();
        EXPECT_FALSE(tasks.Has("CreateGpgsLeaderboardsUpdateCoroutine"));
        EXPECT_EQ(data_->GetTable("player")->GetText("name"), c.saved);
    }
}

TEST_F(Layer, RoomFlagsAndQuickGame) {
    auto gss = Make();
    // Set after the layer was made. Both hold the same table, so the choice still reaches the
    // room.
    data_->Set("selectedCharacterId", "pirra");
    gss->Update();
    EXPECT_TRUE(gss->NotRace()) << "nothing happens without a match being asked for";
    // The room counts the other players only: a game for 4 asks for 1 to 3 more, while
    // MaximumPlayers gives the full 4.
    gss->QuickGame(4, 0x0f5a0606);
    EXPECT_TRUE(gss->CreatingRace());
    EXPECT_FALSE(gss->NotRace());
    EXPECT_EQ(native_->rooms.MinPlayers(), 1);
    EXPECT_EQ(native_->rooms.MaxPlayers(), 3);
    EXPECT_EQ(native_->rooms.OwnCharacter(), "pirra");
    EXPECT_EQ(native_->rooms.Variant(), 0x0f5a0606);
    EXPECT_EQ(gss->MaximumPlayers(), 4);
    native_->rooms.Update(false);
    EXPECT_TRUE(gss->FailedCreatingRace());
    EXPECT_EQ(gss->LastError(), "unknown");
    gss->SetRoomState(RoomState::InRace, false);
    EXPECT_TRUE(gss->FailedCreatingRace()) << "writing false does nothing";
    gss->SetRoomState(RoomState::InRace);
    EXPECT_TRUE(gss->InRace());
    EXPECT_FALSE(gss->FailedCreatingRace());
    gss->SetNotRace();
    EXPECT_TRUE(gss->NotRace());

    // 2147483647 is the largest 32-bit int and passes; one more throws. Both are written as
    // doubles, which hold them exactly. Leaving the room in between returns the state to NotRace,
    // so the check after the catch shows that the refused call asked for no match.
    EXPECT_NO_THROW(gss->QuickGame(4, 2147483647.0));
    gss->LeaveRoom();
    try {
        gss->QuickGame(4, 2147483648.0);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(
            e.what(),
            "GameSharingService:QuickGame variant(2147483648) is bigger than max of int(2147483647).");
    }
    EXPECT_TRUE(gss->NotRace());
}

TEST_F(Layer, DestructorLogs) {
    LogCapture log;
    // Make returns the only owner, so reset destroys the layer on the spot, while the capture
    // still listens.
    Make().reset();
    EXPECT_EQ(log.Lines().back(), "~~~~~~~~~ GameSharingService.__destructor ~~~~~~~~~");
}

// The layer over the desktop service, as the game runs it: a race's time is submitted with its
// metadata, the board is fetched and read back, also by the next run of the game.
TEST_F(Layer, SubmitFetchReadRoundTripSurvivesARestart) {
    // One run of the game: a new desktop service and a new layer, signed in and with the name task
    // finished. Only the folder and data_ carry over to the next run, so a score seen there was
    // read from the file.
    auto run = [this](const std::string& name, const std::string& id) {
        DesktopGameServiceDef desktop;
        desktop.playerName = name;
        desktop.playerId = id;
        desktop.signInFrames = 2;
        native_.reset();
        GameSharingServiceDef d;
        d.leaderboardsXml = "data/game/res/gss/leaderboards.xml";
        d.native = std::make_shared<DesktopGameService>(desktop);
        d.translate = [](const std::string& key) { return key; };
        d.data = data_;
        d.writeSaveData = [](const TablePtr&) { return true; };
        auto gss = std::make_shared<GameSharingService>(d);
        gss->SignIn();
        TaskTable tasks;
        gss->Initialize(tasks, false, true);
        // Update goes first, so the task can see the end of the sign-in in the same round. The
        // sign-in needs two polls and four are allowed; the loop stops once the task has left the
        // table.
        for (int f = 0; f < 4 && tasks.Size(); ++f) {
            gss->Update();
            tasks.ResumeAll();
        }
        EXPECT_TRUE(gss->SignedIn());
        return gss;
    };
    {
        auto gss = run("Pia Second", "pia");
        EXPECT_EQ(data_->GetTable("player")->GetText("name"), "Pia");
        EXPECT_TRUE(
            gss->SubmitScoreByTrackGuid("trackBeachTrack1", 45230, ScoreMetadata::Compose("Pia", "31")));
    }
    {
        // The block around each run ends it before the next begins, as with two players taking
        // turns on one machine.
        auto gss = run("Olli", "olli");
        gss->SubmitScoreByTrackGuid("trackBeachTrack1", 52000, ScoreMetadata::Compose("Olli", "12"));
    }
    auto gss = run("Pia", "pia");
    // A new run has to fetch before it can read. The loop below keeps calling Update on the layer,
    // which moves the service's fetch on; an unknown guid would give nullopt and count as
    // finished.
    gss->UpdateLeaderboardByTrackGuid("trackBeachTrack1");
    EXPECT_EQ(gss->IsLeaderboardUpdatingByTrackGuid("trackBeachTrack1"), std::optional<bool>(true));
    while (gss->IsLeaderboardUpdatingByTrackGuid("trackBeachTrack1").value_or(false)) gss->Update();
    // Both views hold the same two scores. Pia's 45230 milliseconds beat Olli's 52000 and read
    // 0:45:23, and the 31 that Compose packed into the metadata comes back as the score.
    for (const char* view : {"social", "public"}) {
        SCOPED_TRACE(view);
        const RecordsTable t = gss->GetLeaderboardByTrackGuid("trackBeachTrack1", 5, view);
        ASSERT_EQ(t.rows.size(), 2u);
        EXPECT_EQ(t.rows[0].name, "Pia");
        EXPECT_EQ(t.rows[0].time, "0:45:23");
        EXPECT_EQ(t.rows[0].score, "31");
        EXPECT_EQ(t.rows[1].name, "Olli");
        EXPECT_EQ(t.currentGpgs.rank, 1);
        EXPECT_EQ(t.currentGpgs.time, "0:45:23");
        EXPECT_EQ(t.currentGpgs.score, "31");
    }
}

}  // namespace
}  // namespace Vesk
