/*
 * Tests the screens that follow a race: the share task, the share prompt, the video offer, the
 * exit screen and a part of the total-score board. The fixture installs an analytics recorder and
 * a small player table; callbacks passed in as parameters note what each screen asked for. Time
 * passes only when a test resumes its TaskTable, so waits are counted in frames. VideoOfferTest
 * adds a rewarded video and an ad manager, which must be stepped together with the tasks.
 */
#include <fstream>
#include <sstream>

#include "ResultsTestSupport.h"
#include "game/adverts/AdManager.h"
#include "game/audio/Audio.h"
#include "game/results/PostRaceShare.h"
#include "game/results/PostRaceSharePrompt.h"
#include "game/results/PostRaceVideoOffer.h"
#include "game/results/TotalScoreInterface.h"
#include "platform/analytics/Analytics.h"
#include "platform/audio/AudioEngine.h"
#include "platform/video/RewardedVideo.h"
#include "support/RecordingAchievementManager.h"

namespace Vesk::testing {
namespace {

// Reads in binary mode, so line ends are compared byte for byte. A file that cannot be opened
// gives an empty string.
std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A touch that begins and ends on the button's origin, as the dispatcher hands it over.
void Tap(Button& button) {
    Vec2 at = button.NodeToSceneTransform().Apply({0, 0});
    TouchEvent touch{1, at.x, at.y};
    // A failed assertion here leaves Tap alone, not the calling test; the touch end is then not
    // sent.
    ASSERT_TRUE(button.OnTouchBegan(touch));
    button.OnTouchEnded(touch);
}

// Keeps its own pointer to the recorder it hands to the analytics, so a test can read back what
// the screens reported. The player starts with 10 ingredients and 1 jam, the base of the sums
// checked below.
class PostRaceScreensTest : public ResultsTest {
protected:
    void SetUp() override {
        ResultsTest::SetUp();
        translations["0pvyje"] = "I set a record in Fennok!";
        translations["eq8rcd"] = "I equalled my record in Fennok!";
        translations["rc3fnk"] = "I raced in Fennok!";
        translations["t4foul"] = "Shop:";
        translations["vttmym"] = "#fennok";
        recorder_ = std::make_shared<platform::AnalyticsRecorder>();
        platform::SetAnalytics(recorder_);
        data_ = MakeTable();
        data_->Set("selectedCharacterId", "fennoktroll");
        auto player = data_->Ensure("player");
        player->Set("ingredients", 10);
        player->Set("jam", 1);
        player->Set("boughtJam", 0);
        player->Set("totalJam", 1);
    }
    void TearDown() override {
        // Takes the recorder out again, so that later tests do not report into this one's.
        platform::SetAnalytics(nullptr);
        ResultsTest::TearDown();
    }
    // Names of the reported screens in the order they were recorded.
    std::vector<std::string> Screens() const {
        std::vector<std::string> names;
        for (const auto& r : recorder_->RecordsOf("screen")) names.push_back(r.name);
        return names;
    }
    std::shared_ptr<platform::AnalyticsRecorder> recorder_;
    TablePtr data_;
};

// Follows one share to its files, then starts a second one while the first task is still running.
TEST_F(PostRaceScreensTest, ShareWritesThePictureAndTheTexts) {
    TempDir folder;
    std::vector<bool> badge;
    Vesk::testing::RecordingAchievementManager achievements;
    ShareParams p;
    p.setBadge = [&badge](bool on) { badge.push_back(on); };
    p.capture = [](platform::Image& image) {
        image.width = 4;
        image.height = 2;
        // 4 x 2 pixels of four bytes each, 32 bytes in all.
        image.rgba.assign(4 * 2 * 4, 200);
        return true;
    };
    p.achievements = &achievements;
    p.data = data_;
    p.areaUid = "Beach";
    p.trackUid = "Track1";
    p.shopLink = "https://shop.example/mobile";
    p.folder = folder.Path().string();
    // A run slower than the track's record says so; the texts are read when the share is made.
    RecordOutcome outcome = RecordOutcome::Slower;
    // Captured by reference: changing the variable later changes the text of the next share.
    p.outcome = [&outcome] { return outcome; };
    PostRaceShare share(p);
    TaskTable tasks;
    share.ShareScreenShot(tasks);
    // 50 ms at 20 ms a frame: the badge is up, nothing shared yet.
    for (int f = 0; f < 3; ++f) tasks.ResumeAll();
    EXPECT_EQ(badge, std::vector<bool>{true});
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "share.txt"));
    tasks.ResumeAll();
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "share.png"));
    // The outcome picks the first line; the shop text with its link and the tag line follow.
    EXPECT_EQ(ReadAll(folder.Path() / "share.txt"),
              "I raced in Fennok!\nShop: https://shop.example/mobile\n#fennok\n");
    EXPECT_EQ(Screens(), (std::vector<std::string>{"ShareScreenShot", "TrackBeachTrack1PostRace"}));
    // A second share restarts the task: the achievement step comes once, after the last one.
    // Meanwhile the race has turned out a record (a share from the prompt): its texts say so.
    outcome = RecordOutcome::NewRecord;
    share.ShareScreenShot(tasks);
    int frames = RunUntilGone(tasks, PostRaceShare::kTaskName);
    EXPECT_EQ(ReadAll(folder.Path() / "share.txt"),
              "I set a record in Fennok!\nShop: https://shop.example/mobile\n#fennok\n");
    // The restarted task waits its 50 ms again, so three frames pass and the fourth shares. The
    // other 203 of the 207 frames come after that.
    EXPECT_EQ(frames, 3 + 1 + 3 + 200);
    EXPECT_EQ(achievements.CountOf("share", "all"), 1);
    // Two starts put the badge up twice. It goes down once, because the first task was replaced
    // before it got that far.
    EXPECT_EQ(badge, (std::vector<bool>{true, true, false}));
}

