/*
 * Runs HatVideos through whole video waits on clocks that the tests move by hand. The ad manager
 * and the rewarded video service are the real classes, while the view, spinner and label are fakes
 * that keep what they are told. A test edits the save table, calls Make, presses, and steps frames
 * until a named task is gone. It then compares the live save, the last written copy and the view.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Frame.h"
#include "engine/core/TaskTable.h"
#include "game/adverts/AdManager.h"
#include "game/audio/Audio.h"
#include "game/progression/HatVideos.h"
#include "platform/audio/AudioEngine.h"
#include "platform/video/RewardedVideo.h"
#include "support/TestSupport.h"

namespace Vesk::testing {
namespace {

struct Spinner : VideoAdSpinner {
    bool visible = false;
    double rotation = 0;
    void SetVisible(bool v) override { visible = v; }
    double Rotation() const override { return rotation; }
    void SetRotation(double d) override { rotation = d; }
};

struct NoVideoLabel : VideoAdLabel {
    std::string text;
    bool visible = false;
    double opacity = 0;
    void SetText(const std::string& t) override { text = t; }
    void SetVisible(bool v) override { visible = v; }
    double Opacity() const override { return opacity; }
    void SetOpacity(double o) override { opacity = o; }
};

// Starts with the button shown and active and the timer hidden. Texts and screen names are kept as
// full histories, so a test can tell how often something was shown and not just what came last;
// turns of the indicator are summed.
struct VideoView : HatVideoView {
    bool buttonVisible = true, buttonActive = true, timerVisible = false;
    std::vector<std::string> texts;
    double turned = 0;
    std::vector<std::string> screens;
    void ShowVideoButton(bool v) override { buttonVisible = v; }
    void SetVideoButtonActive(bool a) override { buttonActive = a; }
    void ShowVideoTimer(bool v) override { timerVisible = v; }
    void SetVideoTimerText(const std::string& t) override { texts.push_back(t); }
    void TurnLoadIndicator(double d) override { turned += d; }
    void ScreenName(const std::string& n) override { screens.push_back(n); }
};

// The expected timer text, with translation keys standing in place of the words. 1100 s is 18 * 60
// + 20 and so reads Timer("18 pcl5sv 20 eifv0y").
std::string Timer(const std::string& time) {
    return "jspnwj:\n  " + time;
}

class HatVideosTest : public ::testing::Test {
protected:
    // A whole number of seconds, so saved times can be compared exactly.
    static constexpr double kNow = 1700000000;

    HatVideosTest() {
        // SDL reads this variable when its audio starts, so it must be set before the engine is
        // built. A driver name that does not exist keeps the tests off the sound device.
        setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
        engine_ = std::make_unique<platform::AudioEngine>();
        audio_ = std::make_unique<Audio>(*engine_, MakeTable(), [] {});
        service_ = std::make_unique<platform::RewardedVideo>(platform::RewardedVideo::Def{5000, 2000});
        service_->SetLoaded(true);
        ads_ = std::make_unique<AdManager>(*service_, *audio_);
        data_ = MakeTable();
        data_->Ensure("player")->Set("emerald", 0);
        Hat();
    }
    // The frame delta is shared by the whole program; without this the next test would start with
    // the last frame's length.
    ~HatVideosTest() override { SetDelta(0); }

    // Called after a test has filled the save, because the constructor already reads it and may
    // close an old window.
    void Make() {
        HatVideos::Def def;
        def.data = data_;
        def.tasks = &tasks_;
        def.view = &view_;
        def.ads = ads_.get();
        def.spinner = spinner_;
        def.noVideoLabel = label_;
        // 0 is how "no network time" is told.
        def.networkTime = [this] { return online_ ? net_ : 0; };
        def.monotonicMs = [this] { return mono_; };
        // Pays into the save and also counts in emeralds_, so a payment made twice is seen. The
        // callbacks look up videos_ when they run, and it is set only after make_unique returns,
        // so they must not run during construction.
        def.addEmerald = [this] {
            auto p = data_->GetTable("player");
            p->Set("emerald", p->GetNumber("emerald") + 1);
            ++emeralds_;
            videos_->UpdateVideoBuffer();
        };
        def.updateLabels = [this] { videos_->UpdateVideoBuffer(); };
        def.write = [this](const TablePtr& d) {
            // A deep copy, so later changes to data_ do not show up as saved. disk_ stays null
            // until the first write, which lets a test prove that nothing was written.
            disk_ = d->DeepCopy();
            return true;
        };
        videos_ = std::make_unique<HatVideos>(std::move(def));
    }
    // One frame of `ms`: every clock moves on together.
    void Frame(double ms = 100) {
        // The order matters: the clocks move first, then the video service, then the tasks, so a
        // task sees the video's state of the same frame. net_ counts seconds and mono_
        // milliseconds, so 100 ms adds 0.1 and 100. net_ runs on while offline; only its reading
        // is withheld.
        SetDelta(ms);
        mono_ += ms;
        net_ += ms / 1000;
        service_->Update(ms);
        tasks_.ResumeAll();
    }
    // The limit keeps a task that never ends from hanging the run. A failed ASSERT here leaves
    // only this helper, and the calling test goes on.
    void FramesUntilGone(const std::string& task, double ms = 100, int limit = 100000) {
        for (int i = 0; i < limit && tasks_.Has(task); ++i) Frame(ms);
        ASSERT_FALSE(tasks_.Has(task)) << task;
    }
    TablePtr Hat() { return data_->Ensure("player")->Ensure("hat"); }
    // -1 means that nothing has been written, which keeps it apart from a saved 0.
    double Saved(const char* key) {
        return disk_ ? disk_->GetTable("player")->GetTable("hat")->GetNumber(key) : -1;
    }

    LogCapture log_;
    // Members are destroyed in reverse order: videos_ goes before the view, tasks and ads it was
    // given pointers to, and the ads go before the service and the audio.
    std::unique_ptr<platform::AudioEngine> engine_;
    std::unique_ptr<Audio> audio_;
    std::unique_ptr<platform::RewardedVideo> service_;
    std::unique_ptr<AdManager> ads_;
    std::shared_ptr<Spinner> spinner_ = std::make_shared<Spinner>();
    std::shared_ptr<NoVideoLabel> label_ = std::make_shared<NoVideoLabel>();
    TablePtr data_;
    TablePtr disk_;
    TaskTable tasks_;
    VideoView view_;
    std::unique_ptr<HatVideos> videos_;
    double net_ = kNow;
    bool online_ = true;
    double mono_ = 50000;
    int emeralds_ = 0;
};

TEST_F(HatVideosTest, FirstPressWatchedGivesOneEmeraldAndTheLongWait) {
    Make();
    videos_->UpdateVideoBuffer();
    EXPECT_TRUE(view_.buttonVisible);
    EXPECT_TRUE(view_.buttonActive);
    EXPECT_FALSE(view_.timerVisible);

    ASSERT_TRUE(videos_->PressVideo());
    EXPECT_EQ(Hat()->GetNumber("startTime"), kNow);
    // The press sets a short wait of 20 s, so the button stays away even if no reward follows.
    // pressedTime holds the end of the window, 43140 s or 11 h 59 min after the press, not the
    // moment of the press.
    EXPECT_EQ(Hat()->GetNumber("targetTime"), kNow + 20);
    EXPECT_EQ(Hat()->GetNumber("pressedTime"), kNow + 43140);
    EXPECT_EQ(Saved("pressedTime"), kNow + 43140) << "the window's start is kept at once";
    EXPECT_TRUE(view_.timerVisible);
    EXPECT_FALSE(view_.buttonVisible);
    EXPECT_EQ(view_.screens.front(), "MagrelsHatVideo");

    FramesUntilGone("ShowingVideo");
    EXPECT_EQ(emeralds_, 1);
    EXPECT_EQ(data_->GetTable("player")->GetNumber("emerald"), 1);
    EXPECT_EQ(Hat()->GetNumber("dailyRolled"), 1);
    // The reward's moment depends on how long the video ran, so it is read back and the target is
    // checked against it.
    const double t = Hat()->GetNumber("startTime");
    EXPECT_GT(t, kNow);
    EXPECT_EQ(Hat()->GetNumber("targetTime"), t + 1200);
    EXPECT_EQ(Hat()->GetNumber("pressedTime"), kNow + 43140);
    EXPECT_TRUE(log_.Contains("HatInterface:SetTimers(startTime)2 1200"));
    EXPECT_EQ(view_.screens.back(), "MagrelsHat");
    // The text comes from the count-down task and so needs one more frame; 1200 s reads as 20 and
    // 0.
    Frame();
    EXPECT_EQ(view_.texts.back(), Timer("20 pcl5sv 0 eifv0y"));
}

TEST_F(HatVideosTest, TheEmeraldIsSavedAtOnceAndTheTimesWaitForNetworkTime) {
    Make();
    ASSERT_TRUE(videos_->PressVideo());
    const double pressed = Hat()->GetNumber("startTime");
    // The press needed network time; the reward has to manage without it. Paying and counting do
    // not wait, and only the new times are left to the reward time task.
    online_ = false;  // the client forgot its time while the video played
    FramesUntilGone("ShowingVideo");
    ASSERT_EQ(emeralds_, 1);
    ASSERT_TRUE(disk_);
    EXPECT_EQ(disk_->GetTable("player")->GetNumber("emerald"), 1) << "the emerald is on disk already";
    EXPECT_EQ(Saved("dailyRolled"), 1);
    EXPECT_EQ(Hat()->GetNumber("startTime"), pressed) << "no reward times without network time";
    EXPECT_TRUE(tasks_.Has(HatVideos::kRewardTimeTask));
    for (int i = 0; i < 10; ++i) Frame();
    // Ten frames of 100 ms each turn the indicator by 100 / 3, about 333.3 in all. The sum of
    // rounded doubles is why a tolerance is used.
    EXPECT_NEAR(view_.turned, 10 * 100.0 / 3, 1e-9);
    EXPECT_EQ(Hat()->GetNumber("startTime"), pressed);

    online_ = true;
    Frame();
    EXPECT_FALSE(tasks_.Has(HatVideos::kRewardTimeTask));
    const double t = Hat()->GetNumber("startTime");
    EXPECT_GT(t, pressed);
    EXPECT_EQ(Hat()->GetNumber("targetTime"), t + 1200);
    EXPECT_EQ(Saved("targetTime"), t + 1200);
    EXPECT_EQ(emeralds_, 1) << "still one emerald";
}

// Two rewards are already counted and the window opened 1000 s ago. The third reward takes the
// window's end as its target in place of another 1200 s.
TEST_F(HatVideosTest, TheThirdVideoWaitsForTheWindowsEnd) {
    const double start = kNow - 1000;
    Hat()->Set("dailyRolled", 2);
    Hat()->Set("pressedTime", start + 43140);
    Make();
    ASSERT_TRUE(videos_->PressVideo());
    EXPECT_EQ(Hat()->GetNumber("pressedTime"), start + 43140) << "the open window keeps its end";
    FramesUntilGone("ShowingVideo");
    EXPECT_EQ(Hat()->GetNumber("dailyRolled"), 3);
    EXPECT_EQ(Hat()->GetNumber("targetTime"), start + 43140);
    EXPECT_EQ(Saved("targetTime"), start + 43140);
    Frame();
    EXPECT_TRUE(view_.timerVisible);
    // At the press 42140 s are left: 11 full hours and 2540 s, which is 42 full minutes and some
    // seconds. The text shows 43, so the minute that has begun counts too.
    EXPECT_EQ(view_.texts.back(), Timer("11 k6rvgc 43 pcl5sv"));
    // Frames of 1000 s: the missed seconds are dropped at once.
    FramesUntilGone(HatVideos::kBufferTask, 1000000, 60);
    // About 43 frames of 1000 s cover the wait, so the limit of 60 leaves room. Reaching the
    // window's end clears both the count and the end.
    EXPECT_EQ(Hat()->GetNumber("dailyRolled"), 0);
    EXPECT_EQ(Hat()->GetNumber("pressedTime"), 0);
    EXPECT_TRUE(view_.buttonVisible);
    EXPECT_FALSE(view_.timerVisible);
}

// The wait of 20 s set by the press stays in force after the failure, so the timer still shows.
// 400 frames of 100 ms give it 40 s to run out.
TEST_F(HatVideosTest, AFailedVideoPaysNothingAndTheLockOutRunsOut) {
    service_->ScriptNext(platform::RewardedVideo::Outcome::Failed, 500);
    Make();
    ASSERT_TRUE(videos_->PressVideo());
    FramesUntilGone("ShowingVideo");
    EXPECT_EQ(emeralds_, 0);
    EXPECT_EQ(Hat()->GetNumber("dailyRolled"), 0);
    EXPECT_FALSE(label_->text.empty()) << "the failure shows in noVideo";
    EXPECT_TRUE(view_.timerVisible);
    FramesUntilGone(HatVideos::kBufferTask, 100, 400);
    EXPECT_TRUE(view_.buttonVisible);
    EXPECT_FALSE(view_.timerVisible);

    // No reward in the window: the next press moves the window's end.
    net_ += 60;
    ASSERT_TRUE(videos_->PressVideo());
    // Frames leave a fraction in net_, while the saved times are whole seconds, hence the floor.
    EXPECT_EQ(Hat()->GetNumber("pressedTime"), std::floor(net_) + 43140);
}

TEST_F(HatVideosTest, APressAfterTheWindowOpensANewOne) {
    Hat()->Set("dailyRolled", 2);
    Hat()->Set("pressedTime", kNow + 5);
    Make();
    // Moved on only after Make: at construction the window still had 5 s to run, so it is the
    // press that finds it over and starts the count again.
    net_ = kNow + 10;
    ASSERT_TRUE(videos_->PressVideo());
    EXPECT_EQ(Hat()->GetNumber("dailyRolled"), 0);
    EXPECT_EQ(Hat()->GetNumber("pressedTime"), kNow + 10 + 43140);
}

TEST_F(HatVideosTest, AnOverWindowIsClosedAtConstruction) {
    Hat()->Set("dailyRolled", 3);
    Hat()->Set("pressedTime", kNow - 1);
    Make();
    EXPECT_EQ(Hat()->GetNumber("dailyRolled"), 0);
    // Saved gives 0 only if the constructor wrote the save; without a write it would be -1.
    EXPECT_EQ(Saved("pressedTime"), 0);
}

TEST_F(HatVideosTest, WithoutNetworkTimeTheButtonIsOffUntilItComes) {
    online_ = false;
    Hat()->Set("startTime", kNow - 100);
    Hat()->Set("targetTime", kNow + 1100);
    Make();
    videos_->UpdateVideoBuffer();
    EXPECT_TRUE(view_.buttonVisible);
    EXPECT_FALSE(view_.buttonActive);
    EXPECT_TRUE(tasks_.Has(HatVideos::kWaitTask));
    EXPECT_FALSE(videos_->PressVideo());
    EXPECT_FALSE(disk_) << "a press without network time does nothing";
    Frame();
    EXPECT_TRUE(tasks_.Has(HatVideos::kWaitTask));

    online_ = true;
    // Takes back what the offline frames added, so the wait left is 1100 s again. The next frame
    // ends the waiting task and starts the count-down, and the one after it puts out the first
    // text.
    net_ = kNow;
    Frame();
    EXPECT_FALSE(tasks_.Has(HatVideos::kWaitTask));
    EXPECT_TRUE(view_.timerVisible);
    Frame();
    ASSERT_FALSE(view_.texts.empty());
    EXPECT_EQ(view_.texts.front(), Timer("18 pcl5sv 20 eifv0y"));
}

// The target passed 1800 s ago, so the count-down task ends on its first run without showing a
// text.
TEST_F(HatVideosTest, AWaitThatEndedWhileAwayShowsTheButton) {
    Hat()->Set("startTime", kNow - 3000);
    Hat()->Set("targetTime", kNow - 1800);
    Make();
    videos_->UpdateVideoBuffer();
    Frame();
    EXPECT_FALSE(tasks_.Has(HatVideos::kBufferTask));
    EXPECT_TRUE(view_.buttonVisible);
    EXPECT_TRUE(view_.buttonActive);
    EXPECT_FALSE(view_.timerVisible);
    EXPECT_TRUE(view_.texts.empty());
}

TEST_F(HatVideosTest, TheCountDownShowsEverySecondAndDropsStalledOnes) {
    Hat()->Set("startTime", kNow - 10);
    Hat()->Set("targetTime", kNow + 10);
    Make();
    videos_->UpdateVideoBuffer();
    struct Step {
        double ms;
        std::vector<std::string> shown;  // texts added by this frame
    };
    // The count follows whole seconds of the monotonic clock, which starts at 50.0 s. The frames
    // end at 50.1, 50.4, 51.0, 52.0, 57.0, 58.0, 59.0 and 60.0 s, so the texts are 10, none, 9, 8,
    // 3, 2, 1 and 0. The stalled frame goes from 8 straight to 3, and 7 to 4 are never shown.
    const std::vector<Step> steps = {
        {100, {Timer("10 eifv0y")}},  // the first tick
        {300, {}},                    // 50.4 s: still the same whole second
        {600, {Timer("9 eifv0y")}},
        {1000, {Timer("8 eifv0y")}},
        {5000, {Timer("3 eifv0y")}},  // a stalled frame: 1 and 4 missed
        {1000, {Timer("2 eifv0y")}},
        {1000, {Timer("1 eifv0y")}},
        {1000, {Timer("0 eifv0y")}},
    };
    for (const auto& s : steps) {
        const std::size_t before = view_.texts.size();
        Frame(s.ms);
        // Just the texts of this frame, so one text too many fails as well as a missing one.
        std::vector<std::string> added(view_.texts.begin() + static_cast<long>(before), view_.texts.end());
        EXPECT_EQ(added, s.shown) << "frame of " << s.ms << " ms";
    }
    EXPECT_TRUE(tasks_.Has(HatVideos::kBufferTask)) << "0 shows for one frame";
    Frame(16);
    EXPECT_FALSE(tasks_.Has(HatVideos::kBufferTask));
    EXPECT_TRUE(view_.buttonVisible);
}

TEST_F(HatVideosTest, ADamagedFarTargetIsCutToOneWindow) {
    Hat()->Set("startTime", kNow);
    Hat()->Set("targetTime", kNow + 1.0e9);
    Make();
    videos_->UpdateVideoBuffer();
    Frame();
    // 43140 s is 11 hours and 59 full minutes; the begun minute is counted, so the text reads 60
    // and does not carry into a twelfth hour.
    EXPECT_EQ(view_.texts.back(), Timer("11 k6rvgc 60 pcl5sv"));
    EXPECT_TRUE(log_.Contains("HatInterface: video wait beyond a window cut to one window"));
}

}  // namespace
}  // namespace Vesk::testing

namespace Vesk::testing {
namespace {

TEST_F(HatVideosTest, APressWhileAVideoStillPlaysSetsTheTimesButStartsNoSecondVideo) {
    // Scripted to play 40 s, twice the wait set by the press, so the button comes back while the
    // video task still runs.
    service_->ScriptNext(platform::RewardedVideo::Outcome::Watched, 40000);
    Make();
    ASSERT_TRUE(videos_->PressVideo());
    FramesUntilGone(HatVideos::kBufferTask, 100, 400);  // the 20 s lock-out ends, the video plays on
    ASSERT_TRUE(tasks_.Has("ShowingVideo"));
    const auto calls = service_->Calls().size();
    ASSERT_TRUE(videos_->PressVideo());
    // The second press sets its own wait of 20 s, but the service gets no new call, and the one
    // running video pays once.
    EXPECT_EQ(Hat()->GetNumber("targetTime"), std::floor(net_) + 20);
    EXPECT_EQ(service_->Calls().size(), calls) << "no second video";
    FramesUntilGone("ShowingVideo");
    EXPECT_EQ(emeralds_, 1);
    EXPECT_EQ(Hat()->GetNumber("dailyRolled"), 1);
}

}  // namespace
}  // namespace Vesk::testing
