/*
 * Works the hat panel inside a hub built by HubScreenTest: tests write currencies and prizes into
 * the save, touch the real buttons and read back labels, tasks and save. Edits to the save reach
 * the labels only through a refresh, so tests call UpdateLabels or step frames before they look.
 * Two tests stand apart from the hub: one builds the panel without it, and one checks how a fixed
 * network time is parsed.
 */
#include <string>
#include <vector>

#include "HubScreenFixture.h"
#include "engine/core/Error.h"
#include "game/menus/screens/HatInterface.h"
#include "game/menus/screens/MenuNetworkTime.h"
#include "game/progression/HatRolls.h"
#include "game/progression/HatVideos.h"
#include "game/ui/SkeletonAnimation.h"

namespace Vesk::testing {
namespace {

class HatScreen : public HubScreenTest {
protected:
    // Valid only after MakeHub, since it goes through hub_.
    HatInterface& Hat() { return *hub_->GetHatInterface(); }
    std::string LabelText(const char* id) { return Hat().GetLabelByName(id)->GetString(); }
    bool Active(const char* id) { return Hat().GetButtonByName(id)->IsActivated(); }
    // Every hat character owned, every hat track won.
    void OwnEverything() {
        // Marks prizes in the two save tables that the counts are read from: characters under
        // their CharacterKey, tracks under "guid_" plus the guid. The ruby is left to the caller,
        // and the labels stay as they were until a refresh.
        HatRolls& rolls = Hat().GetRolls();
        TablePtr pc = G().data->Ensure("guids")->Ensure("pc");
        for (const auto* list : {&rolls.CommonCharacters(), &rolls.RareCharacters(), &rolls.EpicCharacters()})
            for (const auto& id : *list) pc->Set(rolls.CharacterKey(id), true);
        TablePtr hat = G().data->Ensure("guids")->Ensure("hat");
        for (const auto& t : rolls.Tracks()) hat->Set("guid_" + t.guid, true);
    }
};

TEST_F(HatScreen, TheWonCountsFollowTheSave) {
    MakeHub();
    HatRolls& rolls = Hat().GetRolls();
    std::vector<std::string> all = rolls.CommonCharacters();
    for (const auto* list : {&rolls.RareCharacters(), &rolls.EpicCharacters()})
        all.insert(all.end(), list->begin(), list->end());
    // Guards the indexing further down, which takes the first two characters and the first three
    // tracks.
    ASSERT_GE(all.size(), 2u);
    ASSERT_EQ(rolls.Tracks().size(), 11u);
    const std::size_t total = all.size();
    EXPECT_EQ(LabelText("characters"), "0/" + std::to_string(total));
    EXPECT_EQ(LabelText("tracks"), "0/11");
    EXPECT_EQ(LabelText("ruby"), "0/1");

    TablePtr pc = G().data->Ensure("guids")->Ensure("pc");
    pc->Set(rolls.CharacterKey(all[0]), true);
    pc->Set(rolls.CharacterKey(all[1]), true);
    TablePtr hat = G().data->Ensure("guids")->Ensure("hat");
    for (int i = 0; i < 3; ++i) hat->Set("guid_" + rolls.Tracks()[static_cast<std::size_t>(i)].guid, true);
    // A ruby already spent on its character still counts as won.
    Player()->Set("rubyEarned", true);
    // Needed because the labels do not watch the save; until this call they would still show
    // zeros.
    Hat().UpdateLabels();
    EXPECT_EQ(LabelText("characters"), "2/" + std::to_string(total));
    EXPECT_EQ(LabelText("tracks"), "3/11");
    EXPECT_EQ(LabelText("ruby"), "1/1");
    // Two characters and three tracks are not everything.
    EXPECT_FALSE(Hat().GetLabelByName("gotAll")->IsVisible());
}

// The paying buttons follow what is held; once everything is won the jam roll stays off.
TEST_F(HatScreen, ThePayingButtonsFollowTheCurrencies) {
    struct Case {
        double jam, emerald;
        bool everything;
        bool jamActive, emeraldActive;
    };
    // A jam roll costs 5, so 4 jam leave the button off and 5 turn it on; one emerald is enough
    // for the other. The case with everything won must come last: all cases share one hub and
    // save, and what OwnEverything sets is not taken back.
    const Case cases[] = {
        {4, 0, false, false, false}, {5, 0, false, true, false}, {0, 1, false, false, true},
        {30, 3, false, true, true},  {30, 3, true, false, true},
    };
    MakeHub();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.jam) + " jam, " + std::to_string(c.emerald) + " emeralds" +
                     (c.everything ? ", everything won" : ""));
        Player()->Set("jam", c.jam);
        Player()->Set("emerald", c.emerald);
        if (c.everything) {
            OwnEverything();
            // The ruby counts as a prize of its own, so characters and tracks alone would not make
            // everything won.
            Player()->Set("ruby", 1);
        }
        Hat().UpdateLabels();
        EXPECT_EQ(Active("jam"), c.jamActive);
        EXPECT_EQ(Active("emerald"), c.emeraldActive);
        EXPECT_EQ(Hat().GetLabelByName("gotAll")->IsVisible(), c.everything);
    }
}