// A missing folder stops the share, while a missing picture is merely logged and the share still
// succeeds.
TEST_F(PostRaceScreensTest, ShareWithoutAFolderOrPictureIsRefusedWithALine) {
    LogCapture log;
    EXPECT_FALSE(PostRaceShare::ShareWithAny("", PostRaceShare::Texts("x"), platform::Image{}));
    EXPECT_TRUE(log.Contains("Share: no writable folder to share into"));
    TempDir folder;
    EXPECT_TRUE(
        PostRaceShare::ShareWithAny(folder.Path().string(), PostRaceShare::Texts("x"), platform::Image{}));
    EXPECT_TRUE(log.Contains("Share: no picture of the screen to share"));
    // Two levels of this path do not exist, and the share answers false.
    EXPECT_FALSE(PostRaceShare::ShareWithAny((folder.Path() / "missing" / "deeper").string(),
                                             PostRaceShare::Texts("x"), platform::Image{}));
}

// The prompt polls a condition before it appears, and its reward is tied to the first share alone.
TEST_F(PostRaceScreensTest, SharePromptWaitsForTheBoardAndPaysOnce) {
    int shares = 0;
    int writes = 0;
    SharePromptParams p;
    p.description = SourcePath("data/game/res/gameInterface/big-share.xml");
    p.data = data_;
    p.share = [&shares] { ++shares; };
    // The comma counts the call and then answers true, as a save that worked.
    p.writeSaveData = [&writes](const TablePtr&) { return ++writes, true; };
    p.areaUid = "Beach";
    p.trackUid = "Track1";
    auto prompt = PostRaceSharePrompt::Create(p);
    EXPECT_FALSE(prompt->IsVisible());
    EXPECT_DOUBLE_EQ(prompt->GetLabelByName("title")->GetRotation(), -3);
    TaskTable tasks;
    bool closed = false;
    prompt->ShowBigShareInterface(
        tasks, [&closed] { return closed; }, "0:45:00");
    // The time is filled in at once, while the prompt is still hidden.
    EXPECT_EQ(prompt->GetLabelByName("time")->GetString(), "0:45:00");
    for (int f = 0; f < 50; ++f) tasks.ResumeAll();
    EXPECT_FALSE(prompt->IsVisible());  // the player has not closed the total-score board
    closed = true;
    // One frame after the condition turns true is enough; the prompt asks again in each frame.
    tasks.ResumeAll();
    EXPECT_TRUE(prompt->IsVisible());
    EXPECT_EQ(Screens(), std::vector<std::string>{"TrackBeachTrack1PostRaceBigShare"});
    prompt->OnShare();
    prompt->OnShare();
    // Both presses reach the share callback, but the second neither pays nor saves: 10 + 100 = 110
    // ingredients and one write.
    EXPECT_EQ(shares, 2);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(data_->GetTable("player")->GetNumber("ingredients"), 110);
    // The reward goes to the ingredients in hand; it does not create a running total in a table
    // that has none.
    EXPECT_FALSE(data_->GetTable("player")->Has("totalIngredients"));
}

