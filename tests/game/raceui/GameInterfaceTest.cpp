/*
 * Tests the race HUD piece by piece: its starting pose, countdown, clock and score texts, boost
 * button and gauge, progress dots, basket, sliding texts, skip button and error screen. The
 * fixture builds a GameInterface from the shipped layout with a simulated scene. Two things move
 * it: Frame runs the tweens and sequences waiting in tasks_, while hud_->Update, fed through
 * SetDelta, advances the race clock and what depends on it. Tests start an animation, run enough
 * frames for it to end, and compare the resting values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "RaceTestSupport.h"
#include "engine/core/Error.h"
#include "game/raceui/GameInterface.h"
#include "game/ui/SceneTestSupport.h"
#include "support/TestSupport.h"

namespace Vesk {
namespace {

using testing::FakeRunner;
using testing::RunFrame;

// Every test gets a HUD with four places, built in SetUp. Button presses that the HUD reports are
// collected in tags_.
class RaceHud : public ::testing::Test {
protected:
    void SetUp() override {
        // Picture sizes have to be known before Build, since positions are worked out from them:
        // the basket stands at 0.31 of the 600 pixels.
        env_.sizes["hud/progress-strip.png"] = {1200, 64};
        env_.sizes["ui/panel-small.png"] = {600, 420};
        env_.translations["7w3dze"] = "Go!";
        player_ = std::make_shared<FakeRunner>("Player", "fennoktroll", "Player", "green");
        Build(4);
    }
    // The frame time is global, so it is set back to zero to keep one test's last frame from
    // leaking into the next.
    void TearDown() override { SetDelta(0); }

    void Build(int places) {
        doc_ =
            Interface::LoadDescription(testing::SourcePath("data/game/res/gameInterface/game-interface.xml"));
        ASSERT_TRUE(doc_);
        GameInterfaceParams p;
        p.xml = doc_->document_element();
        p.playerPointer = player_;
        p.updateCoroutines = &tasks_;
        p.participantsNumber = places;
        // A real path here, because the error screen test loads its layout from it.
        p.errorInterfacePath = testing::SourcePath("data/game/res/gameInterface/error-interface.xml");
        p.touchEventForButtons = [this](int tag, Button&) { tags_.push_back(tag); };
        hud_ = GameInterface::Create(p);
    }
    std::shared_ptr<FakeRunner> Opponent(const std::string& name, const std::string& character,
                                         const std::string& colour) {
        return std::make_shared<FakeRunner>(name, character, "Enemy", colour);
    }
    // Runs the task table for one frame. Tests that call hud_->Update set the frame time with
    // SetDelta instead.
    void Frame(double ms) { RunFrame(tasks_, ms); }
    std::shared_ptr<Label> L(const std::string& id) { return hud_->GetLabelByName(id); }
    std::shared_ptr<Sprite> S(const std::string& id) { return hud_->GetSpriteByName(id); }
    std::shared_ptr<Button> B(const std::string& id) { return hud_->GetButtonByName(id); }

    // 1000 pixels make one unit, so the 1200-pixel strip is 1.2 units wide; 0.5625 is the height
    // that vertical positions are checked against.
    testing::SceneEnvironment env_{1000, 0.5625, 1};
    TaskTable tasks_;
    std::vector<int> tags_;
    std::shared_ptr<FakeRunner> player_;
    std::shared_ptr<pugi::xml_document> doc_;
    std::shared_ptr<GameInterface> hud_;
};

TEST_F(RaceHud, BuildsInItsPreRacePose) {
    EXPECT_EQ(hud_->GetTime(), 0);
    EXPECT_EQ(L("time")->GetString(), "0:00:00");
    EXPECT_EQ(L("score")->GetString(), "3");
    EXPECT_EQ(B("boost")->GetRotation(), GameInterface::kBoostHiddenRotation);
    EXPECT_EQ(B("boost")->GetScale(), GameInterface::kBoostHiddenScale);
    for (const char* id : {"waiting-for-players", "ready-text", "get-set-text"}) {
        EXPECT_FALSE(L(id)->IsVisible()) << id;
        // The texts wait one unit to the right of 0.5, the x at which they stop once shown; they
        // leave towards -0.5.
        EXPECT_DOUBLE_EQ(L(id)->GetX(), 1.5) << id;
        EXPECT_DOUBLE_EQ(L(id)->GetY(), 0.5625 * 2 / 3) << id;
    }
    EXPECT_FALSE(L("start-text")->IsVisible());
    EXPECT_FALSE(B("skip")->IsVisible());
    EXPECT_FALSE(B("dump-background")->IsVisible());
    // HUD pieces placed by the clock's size (600 by 420 design pixels).
    EXPECT_DOUBLE_EQ(S("basket")->GetPixelX(), 0.31 * 600);
    EXPECT_DOUBLE_EQ(S("boostIndicator")->GetPixelY(), 0.605 * 420);
    // An empty gauge has height 0 and the roll is stretched to 1.3. Filling brings both to 1.
    EXPECT_EQ(S("boostIndicator")->GetScaleY(), 0);
    EXPECT_EQ(S("roll")->GetScaleY(), 1.3);
    EXPECT_EQ(hud_->GetScoreInterfaces().size(), 4u);
    // Cards are stored from the last place to the first, so the front one belongs to place 4.
    EXPECT_EQ(hud_->GetScoreInterfaces().front().id, "player4score-interface");
    EXPECT_EQ(hud_->GetScoreInterfaces().back().id, "player1score-interface");
}

TEST_F(RaceHud, MissingRequiredParametersAreNamed) {
    // The two flags say which parameters are supplied; the message must name the one left out,
    // word for word.
    struct Case {
        bool player, tasks;
        std::string message;
    };
    for (const auto& c : std::vector<Case>{
             {false, true, "Game interface is missing required parameter `playerPointer`"},
             {true, false, "Game interface is missing required parameter `updateCoroutines`"}}) {
        GameInterfaceParams p;
        p.xml = doc_->document_element();
        if (c.player) p.playerPointer = player_;
        if (c.tasks) p.updateCoroutines = &tasks_;
        try {
            GameInterface::Create(p);
            // Reached only when Create returns without throwing, which would otherwise pass
            // unnoticed.
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

// The words of the countdown on "start-text" after each frame, and whether the race may begin.
struct CountFrame {
    double ms;
    std::string text;  // "" and hidden, or the shown text
    bool raceBegins;   // the marker is gone
};

// Runs one frame per row, then compares. The marker "DisplayingCountdown" stays in the task table
// while the race has to wait, so its absence means the runners may go.
void ExpectCountdown(RaceHud* fixture, TaskTable& tasks, Label& startText,
                     const std::vector<CountFrame>& frames, const std::string& name) {
    for (std::size_t i = 0; i < frames.size(); ++i) {
        RunFrame(tasks, frames[i].ms);
        // A hidden label can still hold its last word, so visibility is asked first and a hidden
        // one counts as "".
        const std::string shown = startText.IsVisible() ? startText.GetString() : "";
        EXPECT_EQ(shown, frames[i].text) << name << ", frame " << i + 1;
        EXPECT_EQ(!tasks.Has("DisplayingCountdown"), frames[i].raceBegins) << name << ", frame " << i + 1;
    }
    (void)fixture;
}

TEST_F(RaceHud, CountdownShowsEveryWordAtItsFrameTime) {
    hud_->ShowGetSetText(tasks_);
    hud_->StartCountdown(tasks_);
    // Adding up the frames: after 2000 ms the label is still empty, at 2500 it shows 3, and at
    // 5000 "Go!". The marker goes together with "Go!", not when the word disappears, so the race
    // starts while it can still be read. The word is still there 200 ms later and gone after 400.
    ExpectCountdown(this, tasks_, *L("start-text"),
                    {{500, "", false},
                     {500, "", false},
                     {500, "", false},
                     {500, "", false},
                     {500, "3", false},
                     {500, "3", false},
                     {500, "2", false},
                     {500, "1", false},
                     {500, "1", false},
                     {500, "Go!", true},
                     {200, "Go!", true},
                     {200, "", true}},
                    "half-second frames");
    // A different entry from the marker "DisplayingCountdown": this one must be gone by the time
    // the last word is hidden.
    EXPECT_FALSE(tasks_.Has("DisplayCountdown"));
    // One sound per word in playing order, three ticks and then the start signal.
    EXPECT_EQ(env_.sounds, (std::vector<std::string>{
                               "data/game/sounds/count-clock.mp3", "data/game/sounds/count-clock.mp3",
                               "data/game/sounds/count-clock.mp3", "data/game/sounds/go.mp3"}));
    EXPECT_DOUBLE_EQ(L("get-set-text")->GetX(), -0.5) << "get-set has left";
    EXPECT_DOUBLE_EQ(S("racetrack")->GetY(), 0.5625) << "the strip came down";
}

TEST_F(RaceHud, OneVeryLongFrameSkipsNoWordAndSendsGetSetAway) {
    hud_->ShowGetSetText(tasks_);
    // The text has to be on its way in before the countdown starts, so that there is something to
    // send away.
    Frame(100);  // get-set slides in
    hud_->StartCountdown(tasks_);
    ExpectCountdown(
        this, tasks_, *L("start-text"),
        {{10000, "3", false}, {16, "2", false}, {16, "1", false}, {16, "Go!", true}, {400, "", true}},
        "a ten-second frame");
    EXPECT_EQ(env_.sounds.size(), 4u);
    Frame(16);  // a tween ends exactly on its target in the frame after its time is up
    EXPECT_DOUBLE_EQ(L("get-set-text")->GetX(), -0.5);
    // The word fades as it leaves: at least 200 of the 255 steps of opacity are gone.
    EXPECT_LE(L("start-text")->GetOpacity(), 255 - 200.0);
}

TEST_F(RaceHud, SkipInTheFirstSecondShortensTheCountdownAndASecondStartDoesNothing) {
    // The flag must be set before the countdown runs. It moves the count ahead to 901, so the
    // first 100 ms frame ends at 1001, and the 3 appears after eleven frames, 1100 ms, rather than
    // after more than 2000.
    hud_->SetSkip(true);
    hud_->StartCountdown(tasks_);
    hud_->StartCountdown(tasks_);
    std::vector<CountFrame> frames{{100, "", false}};                // to 1001: get-set leaves
    for (int i = 0; i < 9; ++i) frames.push_back({100, "", false});  // 1901
    frames.push_back({100, "", false});                              // 2001 is due...
    // ...3 shows at 2001 within that frame
    frames.back().text = "3";
    ExpectCountdown(this, tasks_, *L("start-text"), frames, "skipped");
    EXPECT_DOUBLE_EQ(L("get-set-text")->GetX(), -0.5) << "sent away within the first frame";
    // Thirty more frames take the count from 2001 to 5001, past "Go!".
    for (int i = 0; i < 30; ++i) Frame(100);  // 5001
    EXPECT_FALSE(tasks_.Has("DisplayingCountdown"));
    // A second countdown running beside the first would have doubled the sounds to eight.
    EXPECT_EQ(env_.sounds.size(), 4u) << "one countdown only";
}

TEST_F(RaceHud, RaceClockStartsWithTheRaceAndTheTextsFreezeAtThePlayersFinish) {
    struct Step {
        std::string phase;
        double ms;
        int count;
        double clock;
        std::string time, score;
    };
    // Before the race neither the clock nor the texts move, so a count of 7 still shows 3.
    // Hundredths are rounded: 1245.5 ms is 124.55 hundredths and reads 25. In the 5 ms step the
    // text stays at 23, although 123.95 would round to 24, so the clock can run ahead of its text
    // while the score changes at once.
    const std::vector<Step> steps{
        {"preRace", 1000, 7, 0, "0:00:00", "3"},
        {"race", 1234.5, 7, 1234.5, "0:01:23", "7"},
        {"race", 5, 8, 1239.5, "0:01:23", "8"},
        {"race", 6, 8, 1245.5, "0:01:25", "8"},
    };
    for (const auto& s : steps) {
        SetDelta(s.ms);
        hud_->Update(s.count, s.phase, 4, 0, 100);
        EXPECT_DOUBLE_EQ(hud_->GetTime(), s.clock) << s.phase << " " << s.ms;
        EXPECT_EQ(L("time")->GetString(), s.time) << s.phase << " " << s.ms;
        EXPECT_EQ(L("score")->GetString(), s.score) << s.phase << " " << s.ms;
    }
    // The player needs a place before the finish can be entered. From DisplayScore on, the two
    // texts keep their last values.
    hud_->AddParticipant(player_);
    player_->time = hud_->GetTime();
    hud_->DisplayScore();
    // A whole minute in one frame: 1245.5 + 60000 gives 61245.5 on the clock, while the text keeps
    // 0:01:25.
    SetDelta(60000);
    hud_->Update(20, "postRace", 4, 0, 100);
    EXPECT_DOUBLE_EQ(hud_->GetTime(), 61245.5) << "the clock goes on timing the others";
    EXPECT_EQ(L("time")->GetString(), "0:01:25");
    EXPECT_EQ(L("score")->GetString(), "8");
    EXPECT_FALSE(B("boost")->IsVisible());
    EXPECT_FALSE(S("clock")->IsVisible());
    EXPECT_TRUE(B("pauseMenu")->IsVisible());
    const double pauseY = B("pauseMenu")->GetY();
    // 1200 ms in all, longer than the tween, so the resting values can be compared exactly.
    for (int i = 0; i < 60; ++i) Frame(20);
    EXPECT_DOUBLE_EQ(B("pauseMenu")->GetScale(), 0.6) << "the pause button shrinks";
    EXPECT_NEAR(B("pauseMenu")->GetY(), pauseY - 0.01, 1e-12);
    // Undoes the hiding done at the finish.
    hud_->SetInterfaceVisibility(true);
    EXPECT_TRUE(B("boost")->IsVisible());
    EXPECT_TRUE(S("clock")->IsVisible());
}

TEST_F(RaceHud, BoostButtonFollowsCarriedIngredientsOnlyAtRest) {
    struct Case {
        std::string phase;
        int count;
        double rotation;
        bool activeBefore, activeAfter;
    };
    // Below 4 the button turns grey only when its rotation is exactly -5 or -180, the two resting
    // poses: at -100 or -4.999 it stays active. With 4 or more it becomes active even at -100, in
    // mid-swing. Outside the "race" phase nothing changes, so a count of 0 leaves it active.
    const std::vector<Case> cases{
        {"race", 3, -5, true, false},    {"race", 3, -180, true, false},  {"race", 3, -100, true, true},
        {"race", 4, -5, false, true},    {"race", 10, -100, false, true}, {"race", 4, -5, true, true},
        {"race", 0, -4.999, true, true}, {"preRace", 0, -5, true, true},  {"postRace", 0, -5, true, true},
    };
    for (const auto& c : cases) {
        auto boost = B("boost");
        boost->SetRotation(c.rotation);
        if (c.activeBefore)
            boost->Activate();
        else
            boost->Deactivate();
        SetDelta(16);
        hud_->Update(c.count, c.phase, 4, 0, 100);
        EXPECT_EQ(boost->IsActivated(), c.activeAfter)
            << c.phase << " count " << c.count << " rotation " << c.rotation;
        EXPECT_EQ(boost->IsEnabled(), c.activeAfter) << "a greyed button takes no touch";
    }
}

TEST_F(RaceHud, BoostButtonSwingsBetweenItsPoses) {
    hud_->ShowBoostButton(tasks_);
    for (int i = 0; i < 60; ++i) Frame(20);
    EXPECT_DOUBLE_EQ(B("boost")->GetRotation(), -5);
    EXPECT_DOUBLE_EQ(B("boost")->GetScale(), 1);
    hud_->HideBoostButton(tasks_);
    // Only 40 ms into the swing, so the rotation must lie strictly between the two poses; a jump
    // straight to -180 would fail here.
    Frame(20);
    Frame(20);
    EXPECT_GT(B("boost")->GetRotation(), -180);
    EXPECT_LT(B("boost")->GetRotation(), -5);
    for (int i = 0; i < 60; ++i) Frame(20);
    EXPECT_DOUBLE_EQ(B("boost")->GetRotation(), -180);
    EXPECT_DOUBLE_EQ(B("boost")->GetScale(), 0.8);
}

TEST_F(RaceHud, ProgressDotsRunFromTenToNinetyPercentOfTheStrip) {
    // The strip is 1200 pixels (1.2 units) drawn at scale 0.6; the dots are its children, so they
    // stand in its own unscaled frame: 0.9 of 1.2 is the strip's finish, wherever it is drawn.
    // Start line 10, finish line 110.
    const double width = 1.2;
    struct Case {
        double x;
        double fraction;
    };
    // The fraction is 0.1 + 0.8 * (x - 10) / 100: x 60 gives 0.5. Past the finish it is held at
    // 0.9, so 500 reads like 110. Before the start it is not held: x 0 gives 0.1 - 0.08 = 0.02.
    const std::vector<Case> cases{{10, 0.1}, {60, 0.5}, {110, 0.9}, {500, 0.9}, {0, 0.02}};
    auto runner = Opponent("Bot", "pirra", "red");
    hud_->AddParticipant(runner);
    for (const auto& c : cases) {
        runner->x = c.x;
        hud_->UpdateIndicators(10, 110);
        EXPECT_NEAR(S("red")->GetX(), c.fraction * width, 1e-9) << "x " << c.x;
        EXPECT_TRUE(S("red")->IsVisible());
    }
    // A knocked-down runner's dot blinks at every strip update; a strip without length moves nothing.
    runner->animation = RaceRunnerView::kKnockedDown;
    std::vector<bool> seen;
    for (int i = 0; i < 4; ++i) {
        hud_->UpdateIndicators(10, 110);
        seen.push_back(S("red")->IsVisible());
    }
    EXPECT_EQ(seen, (std::vector<bool>{false, true, false, true}));
    runner->animation = 0;
    const double before = S("red")->GetX();
    // The runner is moved so that an update which did take effect would show. With start and
    // finish both at 10 there is no length to divide by, and the dot must stay.
    runner->x = 60;
    hud_->UpdateIndicators(10, 10);
    EXPECT_EQ(S("red")->GetX(), before);
}

TEST_F(RaceHud, TheStripIsUpdatedEveryFiftyMsOfRaceTime) {
    auto runner = Opponent("Bot", "pirra", "blue");
    hud_->AddParticipant(runner);
    runner->x = 60;
    const double start = S("blue")->GetX();
    struct Step {
        std::string phase;
        double ms;
        bool moved;
    };
    // The 100 ms before the race do not count. 49 ms of racing fall one short, and the next 1 ms
    // completes the 50 and moves the dot.
    for (const auto& s : std::vector<Step>{{"preRace", 100, false}, {"race", 49, false}, {"race", 1, true}}) {
        SetDelta(s.ms);
        hud_->Update(4, s.phase, 4, 10, 110);
        EXPECT_EQ(S("blue")->GetX() != start, s.moved) << s.phase << " " << s.ms;
    }
}

TEST_F(RaceHud, BasketShowsTheCellOfTheCountAndIgnoresCallsWhileItPulses) {
    struct Case {
        int count;
        double x;
    };
    // The cell is the count divided by 10, rounded down and capped at 3, times the cell width of
    // 0.125: 29 gives 2 and 0.25, 99 gives 3 and 0.375.
    for (const auto& c : std::vector<Case>{
             {0, 0}, {9, 0}, {10, 0.125}, {19, 0.125}, {20, 0.25}, {29, 0.25}, {30, 0.375}, {99, 0.375}}) {
        hud_->AnimateBasket(tasks_, c.count);
        // If this call got through, the counts from 10 up would show x 0 below.
        hud_->AnimateBasket(tasks_, 0);  // ignored: the first is still running
        Frame(20);
        EXPECT_DOUBLE_EQ(S("basket")->GetRect().x, c.x) << c.count;
        EXPECT_DOUBLE_EQ(S("basket")->GetRect().width, 0.125);
        EXPECT_GT(S("basket")->GetScale(), 1) << "grows first";
        // With the first frame this makes 140 ms, enough for the pulse to end and free the task
        // name for the next case.
        for (int i = 0; i < 6; ++i) Frame(20);
        EXPECT_FALSE(tasks_.Has("AnimateBasket")) << c.count;
        EXPECT_DOUBLE_EQ(S("basket")->GetScale(), 1);
    }
}

TEST_F(RaceHud, BoostGaugeFillsAndEmpties) {
    auto gauge = S("boostIndicator"), roll = S("roll");
    // Asking for the state the gauge is already in starts no task.
    hud_->AnimateBoostIndicator(tasks_, false);
    EXPECT_FALSE(tasks_.Has("AnimateBoostIndicator")) << "already empty";
    hud_->AnimateBoostIndicator(tasks_, true);
    // The fill takes 300 ms at an even pace, so half the time gives half the height.
    Frame(150);
    EXPECT_NEAR(gauge->GetScaleY(), 0.5, 1e-9) << "half way of 300 ms";
    for (int i = 0; i < 5; ++i) Frame(100);
    EXPECT_FALSE(tasks_.Has("AnimateBoostIndicator"));
    EXPECT_EQ(gauge->GetScaleY(), 1);
    EXPECT_EQ(roll->GetScaleY(), 1);
    hud_->AnimateBoostIndicator(tasks_, false);
    for (int i = 0; i < 6; ++i) Frame(100);
    EXPECT_EQ(gauge->GetScaleY(), 0);
    EXPECT_EQ(roll->GetScaleY(), 1.3);
}

// Each Show call also sends the previous text out, so the three must be called in this order. 40
// frames of 20 ms outlast both slides.
TEST_F(RaceHud, PreRaceTextsSlideInAndOutInTurn) {
    hud_->ShowWaitingPlayersText(tasks_);
    for (int i = 0; i < 40; ++i) Frame(20);
    EXPECT_DOUBLE_EQ(L("waiting-for-players")->GetX(), 0.5);
    hud_->ShowReadyText(tasks_);
    for (int i = 0; i < 40; ++i) Frame(20);
    EXPECT_DOUBLE_EQ(L("waiting-for-players")->GetX(), -0.5);
    EXPECT_DOUBLE_EQ(L("ready-text")->GetX(), 0.5);
    hud_->ShowGetSetText(tasks_);
    for (int i = 0; i < 40; ++i) Frame(20);
    EXPECT_DOUBLE_EQ(L("ready-text")->GetX(), -0.5);
    EXPECT_DOUBLE_EQ(L("get-set-text")->GetX(), 0.5);
    EXPECT_TRUE(L("get-set-text")->IsVisible());
}

TEST_F(RaceHud, SkipButtonSetsTheFlagAndHidesItselfAndTheHint) {
    hud_->SetSkip(true);
    // Clears the old flag first, so a skip left from earlier cannot count as an answer to this
    // hint.
    hud_->ShowSkipPreRaceLabel(tasks_);
    EXPECT_FALSE(hud_->GetSkip()) << "showing the hint clears the flag";
    EXPECT_TRUE(B("skip")->IsVisible());
    EXPECT_TRUE(L("skip-waiting-text")->IsVisible());
    for (int i = 0; i < 60; ++i) Frame(20);
    EXPECT_DOUBLE_EQ(L("skip-waiting-text")->GetY(), 0.1);
    testing::Press(*B("skip"));
    EXPECT_TRUE(hud_->GetSkip());
    EXPECT_FALSE(B("skip")->IsVisible());
    for (int i = 0; i < 60; ++i) Frame(20);
    // The hint slides back to y 0 after the press, whereas the button itself vanishes at once.
    EXPECT_DOUBLE_EQ(L("skip-waiting-text")->GetY(), 0);
    EXPECT_TRUE(tags_.empty()) << "the skip area is not a race button";
}

TEST_F(RaceHud, BoostAndPauseButtonsReportTheirTags) {
    // The button has to be active before the press, since a grey one refuses touches.
    B("boost")->Activate();
    testing::Press(*B("boost"));
    testing::Press(*B("pauseMenu"));
    EXPECT_EQ(tags_, (std::vector<int>{0, 1}));
    B("boost")->Deactivate();
    // Maps a point inside the button to the scene, so the touch surely lands on it and a refusal
    // is due to the grey state, not to a miss.
    const Vec2 at = B("boost")->NodeToSceneTransform().Apply({10, 10});
    EXPECT_FALSE(B("boost")->OnTouchBegan({1, at.x, at.y})) << "a greyed boost button takes no touch";
}

TEST_F(RaceHud, ErrorScreenDropsInWithTheMessage) {
    hud_->ShowErrorInterface(tasks_, std::string("host left"));
    for (int i = 0; i < 80; ++i) Frame(20);
    const auto& children = hud_->GetChildren();
    std::shared_ptr<Interface> screen;
    // The screen is added as a child of the HUD and has no getter here, so it is found by its
    // type.
    for (const auto& c : children)
        if (auto i = std::dynamic_pointer_cast<Interface>(c)) screen = i;
    ASSERT_TRUE(screen);
    EXPECT_DOUBLE_EQ(screen->GetY(), 0);
    // The error layout shows its message in the label called "time".
    EXPECT_EQ(screen->GetLabelByName("time")->GetString(), "host left");
}

TEST(RaceHudNames, LongNamesAreCut) {
    struct Case {
        std::string in, out;
    };
    // The limit is 18 bytes. A name of 19 keeps its first 15 and gets three dots, which makes 18
    // again.
    for (const auto& c : std::vector<Case>{{"", ""},
                                           {"Pirra", "Pirra"},
                                           {"eighteen-bytes-abc", "eighteen-bytes-abc"},
                                           {
                                               "nineteen-bytes-abcd",
                                               "nineteen-bytes-...",
                                           }})
        EXPECT_EQ(GameInterface::ShortName(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace Vesk