// Two quick touches on "jam" pay for one roll; the roll plays the hat, draws one prize and its
// count is on the screen when the pop-up comes.
TEST_F(HatScreen, TheJamButtonPaysOnceForOneRoll) {
    // Enough for two rolls with a rest: 12, then 7, then 2.
    Player()->Set("jam", 12);
    MakeHub();
    // Starts before the press, so the lines of the roll are caught.
    LogCapture log;
    auto jam = Hat().GetButtonByName("jam");
    ASSERT_TRUE(Press(*jam));
    EXPECT_TRUE(Press(*jam)) << "the button is still active while the roll runs";
    // Jam is paid at the touch itself. A second payment would have left 2.
    EXPECT_EQ(Number("jam"), 7);
    EXPECT_TRUE(Hat().GetTasks().Has(HatRolls::kRollTask));
    Frames(1);
    EXPECT_EQ(Hat().GetHat()->GetCurrentAnimation(0), "unlock");
    // At 25 ms a frame this is 3000 ms, more than the 2500 ms that the roll takes.
    Frames(120);  // 500 ms before the draw, 2000 ms after it
    EXPECT_FALSE(Hat().GetTasks().Has(HatRolls::kRollTask));
    EXPECT_TRUE(log.Contains("Rolled times: 1"));
    EXPECT_FALSE(log.Contains("Rolled times: 2"));
    EXPECT_EQ(Hat().GetHat()->GetCurrentAnimation(0), "idle");
    EXPECT_EQ(Number("jam"), 7);
    // One prize: a character or a track shows in its count, a lesser prize in the currencies.
    const bool counted = LabelText("characters").rfind("1/", 0) == 0 || LabelText("tracks") == "1/11";
    const bool lesser = Number("emerald") == 1 || Number("ingredients") >= 525;
    // The test does not fix which prize is drawn, so both groups are accepted. Comparing the two
    // flags with != demands exactly one of them: no prize fails, and so does a prize from each
    // group.
    EXPECT_TRUE(counted != lesser) << LabelText("characters") << " " << LabelText("tracks");

    ASSERT_TRUE(Press(*jam));
    EXPECT_EQ(Number("jam"), 2);
    Frames(120);
    EXPECT_TRUE(log.Contains("Rolled times: 2"));
    Hat().UpdateLabels();
    // The refresh just before is what turns the button off, and from then on a touch is not taken
    // at all.
    EXPECT_FALSE(Active("jam")) << "2 jam buy no roll";
    EXPECT_FALSE(Press(*jam));
    EXPECT_EQ(Number("jam"), 2);
}

TEST_F(HatScreen, TheEmeraldButtonTakesOneEmeraldForTwoTouches) {
    Player()->Set("emerald", 3);
    MakeHub();
    LogCapture log;
    auto emerald = Hat().GetButtonByName("emerald");
    ASSERT_TRUE(Press(*emerald));
    Press(*emerald);
    // Unlike jam, the emerald is not taken by the touch. It goes when the roll task first runs, so
    // after two touches all 3 are still there and one frame later 2 are left.
    EXPECT_EQ(Number("emerald"), 3) << "paid on the task's first run";
    Frames(1);
    EXPECT_EQ(Number("emerald"), 2);
    Frames(120);
    EXPECT_TRUE(log.Contains("Rolled times: 1"));
    EXPECT_FALSE(log.Contains("Rolled times: 2"));
}