// Builds the offer over a real AdManager with a scripted video. Offers call back into the fixture
// through captured pointers, so they must not outlive it.
class VideoOfferTest : public PostRaceScreensTest {
protected:
    void SetUp() override {
        PostRaceScreensTest::SetUp();
        // Has to be set before the engine is built, since SDL looks the driver up when its audio
        // starts. No driver has this name, so no sound device is needed.
        setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
        engine_ = std::make_unique<platform::AudioEngine>();
        audio_ = std::make_unique<Audio>(*engine_, MakeTable(), [] {});
        audio_->SetDefaultAudio();
        video_ = std::make_unique<platform::RewardedVideo>(platform::RewardedVideo::Def{100000, 1000});
        video_->SetLoaded(true);
        ads_ = std::make_unique<AdManager>(*video_, *audio_);
    }
    std::shared_ptr<PostRaceVideoOffer> Offer(int roll) {
        VideoOfferParams p;
        p.description = SourcePath("data/game/res/gameInterface/video-interface.xml");
        p.data = data_;
        p.ads = ads_.get();
        p.showJamPopup = [this](int amount) { popups_.push_back(amount); };
        p.writeSaveData = [this](const TablePtr&) { return ++writes_, true; };
        p.random = [roll](int lo, int hi) {
            EXPECT_EQ(lo, 1);
            EXPECT_EQ(hi, 6);
            return roll;
        };
        p.areaUid = "Beach";
        p.trackUid = "Track1";
        return PostRaceVideoOffer::Create(p);
    }
    // The video moves first, so tasks resumed in the same frame already see its new state.
    void Frame() {
        video_->Update(kDelta);
        tasks_.ResumeAll();
    }
    // Declared in the order they build on each other: audio on the engine, the ad manager on video
    // and audio. Members are destroyed in reverse, so a user goes before what it uses.
    std::unique_ptr<platform::AudioEngine> engine_;
    std::unique_ptr<Audio> audio_;
    std::unique_ptr<platform::RewardedVideo> video_;
    std::unique_ptr<AdManager> ads_;
    TaskTable tasks_;
    std::vector<int> popups_;
    int writes_ = 0;
};

// The cases sit on both sides of the step: a roll of 4 still gives one jam, 5 gives two. The label
// must show the same amount that would be paid.
TEST_F(VideoOfferTest, JamAmountIsDrawnOnce) {
    struct Case {
        int roll, amount;
    } cases[] = {{1, 1}, {4, 1}, {5, 2}, {6, 2}};
    for (const auto& c : cases) {
        auto offer = Offer(c.roll);
        EXPECT_EQ(offer->GetJamAmount(), c.amount);
        EXPECT_EQ(offer->GetLabelByName("amount")->GetString(), "+ " + std::to_string(c.amount));
    }
}

