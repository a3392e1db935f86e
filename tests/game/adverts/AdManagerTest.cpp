/*
 * Runs rewarded videos through AdManager, with Audio and RewardedVideo behind it, and checks what
 * the player is paid, sees and hears. Tests script the service, step 100 ms frames by hand and
 * then read counters, widget fakes and recorded service calls. A frame moves both the service and
 * the task table that the manager's work runs in, so time passes only when a test asks for it. The
 * video silences the sound for a while, and several tests check that this silence never reaches
 * the save data.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Frame.h"
#include "game/adverts/AdManager.h"
#include "support/TestSupport.h"

namespace Vesk {
namespace {

struct Spinner : VideoAdSpinner {
    bool visible = false;
    double rotation = 0;
    void SetVisible(bool v) override { visible = v; }
    double Rotation() const override { return rotation; }
    void SetRotation(double d) override { rotation = d; }
};

// Opacity starts at 0, so a later reading of 255 proves that the failure path set it. The history
// of values lets a test check the direction of the whole fade and not just its end.
struct Label : VideoAdLabel {
    std::string text;
    bool visible = false;
    double opacity = 0;
    std::vector<double> opacities;
    void SetText(const std::string& t) override { text = t; }
    void SetVisible(bool v) override { visible = v; }
    double Opacity() const override { return opacity; }
    void SetOpacity(double o) override {
        opacity = o;
        opacities.push_back(o);
    }
};

class AdManagerTest : public ::testing::Test {
protected:
    AdManagerTest() {
        // Must come before the engine is built: SDL takes the driver name from the environment,
        // and an unknown name leaves the engine without a device.
        setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
        engine_ = std::make_unique<platform::AudioEngine>();
        data_ = MakeTable();
        audio_ = std::make_unique<Audio>(*engine_, data_, [this] { saved_.push_back(data_->Get("mute")); });
        audio_->SetDefaultAudio();
        // SetDefaultAudio saves as well; dropping that entry leaves only the writes made by the
        // test itself.
        saved_.clear();
        service_ = std::make_unique<platform::RewardedVideo>(platform::RewardedVideo::Def{5000, 2000});
        // Without a loaded video Start takes the failure path, as NoVideoReadyFailsAtOnce shows.
        service_->SetLoaded(true);
        // The brackets mark each translated key, so an expected text also shows how many separate
        // lookups built it.
        ads_ = std::make_unique<AdManager>(*service_, *audio_, [](const std::string& k) { return "<" + k + ">"; });
    }

    void Start() {
        ads_->ShowVideoAd(tasks_, spinner_, label_, [this] { ++ended_; }, [this] { ++rewarded_; });
    }
    // One frame of 100 ms as the frame loop runs it.
    void Frame() {
        // The service moves before the tasks, so a task sees an end or a failure in the same frame
        // that brought it.
        SetDelta(100);
        service_->Update(100);
        tasks_.ResumeAll();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }

    testing::LogCapture log_;
    // Members are destroyed in reverse order, so audio_ goes before the engine it drives, and ads_
    // before the service and the audio it was given.
    std::unique_ptr<platform::AudioEngine> engine_;
    TablePtr data_;
    std::vector<Value> saved_;
    std::unique_ptr<Audio> audio_;
    std::unique_ptr<platform::RewardedVideo> service_;
    std::unique_ptr<AdManager> ads_;
    TaskTable tasks_;
    std::shared_ptr<Spinner> spinner_ = std::make_shared<Spinner>();
    std::shared_ptr<Label> label_ = std::make_shared<Label>();
    int ended_ = 0, rewarded_ = 0;
};

TEST_F(AdManagerTest, AWatchedVideoPaysAndRestoresTheSound) {
    Start();
    Frame();
    EXPECT_TRUE(spinner_->visible);
    EXPECT_TRUE(service_->IsShowing());
    EXPECT_EQ(service_->Calls(), (std::vector<std::string>{"HideAdBanner", "ShowVideoAd"}));
    Frames(8);  // past 800 ms
    EXPECT_TRUE(audio_->IsMuted());
    double before = spinner_->rotation;
    Frame();
    EXPECT_NEAR(spinner_->rotation - before, 100.0 / 3, 1e-9) << "a third of a degree per millisecond";
    // Thirty frames in all, 3000 ms, by which time the video has ended and both callbacks have run
    // once.
    Frames(20);
    EXPECT_EQ(rewarded_, 1);
    EXPECT_EQ(ended_, 1);
    EXPECT_FALSE(spinner_->visible);
    EXPECT_FALSE(audio_->IsMuted());
    EXPECT_DOUBLE_EQ(engine_->MusicVolume(), 0.4);
    EXPECT_FALSE(tasks_.Has("ShowingVideo"));
    EXPECT_FALSE(label_->visible);
    for (const auto& v : saved_) EXPECT_NE(v, Value(true));
}

// IsMuted is true while the stored value is still false: the video's silence lives in the volumes,
// not in the save data.
TEST_F(AdManagerTest, AGameEndedDuringTheVideoIsNotStoredMuted) {
    Start();
    Frames(12);
    ASSERT_TRUE(audio_->IsMuted());
    // The process dies here: what is on disk is the last save, and nothing saved a mute.
    EXPECT_EQ(data_->Get("mute"), Value(false));
    for (const auto& v : saved_) EXPECT_NE(v, Value(true));
}

// The end callback runs whether or not the video was watched through; only the reward depends on
// that.
TEST_F(AdManagerTest, ADismissedVideoPaysNothing) {
    Start();
    Frames(12);
    service_->Dismiss();
    Frames(2);
    EXPECT_EQ(rewarded_, 0);
    EXPECT_EQ(ended_, 1);
    EXPECT_FALSE(label_->visible) << "a dismissal is no failure";
    EXPECT_FALSE(audio_->IsMuted());
    EXPECT_FALSE(tasks_.Has("ShowingVideo"));
}

// Frame 16 is 1600 ms, just past the failure scripted for 1500. At frame 45 the text is still at
// full opacity, at frame 48 the fade is under way, and by frame 60 it has reached 0 and no task is
// left.
TEST_F(AdManagerTest, AFailedVideoShowsTheTextThenFadesIt) {
    service_->ScriptNext(platform::RewardedVideo::Outcome::Failed, 1500);
    Start();
    Frames(16);
    EXPECT_EQ(rewarded_, 0);
    EXPECT_EQ(ended_, 1);
    EXPECT_FALSE(audio_->IsMuted()) << "the sound it muted is back";
    EXPECT_EQ(label_->text, "<Could not load video,>\n<please try again later>");
    EXPECT_TRUE(label_->visible);
    EXPECT_DOUBLE_EQ(label_->opacity, 255);
    EXPECT_TRUE(tasks_.Has("ShowingVideonot-load"));
    Frames(29);
    EXPECT_DOUBLE_EQ(label_->opacity, 255) << "shown for 3 seconds";
    Frames(3);
    EXPECT_TRUE(tasks_.Has("not-load-opacity"));
    EXPECT_LT(label_->opacity, 255);
    EXPECT_GT(label_->opacity, 0);
    Frames(12);
    EXPECT_DOUBLE_EQ(label_->opacity, 0);
    EXPECT_TRUE(label_->visible) << "left visible at opacity 0 for the caller";
    EXPECT_EQ(tasks_.Size(), 0u);
    for (std::size_t i = 1; i < label_->opacities.size(); ++i)
        EXPECT_LE(label_->opacities[i], label_->opacities[i - 1]) << "the fade only goes down";
}

TEST_F(AdManagerTest, NoVideoReadyFailsAtOnce) {
    service_->SetLoaded(false);
    Start();
    Frames(10);
    EXPECT_EQ(ended_, 1);
    EXPECT_EQ(rewarded_, 0);
    EXPECT_TRUE(label_->visible);
}

// The second Start comes while the first video's task is running and is ignored, callbacks
// included, so both counters stay at 1.
TEST_F(AdManagerTest, OneVideoPerId) {
    Start();
    Frame();
    Start();
    Frame();
    EXPECT_EQ(std::count(service_->Calls().begin(), service_->Calls().end(), "ShowVideoAd"), 1);
    Frames(30);
    EXPECT_EQ(rewarded_, 1);
    EXPECT_EQ(ended_, 1);
}

// Ending the video brings back the state from before it, which here is the player's own mute and
// not the default volumes.
TEST_F(AdManagerTest, AMutedGameStaysMuted) {
    audio_->Mute();
    Start();
    Frames(30);
    EXPECT_EQ(rewarded_, 1);
    EXPECT_TRUE(audio_->IsMuted());
    EXPECT_EQ(data_->Get("mute"), Value(true));
}

// Drops the fixture's widget pointers one frame into the video. The 61 frames cover the failure,
// the text's display time and the fade, and the end callback must still run.
TEST_F(AdManagerTest, GoneWidgetsAreSkipped) {
    service_->ScriptNext(platform::RewardedVideo::Outcome::Failed, 1500);
    Start();
    Frame();
    spinner_.reset();
    label_.reset();
    Frames(60);
    EXPECT_EQ(ended_, 1);
    EXPECT_EQ(tasks_.Size(), 0u);
}

// Five calls leave four records: ShowAdBanner adds none, and the first entry comes from
// HideAdBanner.
TEST_F(AdManagerTest, ServicePassThroughs) {
    ads_->ShowAdBanner();
    ads_->HideAdBanner();
    ads_->ShowNativeAdLoading();
    ads_->HideNativeAdLoading();
    ads_->HideNativeAdLoadingIndicator();
    EXPECT_EQ(service_->Calls(), (std::vector<std::string>{"HideAdBanner", "ShowNativeAdLoading(false)",
                                                           "HideNativeAdLoading(false)",
                                                           "HideNativeAdLoadingIndicator"}));
    EXPECT_TRUE(ads_->IsLoadedVideoAd());
}

}  // namespace
}  // namespace Vesk