// Without network time the video button is off; once a time comes it is offered, and a press
// shows the count-down in its place.
TEST_F(HatScreen, TheVideoButtonWaitsForNetworkTimeAndGivesWayToTheCountDown) {
    MakeHub();
    auto video = Hat().GetButtonByName("video");
    auto timer = Hat().GetLabelByName("videoTimer");
    // net_ starts at 0, which counts as no time. The button is still visible, but a touch is
    // refused and leaves no start time in the save.
    EXPECT_FALSE(video->IsActivated());
    EXPECT_TRUE(video->IsVisible());
    EXPECT_FALSE(timer->IsVisible());
    EXPECT_FALSE(Press(*video));
    EXPECT_EQ(G().data->GetTable("player")->GetTable("hat")->GetNumber("startTime"), 0);

    net_ = 1700000000;
    // Frames let the waiting task notice the time and switch the button on.
    Frames(2);
    EXPECT_TRUE(video->IsActivated());
    ASSERT_TRUE(Press(*video));
    TablePtr hat = Player()->GetTable("hat");
    EXPECT_EQ(hat->GetNumber("startTime"), 1700000000);
    EXPECT_EQ(hat->GetNumber("targetTime"), 1700000000 + HatVideos::kVideoFailInterval);
    EXPECT_EQ(hat->GetNumber("pressedTime"), 1700000000 + HatVideos::kDailyResetInterval);
    // The swap of button and timer is checked a frame after the press, once the count-down task
    // has had its run.
    Frames(1);
    EXPECT_FALSE(video->IsVisible());
    EXPECT_TRUE(timer->IsVisible());
    EXPECT_TRUE(Hat().GetTasks().Has(HatVideos::kBufferTask));
}

// The labels are refreshed when the panel comes into view: jam won elsewhere meanwhile shows.
TEST_F(HatScreen, OpeningThePanelRefreshesIt) {
    MakeHub();
    EXPECT_FALSE(Active("jam"));
    Player()->Set("jam", 9);
    // Frames alone do not refresh a closed panel, so 9 jam in the save leave the button as it was.
    Frames(1);
    EXPECT_FALSE(Active("jam")) << "closed: nothing to refresh";
    // Moves the panel into view; the next frame finds it open and refreshes it.
    Hat().SetY(0);
    Frames(1);
    EXPECT_TRUE(Active("jam"));
}

TEST_F(HatScreen, WithoutTheHubTheScreenIsRefused) {
    CharacterSelectionParams p;
    // Fills the parameters from the panel's own description, so the hub is the one thing lacking
    // and the error must name it.
    auto doc = MenuScreen::Describe(p, HatInterface::kDescription);
    ASSERT_TRUE(doc);
    // Caught by hand because the message is compared too, which EXPECT_THROW does not do. FAIL
    // ends the test if nothing is thrown.
    try {
        HatInterface::Create(p);
        FAIL() << "built without a hub";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Missing parameter: `menuState` required by hat interface.");
    }
}

// The fixed network time of a desktop run: only a plain positive number of seconds is taken.
TEST(FixedNetworkTime, OnlyAPlainPositiveNumberIsTaken) {
    struct Case {
        const char* text;
        bool taken;
        double value;
    };
    // The whole text must be a number: a leading space is taken, but letters after the digits are
    // not. "nan", "inf" and "1e300" are refused although they can be read as doubles. The upper
    // bound is exclusive: 95617583999 is taken, and one second more is not.
    const Case cases[] = {
        {"1800000000", true, 1800000000},
        {"1.5", true, 1.5},
        {"0", false, 0},
        {"-5", false, 0},
        {"", false, 0},
        {"12abc", false, 0},
        {"nan", false, 0},
        {"inf", false, 0},
        {"1e300", false, 0},
        {" 100", true, 100},
        {"95617583999", true, 95617583999},
        {"95617584000", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = ParseFixedNetworkTime(c.text);
        EXPECT_EQ(parsed.has_value(), c.taken);
        // A refused text leaves the optional empty, and reading it then would be undefined.
        if (parsed) {
            EXPECT_EQ(*parsed, c.value);
        }
    }
}

}  // namespace
}  // namespace Vesk::testing