// Plays the same offer against four endings. All of them close the offer, but the jam is added in
// the first case alone.
TEST_F(VideoOfferTest, OnlyAWatchedVideoPays) {
    using O = platform::RewardedVideo::Outcome;
    struct Case {
        const char* name;
        std::optional<O> outcome;  // nothing: no video ready
        int paid;
    } cases[] = {
        {"watched to its end", O::Watched, 2},
        {"dismissed by the player", O::Dismissed, 0},
        {"failed to show", O::Failed, 0},
        {"none ready", std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one table, so what an earlier one paid has to be taken back before the
        // sums are checked.
        data_->GetTable("player")->Set("jam", 1);
        data_->GetTable("player")->Set("boughtJam", 0);
        data_->GetTable("player")->Set("totalJam", 1);
        popups_.clear();
        writes_ = 0;
        tasks_.Clear();
        // An empty outcome leaves no video loaded, and then nothing is scripted either.
        video_->SetLoaded(c.outcome.has_value());
        if (c.outcome) video_->ScriptNext(*c.outcome, 400);
        // A roll of 6 makes the offer worth two jams.
        auto offer = Offer(6);
        // The condition is true from the start, so a single frame shows the offer.
        offer->ShowVideoInterface(tasks_, [] { return true; });
        Frame();
        EXPECT_TRUE(offer->IsVisible());
        EXPECT_EQ(data_->GetTable("player")->GetNumber("noJamBonusRuns"), 0);
        offer->OnVideo(tasks_);
        // The button is gone before another frame runs, so it cannot be pressed again while the
        // video is on.
        EXPECT_FALSE(offer->GetButtonByName("video")->IsVisible());
        // Runs until neither the video task nor the hiding task is left. The limit of 400 frames
        // ends the loop if one of them hangs.
        for (int f = 0; f < 400 && (tasks_.Has(PostRaceVideoOffer::kVideoTask) ||
                                    tasks_.Has(PostRaceVideoOffer::kHideTask));
             ++f)
            Frame();
        EXPECT_FALSE(tasks_.Has(PostRaceVideoOffer::kVideoTask));
        EXPECT_FALSE(offer->IsVisible());  // slid out either way
        auto player = data_->GetTable("player");
        EXPECT_EQ(offer->GetPaidJam(), c.paid);
        // For a watched video jam goes from 1 to 3, boughtJam from 0 to 2 and totalJam from 1 to
        // 3; otherwise all three stay as they were.
        EXPECT_EQ(player->GetNumber("jam"), 1 + c.paid);
        EXPECT_EQ(player->GetNumber("boughtJam"), c.paid);
        EXPECT_EQ(player->GetNumber("totalJam"), 1 + c.paid);
        EXPECT_EQ(popups_, c.paid ? std::vector<int>{2} : std::vector<int>{});
        EXPECT_EQ(writes_, c.paid ? 2 : 1);  // the show resets the run count; a watched video pays
        bool watchEvent = false;
        for (const auto& r : recorder_->RecordsOf("event"))
            watchEvent |=
                r.name == "VideoAd" && r.action == "Watch" && r.label == "TrackBeachTrack1PostRaceVideo";
        EXPECT_TRUE(watchEvent);
    }
}

// Taps the buttons one by one and checks that each reaches its own callback.
TEST_F(PostRaceScreensTest, ExitScreenButtonsCallTheRaceState) {
    std::vector<std::string> calls;
    PostRaceActions actions;
    actions.exit = [&] { calls.push_back("exit"); };
    actions.rematch = [&] { calls.push_back("rematch"); };
    actions.share = [&] { calls.push_back("share"); };
    actions.records = [&] { calls.push_back("records"); };
    actions.next = [&] { calls.push_back("next"); };
    auto screen = ExitScreen(actions);
    for (const char* id : {"exit", "rematch", "share", "records", "next"}) {
        auto button = screen->GetButtonByName(id);
        auto tag = button->GetProperties().GetElementById("tag");
        ASSERT_NE(tag, nullptr);
        // The tag in the screen's description and the number the code gives for the same id must
        // agree; changing one without the other fails here.
        EXPECT_EQ(tag->GetValue().AsNumber(-1), PostRaceExitScreen::TagOf(id)) << id;
        Tap(*button);
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back(), id);
    }
    // Five taps made five calls, so no tap called twice.
    EXPECT_EQ(calls.size(), 5u);
    // The label joins the translated area and track names with a space.
    EXPECT_EQ(screen->GetLabelByName("track-name-label")->GetString(), "Beach Sandy run");
    EXPECT_DOUBLE_EQ(screen->GetButtonByName("exit")->GetRotation(), -1);
    EXPECT_DOUBLE_EQ(screen->GetButtonByName("rematch")->GetRotation(), 1);
    EXPECT_DOUBLE_EQ(screen->GetButtonByName("share")->GetRotation(), -2);
}

