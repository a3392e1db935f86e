/*
 * Checks the rain, thunder and dark cloud that some track scripts add: where the skeletons stand,
 * when the sounds come, how the rain leans and how the storm ends on Track6. Time passes only
 * through Frames, 25 ms a frame, so moments are counted in frames and checked against the audio
 * engine's recorded calls. The storm's counters outlive a single track, so tests that need a fresh
 * start unload the script module before they build.
 */
#include <gtest/gtest.h>

#include <random>

#include "ScriptTestSupport.h"
#include "game/ui/SkeletonAnimation.h"

namespace Vesk::testing {
namespace {

constexpr const char* kThunder = "data/game/sounds/thunder.mp3";
constexpr const char* kRain = "data/game/sounds/rain.mp3";

class StormTest : public ScriptTest {
protected:
    // Frames (of 25 ms) in which a one-shot of `file` was played, counted from 1.
    std::vector<int> PlayFrames(Track& track, int frames, const std::string& file) {
        // Frame numbers are relative to this call, not to the track's start. The looping rain is
        // left out, because PlayedCount looks only at effects played without the loop flag.
        std::vector<int> at;
        for (int i = 1; i <= frames; ++i) {
            const int before = PlayedCount(file);
            Frames(track, 1);
            if (PlayedCount(file) > before) at.push_back(i);
        }
        return at;
    }
    std::shared_ptr<SkeletonAnimation> Child(const Track& track, const std::string& layer,
                                             const std::string& id) {
        // Gives null when the layer has no such child or the child is no skeleton, but the layer
        // itself must exist.
        return std::dynamic_pointer_cast<SkeletonAnimation>(track.GetLayer(layer)->GetChildByName(id));
    }
};

TEST_F(StormTest, RainAndCloudStandWhereTheyBelong) {
    struct Case {
        const char* area;
        const char* track;
        double cloudScale;  // 0: no cloud
        bool loopedRain;
    };
    const Case cases[] = {{"ZappelsIsland", "Track4", 21, true},
                          {"ZappelsIsland", "Track5", 21, false},
                          {"ZappelsIsland", "Track6", 20, false},
                          {"ZappelsIslandHat", "Hat3", 0, true}};
    for (double top : {0.5625, 0.75}) {
        // The units must be set before Build, as the positions checked below depend on the aspect
        // coefficient. At a coefficient of 0.75 the rain stands at 11.5 / 0.75, about 15.33.
        Units::Set(1920, top, 1);
        const double a = Units::GetAspectCoefficient();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.track) + " a " + std::to_string(a));
            // The looped rain starts while the track is built, so calls of the previous case have
            // to go before that.
            engine_->ClearCalls();
            auto track = Build(c.area, c.track);
            auto rain = Child(*track, "RainFront", "rain");
            ASSERT_TRUE(rain);
            EXPECT_NEAR(rain->GetX(), 11.5 / a, 1e-9);
            EXPECT_EQ(rain->GetY(), 0);
            EXPECT_EQ(rain->GetAnchor().x, 0);
            EXPECT_EQ(rain->GetScale(), 5.5);
            EXPECT_EQ(rain->GetTimeScale(), 1.5);
            EXPECT_EQ(rain->GetCurrentAnimation(0), "animationLoop1");
            EXPECT_EQ(rain->GetJsonFile(), "data/game/res/trackside-characters/rain.json");
            EXPECT_EQ(rain->GetAtlasFile(), "effects.atlas");
            auto cloud = Child(*track, "DarkCloud", "cloud");
            // DarkCloud is there on Hat3 too, since the full layer list is built; only the cloud
            // in it is missing.
            ASSERT_EQ(static_cast<bool>(cloud), c.cloudScale > 0);
            if (cloud) {
                EXPECT_NEAR(cloud->GetX(), 90 / a, 1e-9);
                EXPECT_NEAR(cloud->GetY(), 110 / a, 1e-9);
                EXPECT_EQ(cloud->GetScale(), c.cloudScale);
                EXPECT_EQ(cloud->GetCurrentAnimation(0), "thunder2");
                EXPECT_EQ(cloud->GetJsonFile(),
                          "data/game/res/trackside-characters/thunderstorm-clouds.json");
            }
            EXPECT_EQ(Played(true),
                      c.loopedRain ? std::vector<std::string>{kRain} : std::vector<std::string>{});
        }
    }
}

