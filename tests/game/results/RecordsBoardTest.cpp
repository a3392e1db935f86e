/*
 * Runs the records board after a race against services that record calls or give scripted answers,
 * and checks the labels, reloads, share prompts and video offers. A test builds a board from
 * Params, starts a refresh with UpdatePublicRecords or OnRecordsPressed, and resumes the task
 * table until the board's task is gone. The board reaches the test through the callbacks in
 * Params, which count into the fixture, and through the shared exit screen and save data. The
 * service is passed as a plain pointer, so each test declares it before the board.
 */
#include "ResultsTestSupport.h"
#include "game/online/DesktopGameService.h"
#include "game/results/PostRaceRecordsBoard.h"
#include "game/save/DataTable.h"
#include "platform/analytics/Analytics.h"

namespace Vesk::testing {
namespace {

// The texts the fixture installs.
std::string Translated(const std::string& key) {
    // Looks up the translator at each call, so a service built earlier still uses the texts
    // installed at that moment.
    return Services().translate ? Services().translate(key) : key;
}

// The game's service over a desktop service whose board fetches end at once; it records the
// reloads and sign-ins the board asks for.
class RecordingService : public GameSharingService {
public:
    RecordingService() : GameSharingService(Def()) {}
    // Static because the constructor calls it to build the argument for the base class, before the
    // object exists.
    static GameSharingServiceDef Def() {
        GameSharingServiceDef d;
        d.leaderboardsXml = SourcePath("data/game/res/gss/leaderboards.xml");
        d.translate = Translated;
        DesktopGameServiceDef desktop;
        desktop.fetchFrames = 0;
        d.native = std::make_shared<DesktopGameService>(desktop);
        return d;
    }
    struct Reload {
        std::string guid;
        bool first = false, second = false;
        // Lets the tests compare whole lists of reloads, so the order and both flags are checked
        // together.
        bool operator==(const Reload&) const = default;
    };
    // Notes the call and then passes it on, so the board meets the real service's behaviour while
    // the test sees what was asked.
    void UpdateLeaderboardByTrackGuid(const std::string& guid, bool first, bool second) override {
        reloads_.push_back({guid, first, second});
        GameSharingService::UpdateLeaderboardByTrackGuid(guid, first, second);
    }
    void SignIn(std::shared_ptr<Node> dialog, TaskTable* tasks) override {
        ++signIns_;
        GameSharingService::SignIn(std::move(dialog), tasks);
    }
    const std::vector<Reload>& Reloads() const { return reloads_; }
    int SignIns() const { return signIns_; }

private:
    std::vector<Reload> reloads_;
    int signIns_ = 0;
};

// A service whose answers the test sets.
class ScriptedLeaderboard : public RecordingService {
public:
    bool signedIn = false;
    bool authorizing = false;
    bool updating = false;
    RecordsTable table;
    // Mutable because the table is read through a const method.
    mutable int reads = 0;
    bool SignedIn() const override { return signedIn; }
    bool Authorizing() const override { return authorizing; }
    RecordsTable GetLeaderboardByTrackGuid(const std::string&, int, const std::string& kind) const override {
        // The post-race board may ask only for the public table.
        EXPECT_EQ(kind, "public");
        ++reads;
        return table;
    }
    // Always holds a value, so the board sees a definite yes or no and not an unknown leaderboard.
    std::optional<bool> IsLeaderboardUpdatingByTrackGuid(const std::string&) const override {
        return updating;
    }
};

class RecordsBoardTest : public ResultsTest {
protected:
    void SetUp() override {
        ResultsTest::SetUp();
        data_ = MakeTable();
        // With the kitchen tutorial set to false the video offer is possible; the offer test shows
        // that true holds it back.
        data_->Ensure("player")->Ensure("tutorials")->Set("kitchen", false);
        data_->Set("selectedCharacterId", "fennoktroll");
        screen_ = ExitScreen();
    }
    // The callbacks hold the fixture, while the record is copied into its own callback. An empty
    // record also gives an empty score, which stands for a player without any finish.
    RecordsBoardParams Params(GameSharingService& service, std::string record = "0:45:00") {
        RecordsBoardParams p;
        p.exitScreen = screen_;
        p.service = &service;
        p.data = data_;
        p.areaUid = "Beach";
        p.trackUid = "Track1";
        p.guid = "trackBeachTrack1";
        p.localRecord = [record] {
            return std::pair<std::string, std::string>{record, record.empty() ? "" : "31"};
        };
        // Read when the board asks, so a test may change videoLoaded_ after building the
        // parameters.
        p.videoLoaded = [this] { return videoLoaded_; };
        p.showVideoOffer = [this] { ++videoOffers_; };
        p.showSharePrompt = [this](const std::string& r) { sharePrompts_.push_back(r); };
        return p;
    }
    std::string Text(const std::string& id) { return screen_->GetLabelByName(id)->GetString(); }
    bool Shown(const std::string& id) { return screen_->GetLabelByName(id)->IsVisible(); }