// The badge takes the place of the buttons, so the two are not seen together. Taking it down
// brings back exit and hiScore, but next and rematch return for a single race and stay hidden for
// "friends".
TEST_F(PostRaceScreensTest, StoreBadgeSwapsTheButtons) {
    struct Case {
        std::string gameType;
        bool flag;
        bool exitShown, nextShown, infoShown;
    } cases[] = {
        {"single", true, false, false, true},
        {"single", false, true, true, false},
        {"friends", false, true, false, false},
        {"invited", true, false, false, true},
    };
    for (const auto& c : cases) {
        auto screen = ExitScreen({}, c.gameType);
        screen->SetVisibleStoreBadge(c.flag);
        EXPECT_EQ(screen->GetButtonByName("exit")->IsVisible(), c.exitShown);
        EXPECT_EQ(screen->GetButtonByName("hiScore")->IsVisible(), c.exitShown);
        EXPECT_EQ(screen->GetButtonByName("next")->IsVisible(), c.nextShown);
        EXPECT_EQ(screen->GetButtonByName("rematch")->IsVisible(), c.nextShown);
        EXPECT_EQ(screen->GetSpriteByName("info")->IsVisible(), c.infoShown);
        EXPECT_EQ(screen->GetSpriteByName("logo")->IsVisible(), c.infoShown);
    }
}

// A round button without a word or a picture on it says nothing to the player: every button and
// button-like sprite of the exit screen and the total-score board carries a label or a mark of its
// own (a sprite laid on it).
TEST_F(PostRaceScreensTest, NoBlankButtons) {
    // Answers the first mark found among the direct children: a label's text or the texture name
    // of a sprite. An empty string means the widget is blank.
    auto markOf = [](const Node& widget) -> std::string {
        auto button = dynamic_cast<const Button*>(&widget);
        for (const auto& child : widget.GetChildren()) {
            if (button && child == button->GetSprite()) continue;  // its own blank picture
            if (auto label = std::dynamic_pointer_cast<Label>(child); label && !label->GetString().empty())
                return "label " + label->GetString();
            // The sprite "record-labels" does not count as a mark, so a button carrying nothing
            // else is still blank.
            if (auto sprite = std::dynamic_pointer_cast<Sprite>(child);
                sprite && !sprite->GetTextureName().empty() && child->GetId() != "record-labels")
                return sprite->GetTextureName();
        }
        return "";
    };
    auto screen = ExitScreen();
    for (const auto& button : screen->GetButtons()) {
        if (button->GetId() == "records") continue;  // the board itself, full of rows
        EXPECT_NE(markOf(*button), "") << button->GetId();
    }
    // These two are checked by name, since any mark at all would pass the loop above.
    EXPECT_EQ(markOf(*screen->GetButtonByName("hiScore")), "ui/icon-records.png");
    EXPECT_EQ(markOf(*screen->GetButtonByName("closeHi")), "ui/icon-close.png");

    TotalScoreParams tp;
    tp.description = SourcePath("data/game/res/gameInterface/total-score-interface.xml");
    auto board = TotalScoreInterface::Create(tp);
    auto ok = board->GetSpriteByName("ok");
    // This one is a sprite and not a button, so none of its children is passed over as its own
    // picture.
    EXPECT_EQ(markOf(*ok), "ui/icon-ok.png");
    // The mark stays on its button and shows with it.
    auto mark = board->GetSpriteByName("ok-mark");
    // As a child of the button the mark moves and hides with it.
    EXPECT_EQ(mark->GetParent(), ok);
    EXPECT_TRUE(mark->IsVisible());
}