TEST_F(StormTest, TheBigFlowerGrowsOnItsNode) {
    Units::Set(1920, 0.75, 1);
    auto track = Build("ZappelsIsland", "Track6");
    // Two nodes share the name: the outer one comes from the gameplay map, the inner one is the
    // skeleton hung on it.
    auto plant = std::dynamic_pointer_cast<SkeletonAnimation>(
        track->GetLayer("Gameplay")->GetChildByName("plant")->GetChildByName("plant"));
    ASSERT_TRUE(plant);
    EXPECT_NEAR(plant->GetX(), 2.8 / 0.75, 1e-9);
    EXPECT_NEAR(plant->GetY(), 0.9 / 0.75, 1e-9);
    EXPECT_EQ(plant->GetScale(), 1.2);
    EXPECT_EQ(plant->GetLocalZ(), 100);
    EXPECT_EQ(plant->GetAtlasFile(), "trackside-characters.atlas");
    EXPECT_EQ(plant->GetCurrentAnimation(0), "animationLoop");
}

TEST_F(StormTest, ThunderFollowsTheRacesSeededGenerator) {
    const std::string module = "tracks.ZappelsIsland.Track5.script";
    auto schedule = [&](unsigned seed) {
        // Without the unload, the second run would go on with the first run's thunder counters,
        // and equal seeds could give different storms.
        TrackScripts::Unload(module);
        std::mt19937 race(seed);
        TrackScripts::SetRaceRandom(&race);
        engine_->ClearCalls();
        auto track = Build("ZappelsIsland", "Track5");
        auto claps = PlayFrames(*track, 4000, kThunder);  // 100 s
        // The generator lives only in this call, so the pointer to it must be withdrawn before the
        // return.
        TrackScripts::SetRaceRandom(nullptr);
        return claps;
    };
    const auto first = schedule(7);
    EXPECT_EQ(schedule(7), first) << "a seeded race hears the same storm";
    EXPECT_NE(schedule(8), first);
    // With at most 15 s between claps, 100 s hold at least 6 of them (6 x 15 = 90).
    ASSERT_GE(first.size(), 6u);
    // Every interval lies between 8 and 15 seconds (give or take the frame a clap falls in).
    int previous = 0;
    // previous starts at 0, so the wait for the first clap is held to the same bounds.
    for (int frame : first) {
        EXPECT_GE((frame - previous) * 25, 8000 - 25);
        EXPECT_LE((frame - previous) * 25, 15000 + 25);
        previous = frame;
    }
}

TEST_F(StormTest, AClapComesInTheFirstFrameAboveTheIntervalAndTheExcessCarries) {
    TrackScripts::Unload("tracks.ZappelsIsland.Track4.script");
    std::mt19937 race(3);
    TrackScripts::SetRaceRandom(&race);
    auto track = Build("ZappelsIsland", "Track4");
    Storm* storm = Script(*track).GetStorm();
    ASSERT_TRUE(storm);
    // There is no interval until the first update draws one.
    EXPECT_FALSE(storm->GetThunderInterval());
    Frames(*track, 1);
    const double interval = *storm->GetThunderInterval();
    EXPECT_GE(interval, 8000);
    EXPECT_LE(interval, 15000);
    EXPECT_EQ(interval, std::floor(interval));
    // For an interval of 8000 this gives 320 + 1 = 321: frame 320 only reaches 8000, frame 321
    // stands at 8025 and claps, and 25 ms carry over.
    const int clapFrame = static_cast<int>(std::floor(interval / 25)) + 1;  // 25 n > interval
    // One frame has already run, so this stops just before the clap frame.
    Frames(*track, clapFrame - 2);
    EXPECT_EQ(PlayedCount(kThunder), 0);
    Frames(*track, 1);
    EXPECT_EQ(PlayedCount(kThunder), 1);
    EXPECT_DOUBLE_EQ(storm->GetThunderTime(), clapFrame * 25 - interval);
    EXPECT_NE(storm->GetThunderInterval(), std::nullopt);
}

TEST_F(StormTest, RainOneShotsComeJustAfterASecondThenEveryFiveAndCarryToTheNextRace) {
    const std::string module = "tracks.ZappelsIsland.Track4.script";
    TrackScripts::Unload(module);
    auto track = Build("ZappelsIsland", "Track4");
    // 41 x 25 = 1025 > 1000; then 5000 ms later.
    EXPECT_EQ(PlayFrames(*track, 300, kRain), (std::vector<int>{41, 241}));
    const double rain = Script(*track).GetStorm()->GetRainTime();
    // The next race on the track goes on with the same counters.
    auto next = Build("ZappelsIsland", "Track4");
    EXPECT_EQ(Script(*next).GetStorm()->GetRainTime(), rain);
    // After its one-shot at frame 241 the first race ran 59 more frames. The five seconds take 200
    // frames, so 200 - 59 = 141 remain for this race.
    EXPECT_EQ(PlayFrames(*next, 200, kRain), (std::vector<int>{141}));
}

