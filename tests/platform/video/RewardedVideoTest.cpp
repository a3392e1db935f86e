#include <gtest/gtest.h>

#include <cmath>

#include "platform/video/RewardedVideo.h"
#include "support/TestSupport.h"

namespace Vesk::platform {
namespace {

// Runs whole steps until `ms` is reached, so a value that is no multiple of `step` overshoots: 950
// with steps of 100 gives ten updates, 1000 ms in all.
void Advance(RewardedVideo& v, double ms, double step = 100) {
    for (double t = 0; t < ms; t += step) v.Update(step);
}

TEST(RewardedVideo, LoadsThenCountsDownAndCloses) {
    testing::LogCapture log;
    RewardedVideo video(RewardedVideo::Def{1000, 3000});
    EXPECT_FALSE(video.IsLoadedVideoAd());
    Advance(video, 900);
    EXPECT_FALSE(video.IsLoadedVideoAd());
    Advance(video, 100);
    EXPECT_TRUE(video.IsLoadedVideoAd());

    video.ShowVideoAd();
    EXPECT_TRUE(video.IsShowing());
    EXPECT_FALSE(video.IsLoadedVideoAd()) << "the ready video is used up";
    EXPECT_DOUBLE_EQ(video.RemainingMs(), 3000);
    // 2900 of the 3000 ms pass in 29 updates, leaving 100, so the close must come with the very
    // next step.
    Advance(video, 2900);
    EXPECT_FALSE(video.IsClosedVideoAd());
    EXPECT_NEAR(video.RemainingMs(), 100, 1e-9);
    Advance(video, 100);
    EXPECT_TRUE(video.IsClosedVideoAd());
    EXPECT_TRUE(video.WasRewardedVideoAd());
    EXPECT_FALSE(video.WasFailedVideoAd());
    // Contains compares whole lines, so this is the complete countdown line.
    EXPECT_TRUE(log.Contains("RewardedVideo: 2"));
    EXPECT_TRUE(log.Contains("RewardedVideo: closed (watched)"));
    // The next one loads again.
    Advance(video, 1000);
    EXPECT_TRUE(video.IsLoadedVideoAd());
}

TEST(RewardedVideo, FailsWhenNoneIsReady) {
    testing::LogCapture log;
    RewardedVideo video(RewardedVideo::Def{1000, 3000});
    video.ShowVideoAd();
    EXPECT_TRUE(video.WasFailedVideoAd());
    EXPECT_FALSE(video.IsClosedVideoAd());
    EXPECT_FALSE(video.IsShowing());
    EXPECT_FALSE(video.WasRewardedVideoAd());
}

TEST(RewardedVideo, DismissedClosesWithoutReward) {
    testing::LogCapture log;
    // With a load time of 0 the video can be shown before any Update.
    RewardedVideo video(RewardedVideo::Def{0, 3000});
    video.ShowVideoAd();
    Advance(video, 500);
    video.Dismiss();
    EXPECT_TRUE(video.IsClosedVideoAd());
    EXPECT_FALSE(video.WasRewardedVideoAd());
    EXPECT_FALSE(video.WasFailedVideoAd());
}

TEST(RewardedVideo, ScriptedOutcomesInOrder) {
    testing::LogCapture log;
    RewardedVideo video(RewardedVideo::Def{0, 3000});
    video.ScriptNext(RewardedVideo::Outcome::Failed, 500);
    video.ScriptNext(RewardedVideo::Outcome::Dismissed, 200);
    video.ScriptNext(RewardedVideo::Outcome::Watched, 0);
    struct Want {
        bool closed, failed, rewarded;
    };
    // 600 ms is enough for each scripted outcome to finish, though the Def's video lasts 3000. The
    // flags must also reset between shows, as the failure of the first round may not linger in the
    // second.
    for (Want want : {Want{false, true, false}, Want{true, false, false}, Want{true, false, true}}) {
        video.ShowVideoAd();
        Advance(video, 600);
        EXPECT_EQ(video.IsClosedVideoAd(), want.closed);
        EXPECT_EQ(video.WasFailedVideoAd(), want.failed);
        EXPECT_EQ(video.WasRewardedVideoAd(), want.rewarded);
    }
    video.SetLoaded(false);
    video.ShowVideoAd();
    EXPECT_TRUE(video.WasFailedVideoAd()) << "nothing ready beats any script";
}

TEST(RewardedVideo, IgnoresBrokenFrameTimes) {
    RewardedVideo video(RewardedVideo::Def{1000, 3000});
    // Had -5000 or the NaN been added to the load time, the final 1 ms after 999 could not
    // complete the 1000.
    video.Update(-5000);
    video.Update(std::nan(""));
    video.Update(999);
    EXPECT_FALSE(video.IsLoadedVideoAd());
    testing::LogCapture log;
    video.Update(1);
    EXPECT_TRUE(video.IsLoadedVideoAd());
    video.HideAdBanner();
    video.ShowNativeAdLoading(false);
    EXPECT_EQ(video.Calls(), (std::vector<std::string>{"HideAdBanner", "ShowNativeAdLoading(false)"}));
}

}  // namespace
}  // namespace Vesk::platform