// The trophy slides the records board in from beyond the right edge and makes way for the cross
// on the board; the cross sends it back. Only the button that does something now is shown.
TEST_F(PostRaceScreensTest, RecordsBoardOpensAndCloses) {
    TaskTable tasks;
    // The screen gets the task table here, because the tapped buttons start the slide in it.
    auto screen = ExitScreen({}, "single", &tasks);
    auto records = screen->GetButtonByName("records");
    auto hiScore = screen->GetButtonByName("hiScore");
    auto closeHi = screen->GetButtonByName("closeHi");
    EXPECT_GT(records->GetX(), 1);
    EXPECT_FALSE(screen->IsRecordsOpen());
    EXPECT_TRUE(hiScore->IsVisible());
    EXPECT_FALSE(closeHi->IsVisible()) << "a cross on a closed board";

    Tap(*hiScore);
    EXPECT_TRUE(tasks.Has(PostRaceExitScreen::kRecordsSlideTask));
    // The two buttons change places when the slide starts, not when it ends.
    EXPECT_FALSE(hiScore->IsVisible());
    EXPECT_TRUE(closeHi->IsVisible());
    // A second tap during the slide is ignored.
    screen->ToggleRecords(tasks);
    // Had the second call counted, the board would now be closing.
    EXPECT_TRUE(screen->IsRecordsOpen());
    EXPECT_GT(RunUntilGone(tasks, PostRaceExitScreen::kRecordsSlideTask, 100), 0);
    // Compared exactly: the slide has to end on the constant itself, not near it.
    EXPECT_DOUBLE_EQ(records->GetX(), PostRaceExitScreen::kRecordsOpenX);

    // Sharing while the board is in: the trophy does not come back with the other buttons.
    screen->SetVisibleStoreBadge(true);
    screen->SetVisibleStoreBadge(false);
    // Taking the badge down must look at the state of the board, or the trophy would show next to
    // the cross.
    EXPECT_FALSE(hiScore->IsVisible());
    EXPECT_TRUE(screen->GetButtonByName("exit")->IsVisible());

    Tap(*closeHi);
    EXPECT_GT(RunUntilGone(tasks, PostRaceExitScreen::kRecordsSlideTask, 100), 0);
    EXPECT_DOUBLE_EQ(records->GetX(), PostRaceExitScreen::kRecordsClosedX);
    EXPECT_FALSE(screen->IsRecordsOpen());
    // Closed again, the screen is back in its first state and could be opened anew.
    EXPECT_TRUE(hiScore->IsVisible());
    EXPECT_FALSE(closeHi->IsVisible());
}

TEST_F(PostRaceScreensTest, SlideInAndIdleMotion) {
    auto screen = ExitScreen({}, "friends");
    TaskTable tasks;
    screen->SlideIn(tasks);
    // Sliding in must not bring back a button that this game type hides.
    EXPECT_FALSE(screen->GetButtonByName("next")->IsVisible());
    EXPECT_DOUBLE_EQ(screen->GetButtonByName("records")->GetRotation(), 2);
    // Read before the first frame, since the slide shrinks the board from here.
    double scale = screen->GetButtonByName("records")->GetScale();
    EXPECT_GT(RunUntilGone(tasks, PostRaceExitScreen::kSlideTask, 1000), 0);
    EXPECT_NEAR(screen->GetY(), 0, 1e-12);
    // 700 ms of shrinking by delta / 2400 a frame.
    EXPECT_NEAR(screen->GetButtonByName("records")->GetScale(), scale - 35 * 20 / 2400.0, 1e-9);
    screen->MoveExitBanners(tasks, true);
    EXPECT_FALSE(screen->GetButtonByName("next")->IsActivated());
    EXPECT_TRUE(tasks.Has("record-labels-scaling"));
    // Here "exit" is the name of a task in the table, not the id of the button.
    EXPECT_TRUE(tasks.Has("exit"));
}

}  // namespace
}  // namespace Vesk::testing
