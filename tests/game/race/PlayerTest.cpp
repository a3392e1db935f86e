/*
 * Drives a Player through simulated races on flat ground and checks jumping, running, boosting,
 * hits, slow ground, run recording and online sending. Each test builds a FlatRace, acts through
 * Touch or the player's methods, and lets time pass in frames of kFrameMs, which is why durations
 * are checked with a tolerance of some frames. Running speeds are negative, with -17 as the full
 * speed, while the forward velocity they produce is positive. The body's positions and velocities
 * are in units divided by kAspect; recorded and sent positions are multiplied by it again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/online/GameSharingService.h"
#include "game/race/RunnerTestSupport.h"
#include "game/runs/MemoryRunStore.h"
#include "support/TestSupport.h"

using Vesk::Participant;
using Vesk::Player;
using Vesk::PlayerParams;
using Vesk::Units;
using Vesk::testing::DisplayLog;
using Vesk::testing::FlatRace;
using Vesk::testing::kAspect;
using Vesk::testing::kFrameMs;

namespace {

constexpr double kGravity = 26 / kAspect;  // normalized units per second squared
// A jump sets this upward speed, so the rise lasts kJump / kGravity seconds and reaches kJump^2 /
// (2 * kGravity) without a second touch.
constexpr double kJump = Player::JUMP_SPEED / kAspect;
constexpr double kSlowJump = Player::SLOW_JUMP_SPEED / kAspect;

// One flight as measured frame by frame in Fly. When the runner has not landed within Fly's 600
// frames, airMs stays 0, which the time check then reports.
struct Flight {
    double apex = 0;   // highest point above the ground
    double airMs = 0;  // from the touch to the landing
    int jumping = 0;   // jumps counted at the apex
};

// Touches once on the ground, then (optionally) again `secondAfterMs` later, and follows the
// runner until it stands again.
Flight Fly(FlatRace& race, double secondAfterMs = -1, double thirdAfterMs = -1) {
    Flight f;
    race.Touch();
    double t = 0;
    // Guards the landing test: a ground flag still set just after the touch would otherwise end
    // the flight at once, so a landing counts only after the runner has been more than 0.05 above
    // the ground.
    bool left = false;
    for (int i = 0; i < 600; ++i) {
        // The touch falls in the one frame whose span from t to t + kFrameMs holds the wanted
        // time; 1e-9 absorbs rounding in the summed t. With frames of about 16.7 ms, a wanted time
        // of 90 ms is served before the frame that starts at 83.3 ms.
        if (secondAfterMs >= 0 && t < secondAfterMs + 1e-9 && t + kFrameMs > secondAfterMs + 1e-9)
            race.Touch();
        if (thirdAfterMs >= 0 && t < thirdAfterMs + 1e-9 && t + kFrameMs > thirdAfterMs + 1e-9) race.Touch();
        race.Frame();
        t += kFrameMs;
        const double h = race.Height();
        // The jump count is read at each new highest point, since landing resets it and it could
        // be lost by the end of the flight.
        if (h > f.apex) {
            f.apex = h;
            f.jumping = race.player->GetJumping();
        }
        if (h > 0.05) left = true;
        if (left && race.OnGroundFlag()) {
            f.airMs = t;
            return f;
        }
    }
    return f;
}

TEST(PlayerJump, HeightAndTimeInTheAirFollowTheJumpSpeed) {
    FlatRace race;
    race.Start();
    ASSERT_NEAR(race.Height(), 0, 0.01) << "the runner stands on the ground";
    Flight f = Fly(race);
    // Free flight: height v^2 / 2g, time 2v / g; the frame steps cost a little of the height.
    EXPECT_NEAR(f.apex, kJump * kJump / (2 * kGravity), 0.05 * kJump * kJump / (2 * kGravity));
    EXPECT_NEAR(f.airMs, 2 * kJump / kGravity * 1000, 3 * kFrameMs);
    EXPECT_EQ(f.jumping, 1);
    EXPECT_EQ(race.sounds.Count(Player::SOUND_JUMP1), 1);
    race.Frame();
    EXPECT_EQ(race.player->GetJumping(), 0) << "landing resets the jumps";
}

TEST(PlayerJump, SecondTouchCountsOnlyWhileRising) {
    // A plain flight lasts twice riseMs, so half of riseMs is on the way up, and 1.3 times it is
    // on the way down but still in the air.
    const double riseMs = kJump / kGravity * 1000;
    struct Case {
        const char* what;
        double secondMs;
        double thirdMs;
        int jumps;
        int jump2Sounds;
    };
    const Case cases[] = {
        {"rising", riseMs * 0.5, -1, 2, 1},
        {"falling", riseMs * 1.3, -1, 1, 0},
        {"third touch", riseMs * 0.3, riseMs * 0.6, 2, 1},
    };
    // An undisturbed jump gives the height to compare with. By free flight, a second jump at 0.3
    // of the rise starts at 1 - 0.7 * 0.7 = 0.51 of that height and adds a full one, about 1.51 in
    // all, well over the 1.2 asked for.
    Flight single;
    {
        FlatRace other;
        other.Start();
        single = Fly(other);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FlatRace race;
        race.Start();
        Flight f = Fly(race, c.secondMs, c.thirdMs);
        EXPECT_EQ(f.jumping, c.jumps);
        EXPECT_EQ(race.sounds.Count(Player::SOUND_JUMP2), c.jump2Sounds);
        if (c.jumps == 2)
            EXPECT_GT(f.apex, single.apex * 1.2) << "the second jump lifts it again";
        else
            EXPECT_NEAR(f.apex, single.apex, 0.01) << "a touch while falling changes nothing";
    }
}

TEST(PlayerJump, DoubleJumpShowsItsAnimationUnlessOnSlowGround) {
    for (bool slow : {false, true}) {
        SCOPED_TRACE(slow ? "slow ground" : "ordinary ground");
        FlatRace race;
        race.Start();
        if (slow) race.player->SlowPlayer(-6, nullptr, race.tasks);
        race.Touch();
        race.Frames(5);
        const double before = race.VelocityY();
        race.Touch();
        // The second touch replaces the upward speed instead of adding to it; a sum with the speed
        // noted in before would miss the expected value by far more than 1e-3.
        EXPECT_NEAR(race.VelocityY(), slow ? kSlowJump : kJump, 1e-3) << "rising at " << before;
        EXPECT_EQ(race.player->GetAnimationState(), slow ? Participant::JUMP : Participant::DOUBLEJUMP);
        EXPECT_EQ(race.player->GetCurrentAnimation(0), slow ? "jump" : "doubleJump");
        EXPECT_EQ(race.sounds.Count(Player::SOUND_JUMP2), 1);
    }
}

TEST(PlayerJump, GraceTimeAfterLeavingTheGroundWithoutJumping) {
    struct Case {
        int framesAfter;
        bool jumps;
    };
    // 370 ms of grace: 20 frames of 16.7 ms are inside, 24 are past it.
    for (const Case c : {Case{2, true}, Case{20, true}, Case{24, false}}) {
        SCOPED_TRACE(c.framesAfter);
        FlatRace race;
        race.Start();
        // Carried off the ground without a touch (an edge): the body drops from a height.
        race.player->SetProperty("y", race.player->GetY() + 5);
        race.Frame();  // the contact ends in this step: the grace starts
        race.Frames(c.framesAfter);
        ASSERT_LT(race.VelocityY(), 0) << "falling";
        race.Touch();
        // A jump within the grace counts as the first one, so the count is 1 and the fall turns
        // into a rise; past the grace the touch leaves the count at 0 and the fall goes on.
        EXPECT_EQ(race.player->GetJumping(), c.jumps ? 1 : 0);
        EXPECT_EQ(race.VelocityY() > 0, c.jumps);
    }
}

TEST(PlayerJump, NoJumpBeforeTheStart) {
    FlatRace race;
    race.Frames(10, "preRace");
    race.Touch();
    race.Frames(10, "preRace");
    EXPECT_NEAR(race.Height(), 0, 0.01);
    EXPECT_EQ(race.player->GetJumping(), 0);
    EXPECT_TRUE(race.sounds.played.empty());
}

TEST(PlayerRunning, RunsUpToItsSpeedAndMovesForward) {
    FlatRace race;
    race.Frames(10, "preRace");
    EXPECT_FALSE(race.player->IsControlEnabled());
    race.player->StartRunning(race.tasks);
    EXPECT_TRUE(race.player->IsControlEnabled());
    // 20 per second: -17 is passed after 0.85 s, then it is set exactly.
    race.Frames(45);
    // 45 frames are about 0.75 s, so the speed is near -20 * 0.75 = -15, inside both bounds; ten
    // frames more make about 0.92 s, past the 0.85 s needed.
    EXPECT_LT(race.player->GetRunningSpeed(), -14);
    EXPECT_GT(race.player->GetRunningSpeed(), -17);
    race.Frames(10);
    EXPECT_EQ(race.player->GetRunningSpeed(), -17);
    race.Frames(60);
    // Rolling without slipping: the angular speed times the radius.
    const double r = 0.0234375 / kAspect;
    EXPECT_NEAR(race.VelocityX(), 17 * r, 0.05 * 17 * r);
}

// Runs the boost to its end, noting the running speed of every frame.
std::vector<double> BoostCurve(FlatRace& race, DisplayLog& display, double jumpAtMs = -1) {
    std::vector<double> speeds;
    race.player->BoostCharacter(race.tasks, &display, 4);
    double t = 0;
    // The boost is over when its task leaves the table; the 20000 ms limit only keeps a boost that
    // does not end from hanging the test.
    while (race.tasks.Has(race.player->TaskName("-boost")) && t < 20000) {
        if (jumpAtMs >= 0 && t <= jumpAtMs && t + kFrameMs > jumpAtMs) race.Touch();
        race.Frame();
        t += kFrameMs;
        speeds.push_back(race.player->GetRunningSpeed());
    }
    return speeds;
}

TEST(PlayerBoost, SpendsIngredientsAndFollowsItsSpeedCurve) {
    FlatRace race;
    race.Start();
    race.player->SetScore(6);
    DisplayLog display;
    std::vector<double> speeds = BoostCurve(race, display);
    EXPECT_EQ(race.player->GetScore(), 2);
    EXPECT_EQ(race.sounds.Count(Player::SOUND_EAT), 1);
    EXPECT_EQ(race.sounds.Count(Player::SOUND_BOOST), 1);
    auto at = [&](double ms) { return speeds.at(static_cast<std::size_t>(ms / kFrameMs)); };
    EXPECT_EQ(at(600), -17) << "no extra speed while eating";
    // Eating takes 700 ms, so 1100 ms is 400 ms into the speed-up: -17 - 10 * 0.4 = -21. The limit
    // of -24 is reached after 700 ms of speeding up, at 1400 ms, and held until 7000 ms.
    EXPECT_NEAR(at(1100), -17 - 10 * 0.4, 0.3) << "speeding up by 10 per second";
    EXPECT_NEAR(at(2000), -24, 0.2) << "held";
    EXPECT_NEAR(at(6900), -24, 0.2) << "still held";
    EXPECT_NEAR(at(7300), -24 + 10 * (7300 - 7000) / 1000.0, 0.6) << "slowing down";
    EXPECT_EQ(speeds.back(), -17);
    const double totalMs = speeds.size() * kFrameMs;
    EXPECT_NEAR(totalMs, 700 + 700 + 5600 + 700, 6 * kFrameMs);
    const std::vector<std::string> expected = {"hide", "basket 2", "indicator on", "indicator off", "show"};
    EXPECT_EQ(display.calls, expected);
}

TEST(PlayerBoost, AJumpDuringTheSpeedUpMakesItLonger) {
    FlatRace plain;
    plain.Start();
    DisplayLog d1;
    const std::size_t plainFrames = BoostCurve(plain, d1).size();
    FlatRace jumping;
    jumping.Start();
    DisplayLog d2;
    std::vector<double> speeds = BoostCurve(jumping, d2, 900);
    // The flight of about 0.88 s does not count towards the speed-up.
    const double longer = (speeds.size() - plainFrames) * kFrameMs;
    EXPECT_NEAR(longer, 2 * kJump / kGravity * 1000, 4 * kFrameMs);
    EXPECT_NEAR(*std::min_element(speeds.begin(), speeds.end()), -24, 0.2);
}

TEST(PlayerBoost, RefusedWithoutIngredientsWhileRunningOrBeforeTheStart) {
    struct Case {
        const char* what;
        long long score;
        bool started;
        bool twice;
    };
    // The boost costs 4, so 3 is one short. In the third row the first boost takes 8 down to 4,
    // still enough to pay for another, so it is the running task that refuses the second.
    const Case cases[] = {
        {"fewer than the cost", 3, true, false},
        {"before the start", 8, false, false},
        {"while a boost runs", 8, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FlatRace race;
        if (c.started) race.Start();
        race.player->SetScore(c.score);
        DisplayLog display;
        if (c.twice) {
            race.player->BoostCharacter(race.tasks, &display, 4);
            race.Frame();
            display.calls.clear();
        }
        const long long before = race.player->GetScore();
        race.player->BoostCharacter(race.tasks, &display, 4);
        race.Frames(3);
        EXPECT_EQ(race.player->GetScore(), before);
        EXPECT_TRUE(display.calls.empty());
        EXPECT_EQ(race.tasks.Has(race.player->TaskName("-boost")), c.twice);
    }
}

TEST(PlayerHit, LosesUpToFiveIngredientsOnce) {
    struct Case {
        long long score;
        long long lost;
        long long left;
    };
    // The loss is the smaller of the score and 5: 3 loses 3 and leaves 0, 9 loses 5 and leaves 4,
    // and 0 loses nothing.
    for (const Case c : {Case{3, 3, 0}, Case{9, 5, 4}, Case{5, 5, 0}, Case{0, 0, 0}}) {
        SCOPED_TRACE(c.score);
        FlatRace race;
        race.Start();
        race.player->SetScore(c.score);
        auto [lost, left] = race.player->TakeAHit(race.tasks, nullptr);
        EXPECT_EQ(lost, c.lost);
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(race.player->GetScore(), c.left);
        // No frame runs between the two hits, so the stun must hold from the moment TakeAHit
        // returns and not from the first step of its task.
        auto again = race.player->TakeAHit(race.tasks, nullptr);
        EXPECT_EQ(again, std::make_pair(0LL, c.left)) << "during the stun";
    }
}

TEST(PlayerHit, KnockBackStunAndImmunity) {
    FlatRace race;
    race.Start();
    race.player->SetScore(10);
    DisplayLog display;
    race.player->BoostCharacter(race.tasks, &display, 4);
    race.Frames(5);
    // The boost has to be paid for and running before the hit, otherwise the later check that its
    // task is gone would prove nothing.
    ASSERT_EQ(race.player->GetScore(), 6);
    // The vertical knock is added to the speed the body already has, so that speed is noted first;
    // the horizontal one replaces the running velocity.
    const double vyBefore = race.VelocityY();
    race.player->TakeAHit(race.tasks, &display);
    race.tasks.ResumeAll();  // the hurt task's first step
    // Knocked back and up, by speeds that are not divided by the aspect coefficient.
    EXPECT_NEAR(race.VelocityX(), -Player::KNOCK_BACK_SPEED, 1e-3);
    EXPECT_NEAR(race.VelocityY(), vyBefore + Player::KNOCK_BACK_SPEED, 1e-3);
    EXPECT_FALSE(race.tasks.Has(race.player->TaskName("-boost"))) << "a hit ends the boost";
    EXPECT_EQ(display.calls.back(), "show");
    EXPECT_FALSE(race.player->IsControlEnabled());
    EXPECT_EQ(race.player->GetRunningSpeed(), 0);
    EXPECT_EQ(race.sounds.Count(Player::SOUND_HIT), 1);
    race.player->Update("race", race.tasks);
    EXPECT_EQ(race.player->GetAnimationState(), Participant::FALLDOWN);
    EXPECT_EQ(race.player->GetCurrentAnimation(0), "fallDown");
    EXPECT_FALSE(race.player->IsLooping(0));
    const double x0 = race.player->GetX();
    // The division is cut to whole frames, about 84, so this stays short of the 1500 ms stun; the
    // 200 ms below then carry it past.
    race.Frames(static_cast<int>(1400 / kFrameMs));
    EXPECT_LT(race.player->GetX(), x0) << "thrown backwards";
    race.Touch();
    EXPECT_EQ(race.player->GetJumping(), 0) << "no jumps while stunned";
    EXPECT_FALSE(race.player->IsControlEnabled());
    race.Frames(static_cast<int>(200 / kFrameMs));
    EXPECT_TRUE(race.player->IsControlEnabled()) << "running again after 1500 ms";
    EXPECT_EQ(race.player->GetAnimationState(), Participant::RUN);
    // The first hit took 5 of the 6 left after the boost. During immunity nothing more is lost and
    // the pair reports the remaining 1, which the hit after the immunity then takes.
    EXPECT_EQ(race.player->TakeAHit(race.tasks, nullptr), std::make_pair(0LL, 1LL)) << "immune";
    race.Frames(static_cast<int>(1000 / kFrameMs) + 2);
    EXPECT_EQ(race.player->TakeAHit(race.tasks, nullptr), std::make_pair(1LL, 0LL)) << "immunity over";
}

TEST(PlayerHit, TeleportsToTheTargetAfterTheStun) {
    FlatRace race;
    race.Start();
    const double x = race.player->GetX(), y = race.player->GetY();
    race.player->TakeAHit(race.tasks, nullptr, std::make_pair(x + 6, y + 4));
    // The move starts only after the stun of 1500 ms, which has passed here with about four frames
    // to spare, and the runner is caught while shrunk; 600 ms and eight frames later the move must
    // be complete.
    race.Frames(static_cast<int>(1500 / kFrameMs) + 4);
    EXPECT_LT(race.player->GetScale(), 0.5) << "shrunk for the move";
    race.Frames(static_cast<int>(600 / kFrameMs) + 8);
    EXPECT_NEAR(race.player->GetX(), x + 6, 0.05);
    EXPECT_NEAR(race.player->GetScale(), 1, 1e-9);
    EXPECT_FALSE(race.tasks.Has(race.player->TaskName("-playerHurt")));
    EXPECT_TRUE(race.player->IsControlEnabled());
}

TEST(PlayerSlowGround, SlowedWhileInControlAndRunUpAfterAStun) {
    FlatRace race;
    race.Start();
    race.player->SlowPlayer(-6, nullptr, race.tasks);
    EXPECT_EQ(race.player->GetRunningSpeed(), -6);
    // ResetSpeed gives the full speed back at once and clears the slow ground flag, with no run-up
    // and no frame in between.
    race.player->ResetSpeed();
    EXPECT_EQ(race.player->GetRunningSpeed(), -17);
    EXPECT_FALSE(race.player->IsOnSlowGround());
    race.player->TakeAHit(race.tasks, nullptr);
    race.Frames(2);
    // Entering the zone while stunned sets the flag but leaves the speed at 0, so a set flag does
    // not imply the slow speed.
    race.player->SlowPlayer(-6, nullptr, race.tasks);
    EXPECT_EQ(race.player->GetRunningSpeed(), 0) << "no control during the stun";
    EXPECT_TRUE(race.player->IsOnSlowGround());
    race.Frames(static_cast<int>(3000 / kFrameMs));
    EXPECT_EQ(race.player->GetRunningSpeed(), -17) << "the run-up after the stun ignores the zone";
}

TEST(PlayerRecording, OneFramePerRaceUpdateOnTheRaceClock) {
    FlatRace race;
    race.clock = 5000;  // the race clock is the race interface's, not the frame count
    race.Frames(20, "preRace");
    EXPECT_TRUE(race.player->GetSavedRun()->GetFrames()->empty()) << "nothing in the pre-race";
    race.player->StartRunning(race.tasks);
    std::vector<double> clocks, xs, ys;
    for (int i = 0; i < 90; ++i) {
        if (i == 40) race.Touch();
        // The clock is read before the frame, because a recorded frame carries the time at which
        // its update began, whereas its position matches the one read after the frame.
        clocks.push_back(race.clock);
        race.Frame();
        xs.push_back(race.player->GetX());
        ys.push_back(race.player->GetY());
    }
    // Kept as a reference, so the last check sees any frame added after the finish.
    const auto& frames = *race.player->GetSavedRun()->GetFrames();
    ASSERT_EQ(frames.size(), 90u);
    bool sawJump = false;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frames[i].t, clocks[i]);
        EXPECT_NEAR(frames[i].x, xs[i] * kAspect, 1e-12) << "positions times the aspect coefficient";
        EXPECT_NEAR(frames[i].y, ys[i] * kAspect, 1e-12);
        sawJump |= frames[i].a == Participant::JUMP;
    }
    EXPECT_EQ(frames.front().a, Participant::RUN);
    EXPECT_TRUE(sawJump);
    race.player->SetFinished();
    race.Frames(10, "postRace");
    EXPECT_EQ(frames.size(), 90u) << "nothing in the post-race";
}

TEST(PlayerRecording, SlidesAreNotRecorded) {
    FlatRace race;
    race.Start();
    race.player->SetTransitionTo(race.tasks, race.player->GetX() + 0.5, 1000);
    // Ten frames are about 167 ms of the 1000 ms slide, so it is still under way when the
    // animation is checked.
    race.Frames(10);
    const auto& frames = *race.player->GetSavedRun()->GetFrames();
    for (const auto& f : frames) EXPECT_NE(f.aF, 0.5);
    EXPECT_EQ(race.player->GetCurrentAnimation(0), "run");
    EXPECT_LT(race.player->GetAnimationFactor(), 1) << "the slide's own time scale is shown";
}

TEST(PlayerRecording, FinalisedOnceAndSavedUnlessTold) {
    for (bool toFile : {true, false}) {
        SCOPED_TRACE(toFile);
        auto store = std::make_shared<Vesk::testing::MemoryRunStore>();
        PlayerParams p;
        p.runStore = store;
        p.trackKey = [] { return std::string("Beach_Track1"); };
        FlatRace race(p);
        race.Start();
        race.player->SetSaveRunToFile(toFile);
        race.player->AddScore(3);
        race.player->SetTime(race.clock);
        race.player->SetFinished();
        race.player->SetVictoryAnimation();
        // The first post-race frame finalises the run with the score and time of that moment: the
        // 7 is the added 3 on top of 4 held at the start.
        race.Frame("postRace");
        auto run = race.player->GetSavedRun();
        EXPECT_EQ(run->GetScore(), 7);
        EXPECT_EQ(run->GetTime(), race.player->GetTime());
        EXPECT_EQ(race.tasks.Has(Vesk::SavedRun::GetSavingCoroutineName()), toFile);
        race.Frames(200, "postRace");
        EXPECT_EQ(store->files.size(), toFile ? 1u : 0u);
        // Changing the score afterwards would show up in the run if it were finalised a second
        // time.
        race.player->SetScore(0);
        race.Frames(2, "postRace");
        EXPECT_EQ(run->GetScore(), 7) << "finalised once";
        EXPECT_EQ(store->files.size(), toFile ? 1u : 0u);
        EXPECT_EQ(race.player->GetAnimationState(), Participant::VICTORY);
        EXPECT_EQ(race.player->GetTimeScale(), 5);
        EXPECT_FALSE(race.player->GetIndicator()->IsVisible());
        EXPECT_FALSE(race.player->IsControlEnabled());
    }
}

TEST(PlayerOnline, SendsItsDataAtTheCadenceOfEachPhase) {
    auto own = std::make_shared<Vesk::RealTimeParticipant>("me");
    // The service reads the time through this variable, so the test decides how much network time
    // lies between two frames.
    double network = 100000;
    Vesk::GameSharingServiceDef def;
    def.networkTimeMs = [&network] { return network; };
    auto service = std::make_shared<Vesk::GameSharingService>(def);
    PlayerParams p;
    p.gssParticipant = own;
    p.gssService = service;
    FlatRace race(p);
    ASSERT_EQ(race.player->GetType(), Participant::TYPE_GSS);
    ASSERT_EQ(own->GetPreRaceData(), "fennok");
    ASSERT_EQ(own->GetSentInRaceData().size(), 1u) << "the opening frame";
    EXPECT_EQ(own->GetSentInRaceData()[0].t, -1);

    struct Step {
        const char* what;
        double setTime;  // -2: leave as it is
        double networkStep;
        int sends;  // added by this step
    };
    // A new time is sent in the next frame, an unchanged one only when enough time has passed
    // since the last send: after 100 ms nothing goes out, after 100 + 500 = 600 ms it is repeated.
    const Step steps[] = {
        {"no time yet", -2, 100, 0},
        {"time 0 from the synchronisation", 0, 100, 1},
        {"same time, 100 ms later", -2, 100, 0},
        {"same time, 600 ms after the send", -2, 500, 1},
        {"a new time", 123456, 10, 1},
        {"same again", -2, 10, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.setTime > -2) race.player->SetTime(s.setTime);
        network += s.networkStep;
        const int before = service->GetUpdateCount();
        race.Frame("preRace");
        EXPECT_EQ(service->GetUpdateCount() - before, s.sends);
    }
    EXPECT_EQ(own->GetSentInRaceData().back().t, 123456) << "the synchronisation value goes out";

    race.player->SetTime(0);
    race.player->StartRunning(race.tasks);
    for (int i = 0; i < 5; ++i) {
        const double clock = race.clock;
        const int before = service->GetUpdateCount();
        race.Frame("race");
        ASSERT_EQ(service->GetUpdateCount() - before, 1) << "every race frame";
        const auto& sent = own->GetSentInRaceData().back();
        EXPECT_EQ(sent.t, clock);
        EXPECT_NEAR(sent.x, race.player->GetSavedRun()->GetFrames()->back().x, 1e-12)
            << "times a, like the run";
    }
    // Switching the updates off stops the sends even in the race phase; they are switched on again
    // below so that the later silence comes from the finish.
    race.player->SetUpdateInRaceData(false);
    int before = service->GetUpdateCount();
    race.Frames(3, "race");
    EXPECT_EQ(service->GetUpdateCount(), before);
    race.player->SetUpdateInRaceData(true);
    race.player->SetFinished();
    race.player->SetTime(4321);
    race.player->SetGpgsFinished();
    before = service->GetUpdateCount();
    race.Frames(3, "race");
    EXPECT_EQ(service->GetUpdateCount(), before) << "nothing once finished";
    EXPECT_TRUE(own->IsFinished());
    EXPECT_EQ(own->GetTime(), 4321);
    EXPECT_EQ(own->GetIngredients(), race.player->GetScore());
}

TEST(PlayerJump, TakeOffPointOnTheRaceClock) {
    FlatRace race;
    EXPECT_FALSE(race.player->GetPointBeforeOnAir()) << "none before the race";
    race.Frame("preRace");
    auto pre = race.player->GetPointBeforeOnAir();
    ASSERT_TRUE(pre);
    EXPECT_EQ(pre->time, 0) << "the pre-race keeps the start place";
    EXPECT_EQ(pre->x, race.player->GetX());
    race.Start();
    race.clock = 12345;
    const double x = race.player->GetX();
    race.Touch();
    race.Frames(3);  // the step after the touch ends the ground contact
    auto point = race.player->GetPointBeforeOnAir();
    ASSERT_TRUE(point);
    // The time lies strictly after the touch and less than three frames later, since the point
    // belongs to the end of the ground contact and not to the touch itself.
    EXPECT_GT(point->time, 12345);
    EXPECT_LT(point->time, 12345 + 3 * kFrameMs);
    EXPECT_NEAR(point->x, x, 0.05);
}

TEST(PlayerMarker, GreenWhateverTheColourAndFoundByTheTracks) {
    PlayerParams p;
    // The red passed in must have no effect on the marker, while the coordinates do count and are
    // divided by kAspect.
    p.color = "red";
    p.indicatorCoordinates = {0.03, 0.09};
    FlatRace race(p);
    EXPECT_EQ(race.player->GetId(), "Player");
    EXPECT_EQ(race.player->GetIndicatorColor(), "green");
    auto marker = race.player->GetChildByName("indicator");
    ASSERT_TRUE(marker);
    EXPECT_NEAR(marker->GetX(), 0.03 / kAspect, 1e-12);
    EXPECT_NEAR(marker->GetY(), 0.09 / kAspect, 1e-12);
    EXPECT_EQ(race.player->GetParticipantType(), "Player");
}

}  // namespace