TEST_F(StormTest, TheRainLeansWithTheRunnersSpeed) {
    Units::Set(1920, 0.75, 1);
    const double a = 0.75;
    struct Case {
        const char* area;
        const char* track;
        double factor;  // rotation per (vx / 717)
    };
    for (const Case& c : {Case{"ZappelsIsland", "Track4", 1 / a}, Case{"ZappelsIsland", "Track5", 1 / a},
                          Case{"ZappelsIsland", "Track6", a}, Case{"ZappelsIslandHat", "Hat3", 1 / a}}) {
        SCOPED_TRACE(c.track);
        auto track = Build(c.area, c.track);
        auto rain = Child(*track, "RainFront", "rain");
        Frames(*track, 1);
        EXPECT_EQ(rain->GetRotation(), 0) << "no runner, upright";
        auto runner = AddRunner(*track, 20, 1);
        Frames(*track, 1);
        EXPECT_EQ(rain->GetRotation(), 0) << "standing before the start";
        // 1434 / 717 = 2, so the rain turns by 2 / 0.75, about 2.67, on three of the tracks and by
        // 2 x 0.75 = 1.5 on Track6.
        runner->GetBody()->SetVelocity(1434, 0);
        Frames(*track, 1);
        // The world keeps speeds in single precision.
        EXPECT_NEAR(rain->GetRotation(), 1434 / 717.0 * c.factor, 1e-6);
    }
}

TEST_F(StormTest, TheLastStormEndsPastItsMark) {
    const double a = Units::GetAspectCoefficient();
    TrackScripts::Unload("tracks.ZappelsIsland.Track6.script");
    auto track = Build("ZappelsIsland", "Track6");
    auto rain = Child(*track, "RainFront", "rain");
    auto runner = AddRunner(*track, 144 / a, 1);
    // 50 frames are 1250 ms, enough for the first rain one-shot at frame 41 and too short for a
    // clap.
    Frames(*track, 50);
    EXPECT_TRUE(rain->IsVisible());
    EXPECT_NEAR(rain->GetX(), 11.5 / a, 1e-9) << "at the mark the storm goes on";
    EXPECT_EQ(PlayedCount(kRain), 1);

    runner->SetX(148 / a);
    Frames(*track, 1);
    // Past the mark the rain moves 4 to the left in each frame, and the storm ends once it has
    // gone below zero.
    EXPECT_NEAR(rain->GetX(), 11.5 / a - 4, 1e-6);
    const int thunderBefore = PlayedCount(kThunder), rainBefore = PlayedCount(kRain);
    Frames(*track, 2);  // 7.5 - 4 - 4 < 0
    EXPECT_FALSE(rain->IsVisible());
    EXPECT_FALSE(track->GetLayer("DarkCloud")->IsVisible());
    EXPECT_EQ(engine_->CountCalls("StopAllEffects"), 1);
    // 10 s would bring two rain one-shots if the counters were still running.
    Frames(*track, 400);
    EXPECT_EQ(engine_->CountCalls("StopAllEffects"), 1) << "stopped once";
    EXPECT_EQ(PlayedCount(kThunder), thunderBefore) << "no storm past the mark";
    EXPECT_EQ(PlayedCount(kRain), rainBefore);

    // Put back before the mark: the sounds come back, the rain and the cloud do not.
    runner->SetX(100 / a);
    // 17.5 s is longer than the longest thunder interval and the five seconds of the rain, so both
    // sounds must come again.
    Frames(*track, 700);
    EXPECT_GT(PlayedCount(kThunder), thunderBefore);
    EXPECT_GT(PlayedCount(kRain), rainBefore);
    EXPECT_FALSE(rain->IsVisible());
    EXPECT_FALSE(track->GetLayer("DarkCloud")->IsVisible());

    // The next race builds the storm anew.
    auto next = Build("ZappelsIsland", "Track6");
    EXPECT_TRUE(Child(*next, "RainFront", "rain")->IsVisible());
    EXPECT_TRUE(next->GetLayer("DarkCloud")->IsVisible());
}

TEST_F(StormTest, TheHatIslandRainHasNoThunder) {
    auto track = Build("ZappelsIslandHat", "Hat3");
    // 1200 frames are 30 s, twice the longest thunder interval, so a storm with thunder would have
    // clapped by now.
    EXPECT_EQ(PlayFrames(*track, 1200, kThunder).size(), 0u);
    // 30 s of one-shots: at 1.025 s and every 5 s after it.
    EXPECT_EQ(PlayedCount(kRain), 6);
    EXPECT_FALSE(Script(*track).GetStorm()->GetThunderInterval());
}

}  // namespace
}  // namespace Vesk::testing