    TablePtr data_;
    std::shared_ptr<PostRaceExitScreen> screen_;
    bool videoLoaded_ = false;
    int videoOffers_ = 0;
    std::vector<std::string> sharePrompts_;
};

// Covers a signed-out refresh from start to end: the loading state after one frame, then the empty
// table with the login button and the local record in the player's row.
TEST_F(RecordsBoardTest, SignedOutShowsTheEmptyTableAfterTwoReloads) {
    RecordingService service;
    PostRaceRecordsBoard board(Params(service));
    TaskTable tasks;
    board.UpdatePublicRecords(tasks, "0:45:00");
    board.UpdatePublicRecords(tasks, "0:50:00");  // ignored while the first runs
    tasks.ResumeAll();
    // One frame in, the old row is already blanked with a space and the indicator shows.
    EXPECT_EQ(Text("your-time"), " ");
    EXPECT_TRUE(screen_->GetSpriteByName("load-indicator")->IsVisible());
    EXPECT_GT(RunUntilGone(tasks, PostRaceRecordsBoard::kTaskName, 1000), 0);
    using R = RecordingService::Reload;
    // The first two reloads set the second flag and the last one clears it. The refused second
    // call adds none of its own.
    EXPECT_EQ(service.Reloads(), (std::vector<R>{{"trackBeachTrack1", false, true},
                                                 {"trackBeachTrack1", false, true},
                                                 {"trackBeachTrack1", false, false}}));
    EXPECT_EQ(Text("text-label"), "No table");
    EXPECT_TRUE(Shown("login"));
    EXPECT_TRUE(Shown("empty-score-table"));
    EXPECT_EQ(Text("empty-score-table"), "Sign in");
    EXPECT_EQ(Text("you"), "Your best");
    EXPECT_EQ(Text("your-time"), "0:45:00");
    EXPECT_EQ(Text("your-score"), "31");
    EXPECT_FALSE(screen_->GetSpriteByName("load-indicator")->IsVisible());
    // A new record with sharing allowed brings the share prompt.
    EXPECT_EQ(sharePrompts_, std::vector<std::string>{"0:45:00"});
    // The refresh counter starts absent and has to reach the file, not just the table in memory.
    EXPECT_EQ(DataTable::Create(":data.xml")->GetTable("player")->GetNumber("noJamBonusRuns"), 1);
}

// Each case keeps one of the board's three waits from ending and expects the same empty table
// after the time-out.
TEST_F(RecordsBoardTest, GivesUpAfterTheTimeOut) {
    struct Case {
        const char* name;
        bool authorizing, updating, saving;
    } cases[] = {
        {"sign-in never ends", true, false, false},
        {"leaderboard never loads", false, true, false},
        {"run never saved", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedLeaderboard service;
        service.authorizing = c.authorizing;
        service.updating = c.updating;
        service.table.label = "should not show";
        // Rows are ready in the service, so a board that used them after giving up would show A in
        // the first row.
        service.table.rows = {{"A", "0:40:00", "50"}, {"B", "0:41:00", "40"}};
        RecordsBoardParams p = Params(service);
        p.timeoutMs = 2000;
        PostRaceRecordsBoard board(p);
        TaskTable tasks;
        if (c.saving)
            tasks.Start("SavedRun:SaveRun", [](TaskTable*) -> Task {
                // Never finishes, so the task table keeps an entry under the name of the run
                // saving task, which is what the board waits on. The lambda captures nothing
                // because it is gone once the task has started.
                for (;;) co_await Yield();
            }(&tasks));
        board.UpdatePublicRecords(tasks, "0:50:00");
        // Frame time runs past the time-out (100 frames of 20 ms), then the board ends at once.
        for (int f = 0; f < 100; ++f) tasks.ResumeAll();
        // 100 frames of 20 reach 2000 exactly and the task is still there; the two resumes below
        // let it pass the limit and finish.
        EXPECT_TRUE(tasks.Has(PostRaceRecordsBoard::kTaskName));
        tasks.ResumeAll();
        tasks.ResumeAll();
        EXPECT_FALSE(tasks.Has(PostRaceRecordsBoard::kTaskName));
        EXPECT_EQ(Text("text-label"), "No table");
        EXPECT_EQ(Text("record-holder1"), "");
        EXPECT_TRUE(Shown("empty-score-table"));
    }
}

// The service knows a better time than this device, 0:42:10 against 0:45:00, so the player's row
// takes the service's time, score and rank 2.
TEST_F(RecordsBoardTest, RowsRankAndTheServicesBetterTime) {
    ScriptedLeaderboard service;
    service.signedIn = true;
    service.table.label = "Weekly:";
    service.table.rows = {{"Anna", "0:40:00", "50"}, {"Player", "0:42:10", "44"}, {"Cid", "0:49:00", "20"}};
    service.table.currentGpgs = {"0:42:10", "44", 2};
    PostRaceRecordsBoard board(Params(service, "0:45:00"));
    TaskTable tasks;
    board.UpdatePublicRecords(tasks, "0:50:00");
    EXPECT_GT(RunUntilGone(tasks, PostRaceRecordsBoard::kTaskName, 1000), 0);
    EXPECT_EQ(Text("text-label"), "Weekly:");
    EXPECT_EQ(Text("record-holder1"), "1. Anna");
    EXPECT_EQ(Text("holder-time2"), "0:42:10");
    EXPECT_EQ(Text("holder-score3"), "20");
    EXPECT_EQ(Text("record-holder4"), "");
    // All three labels of the player's row get the highlight, while the first row keeps a red
    // value of 255.
    for (const char* id : {"record-holder2", "holder-time2", "holder-score2"})
        EXPECT_EQ(screen_->GetLabelByName(id)->GetStyle().color.r, 129) << id;
    EXPECT_EQ(screen_->GetLabelByName("record-holder1")->GetStyle().color.r, 255);
    EXPECT_EQ(Text("you"), "2. Your best");
    EXPECT_EQ(Text("your-time"), "0:42:10");
    EXPECT_EQ(Text("your-score"), "44");
    EXPECT_FALSE(Shown("empty-score-table"));
    EXPECT_FALSE(Shown("login"));
    // Enough rows and no better time: the first answer stands; one reload only.
    EXPECT_EQ(service.Reloads().size(), 1u);
    // The finish of 0:50:00 is not the record, so nothing is offered for sharing.
    EXPECT_TRUE(sharePrompts_.empty());
}

// Without a local or a service record the player's row stays blank. An empty table reads
// differently once signed in: No records yet instead of Sign in, and no login button.
TEST_F(RecordsBoardTest, NoRecordAnywhereLeavesTheYouRowBlank) {
    ScriptedLeaderboard service;
    service.signedIn = true;
    PostRaceRecordsBoard board(Params(service, ""));
    TaskTable tasks;
    board.UpdatePublicRecords(tasks, "0:50:00");
    RunUntilGone(tasks, PostRaceRecordsBoard::kTaskName, 1000);
    EXPECT_EQ(Text("you"), " ");
    EXPECT_EQ(Text("empty-score-table"), "No records yet");
    EXPECT_FALSE(Shown("login"));
}

// The two are alternatives: the offer needs the third refresh, the finished kitchen tutorial and a
// loaded video. Failing that, the share prompt appears if sharing is allowed and the time equals
// the record.
TEST_F(RecordsBoardTest, VideoOfferOrSharePrompt) {
    struct Case {
        const char* name;
        double runsBefore;
        Value kitchen;
        bool loaded;
        std::string playerTime;
        bool shareAllowed;
        int offers;
        int prompts;
        // The counter grows by one in each case, whether or not anything is shown, and an offer
        // does not reset it: 2 becomes 3 in the first two rows.
        double runsAfter;
    } cases[] = {
        {"third refresh with a video brings the offer, not the share", 2, false, true, "0:45:00", true, 1, 0,
         3},
        {"no video: the share prompt for a record", 2, false, false, "0:45:00", true, 0, 1, 3},
        {"kitchen tutorial still on", 5, true, true, "0:45:00", true, 0, 1, 6},
        {"too early for an offer", 0, Value(), true, "0:50:00", true, 0, 0, 1},
        {"records button never shares", 0, false, false, "0:45:00", false, 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        videoOffers_ = 0;
        sharePrompts_.clear();
        // The save data is shared by the cases, so each one sets the counter and the tutorial
        // before its refresh.
        data_->Ensure("player")->Set("noJamBonusRuns", c.runsBefore);
        data_->Ensure("player")->Ensure("tutorials")->Set("kitchen", c.kitchen);
        videoLoaded_ = c.loaded;
        RecordingService service;
        PostRaceRecordsBoard board(Params(service, "0:45:00"));
        TaskTable tasks;
        // The local record is 0:45:00 throughout, so a playerTime of 0:45:00 means a record and
        // 0:50:00 a slower race.
        board.UpdatePublicRecords(tasks, c.playerTime, c.shareAllowed);
        RunUntilGone(tasks, PostRaceRecordsBoard::kTaskName, 1000);
        EXPECT_EQ(videoOffers_, c.offers);
        EXPECT_EQ(static_cast<int>(sharePrompts_.size()), c.prompts);
        EXPECT_EQ(data_->GetTable("player")->GetNumber("noJamBonusRuns"), c.runsAfter);
    }
}

// Signed out, the button asks for a sign-in and starts a refresh at once. The time equals the
// record, so the missing prompt shows that this path turns sharing off.
TEST_F(RecordsBoardTest, RecordsButtonSignsInAndRefreshesWithoutSharing) {
    RecordingService service;
    PostRaceRecordsBoard board(Params(service, "0:45:00"));
    TaskTable tasks;
    board.OnRecordsPressed(tasks, "0:45:00");
    EXPECT_EQ(service.SignIns(), 1);
    EXPECT_TRUE(tasks.Has(PostRaceRecordsBoard::kTaskName));
    RunUntilGone(tasks, PostRaceRecordsBoard::kTaskName, 1000);
    EXPECT_TRUE(sharePrompts_.empty());
}

// Signed in, the button opens the service's own leaderboard and starts neither a sign-in nor a
// refresh.
TEST_F(RecordsBoardTest, RecordsButtonSignedInOpensTheServicesBoard) {
    auto recorder = std::make_shared<platform::AnalyticsRecorder>();
    platform::SetAnalytics(recorder);
    ScriptedLeaderboard service;
    service.signedIn = true;
    PostRaceRecordsBoard board(Params(service));
    TaskTable tasks;
    // Has to exist before the press, since the opened board is visible only through its log line.
    LogCapture log;
    board.OnRecordsPressed(tasks, "0:45:00");
    EXPECT_EQ(service.SignIns(), 0);
    EXPECT_FALSE(tasks.Has(PostRaceRecordsBoard::kTaskName));
    EXPECT_TRUE(log.Contains("GameService: ShowLeaderboard fennok_board_Beach_Track1"));
    std::vector<std::string> screens;
    for (const auto& r : recorder->RecordsOf("screen")) screens.push_back(r.name);
    // The leaderboard screen is reported first and the post-race screen after it, so the order
    // matters.
    EXPECT_EQ(screens, (std::vector<std::string>{"GoogleUiLeaderboards", "TrackBeachTrack1PostRace"}));
    // Takes the recorder out of the global analytics, so later tests do not report into it.
    platform::SetAnalytics(nullptr);
}

}  // namespace
}  // namespace Vesk::testing
