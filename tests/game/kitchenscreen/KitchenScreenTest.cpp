/*
 * Drives the kitchen screen inside a hub through touches and frames, and checks its labels,
 * sprites, pot animation and save data. Tests set the player's figures and the network time, build
 * the hub, then touch buttons, call UpdateLabels() to show changed figures, or call
 * SetCurrentTime() to pick up a saved batch; Frames() lets the tasks run. KitchenScreen covers
 * cooking, the upgrade and the book without a game service, while KitchenBook scripts a
 * leaderboard to check the rows and the repeated fetches. The last test checks when cooked jars
 * count for the achievements.
 */
#include <string>

#include "../hatscreen/HubScreenFixture.h"
#include "game/menus/screens/KitchenInterface.h"
#include "game/online/GameSharingService.h"
#include "game/progression/KitchenCooking.h"
#include "game/progression/KitchenUpgrade.h"
#include "game/ui/SkeletonAnimation.h"
#include "support/RecordingAchievementManager.h"

namespace Vesk::testing {
namespace {

class KitchenScreen : public HubScreenTest {
protected:
    // Usable only while a hub exists; a reference kept across hub_.reset() would dangle.
    KitchenInterface& Kitchen() { return *hub_->GetKitchenInterface(); }
    std::string LabelText(const char* id) { return Kitchen().GetLabelByName(id)->GetString(); }
    bool Visible(const char* id) { return Kitchen().GetLabelByName(id)->IsVisible(); }
    TablePtr Pot() { return Player()->Ensure("kitchen"); }
    void SaveBatch(double start, double target, double total, double remaining) {
        Pot()->Set("startTime", start);
        Pot()->Set("targetTime", target);
        Pot()->Set("cookedJamTotal", total);
        Pot()->Set("remainingJam", remaining);
    }
    std::shared_ptr<Label> CostChild(const std::shared_ptr<Node>& display, const char* id) {
        // Null when the child is missing or is not a label, so the caller checks before using it.
        return std::dynamic_pointer_cast<Label>(display->GetChildByName(id));
    }
};

TEST_F(KitchenScreen, TheCookButtonFollowsTheIngredients) {
    struct Case {
        double ingredients;
        bool active;
    };
    // One jar needs 100 ingredients, so 99 leaves the button inactive and 100 is the first amount
    // that can be cooked.
    const Case cases[] = {{0, false}, {99, false}, {100, true}, {730, true}};
    MakeHub();
    auto cook = Kitchen().GetButtonByName("cook");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ingredients);
        Player()->Set("ingredients", c.ingredients);
        Kitchen().UpdateLabels();
        EXPECT_EQ(cook->IsActivated(), c.active);
    }
    EXPECT_EQ(LabelText("pot"), "0/500");
}

// Two touches before the next frame start one batch: the ingredients leave once, with the
// batch's times, and the pot fills on the screen.
TEST_F(KitchenScreen, TwoTouchesOnCookStartOneBatch) {
    Player()->Set("ingredients", 730);
    net_ = 1000;
    MakeHub();
    auto cook = Kitchen().GetButtonByName("cook");
    ASSERT_TRUE(Press(*cook));
    // The result is left unchecked: what counts is that the figures below show one batch.
    Press(*cook);
    Frames(1);
    // The small pot takes 500 of the 730. At 100 per jar that makes 5 jars, and at 360 s each the
    // batch ends 1800 s after its start: 1002 + 1800 = 2802.
    EXPECT_EQ(Number("ingredients"), 230);
    EXPECT_EQ(Pot()->GetNumber("startTime"), 1002);
    EXPECT_EQ(Pot()->GetNumber("targetTime"), 2802);
    EXPECT_EQ(Pot()->GetNumber("cookedJamTotal"), 5);
    EXPECT_FALSE(cook->IsVisible());
    EXPECT_FALSE(Press(*cook)) << "hidden while the pot fills";
    EXPECT_TRUE(Kitchen().GetSpriteByName("banner-bg")->IsVisible());
    EXPECT_EQ(LabelText("loading"), Text("ibhb87"));
    EXPECT_EQ(Kitchen().GetPot()->GetCurrentAnimation(0), "fillingSmall");
    Frames(81);  // the 2000 ms fill
    EXPECT_EQ(LabelText("pot"), "500/500");
    EXPECT_EQ(Kitchen().GetPot()->GetCurrentAnimation(0), "boilingSmall");
    EXPECT_EQ(Number("ingredients"), 230);
    EXPECT_EQ(Pot()->GetNumber("cookedJamTotal"), 5);
}

// The clock moved on past the batch's end while the game was away: the next start of the hub
// hands out every jar at once and the kitchen is idle again.
TEST_F(KitchenScreen, ABatchFinishedWhileAwayIsCreditedAtOnce) {
    // Two of the five jars were handed out earlier, so only the remaining 3 are credited: jam goes
    // from 4 to 7 and totalJam from 2 to 5.
    SaveBatch(1000, 2800, 5, 3);
    Player()->Set("jam", 4);
    Player()->Set("totalJam", 2);
    net_ = 1000 + 3 * 3600;
    MakeHub();
    Kitchen().SetCurrentTime();
    Frames(1);
    EXPECT_EQ(Number("jam"), 7);
    EXPECT_EQ(Number("totalJam"), 5);
    EXPECT_EQ(Pot()->GetNumber("startTime"), 0);
    EXPECT_EQ(LabelText("loading"), Text("u5islx"));
    EXPECT_EQ(LabelText("pot"), "0/500");
    EXPECT_EQ(LabelText("mamma-current"), "5/100");
    EXPECT_TRUE(Kitchen().GetButtonByName("cook")->IsVisible());
    EXPECT_FALSE(Kitchen().GetSpriteByName("banner-bg")->IsVisible());
    EXPECT_EQ(Kitchen().GetPot()->GetCurrentAnimation(0), "emptySmall");
    EXPECT_FALSE(Kitchen().GetTasks().Has(KitchenCooking::kCookingTask));
}

TEST_F(KitchenScreen, WithoutNetworkTimeTheWaitingBatchShowsOffline) {
    SaveBatch(1000, 2800, 5, 3);
    // net_ is left at the fixture's start value, which counts as no network time here.
    MakeHub();
    Kitchen().SetCurrentTime();
    EXPECT_TRUE(Visible("offline"));
    // The 3 jars left stand for 300 of the pot's 500.
    EXPECT_EQ(LabelText("pot"), "300 / 500");
    EXPECT_EQ(LabelText("loading"), Text("9zoeh4"));
    EXPECT_FALSE(Kitchen().GetButtonByName("cook")->IsVisible());
    Frames(3);
    EXPECT_TRUE(Visible("offline"));
    // Lies between the start at 1000 and the target at 2800, so the batch goes on cooking instead
    // of being credited at once.
    net_ = 1600;
    Frames(2);
    EXPECT_FALSE(Visible("offline"));
    EXPECT_TRUE(Kitchen().GetTasks().Has(KitchenCooking::kCookingTask));
    EXPECT_EQ(Kitchen().GetPot()->GetCurrentAnimation(0), "boilingSmall");
}

// The upgrade's "yes" shows only when the price is held; otherwise the price shows alone with
// what is short in red.
TEST_F(KitchenScreen, TheUpgradeOfferShowsWhatIsShort) {
    struct Case {
        double jam, emerald;
        bool yes, jamRed, emeraldRed;
    };
    // Each shortage is marked by itself: 79 jam with 10 emeralds reddens only the jam, and 100 jam
    // with 3 emeralds only the emeralds.
    const Case cases[] = {
        {80, 4, true, false, false},
        {79, 10, false, true, false},
        {100, 3, false, false, true},
        {0, 0, false, true, true},
    };
    MakeHub();
    auto yes = Kitchen().GetButtonByName("yes");
    auto tag = Kitchen().GetSpriteByName("price-tag");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.jam) + " jam, " + std::to_string(c.emerald) + " emeralds");
        Player()->Set("jam", c.jam);
        Player()->Set("emerald", c.emerald);
        Kitchen().UpdateLabels();
        EXPECT_EQ(yes->IsVisible(), c.yes);
        EXPECT_EQ(tag->IsVisible(), !c.yes);
        // The price has labels in two places, under the sprite of "yes" and under the price tag,
        // so the check looks in the one that is shown.
        std::shared_ptr<Node> display = c.yes ? std::static_pointer_cast<Node>(yes->GetSprite()) : tag;
        auto cost = CostChild(display, "cost");
        auto emerald = CostChild(display, "emerald");
        ASSERT_TRUE(cost && emerald);
        EXPECT_EQ(cost->GetString(), "80");
        EXPECT_EQ(emerald->GetString(), "4");
        // A green channel of 57 marks the red of a shortage and 255 the normal colour. Short jam
        // also dims its image to opacity 100.
        EXPECT_EQ(cost->GetStyle().color.g, c.jamRed ? 57 : 255);
        EXPECT_EQ(emerald->GetStyle().color.g, c.emeraldRed ? 57 : 255);
        EXPECT_EQ(display->GetChildByName("image")->GetOpacity(), c.jamRed ? 100 : 255);
    }
}

// Two touches on "yes" pay once; the pot grows and the banner leaves.
TEST_F(KitchenScreen, TheUpgradeIsPaidOnce) {
    // Enough for two payments of 80 jam and 4 emeralds, so paying twice would leave 10 and 1
    // instead of the 90 and 5 expected below.
    Player()->Set("jam", 170);
    Player()->Set("emerald", 9);
    MakeHub();
    auto update = Kitchen().GetButtonByName("update");
    ASSERT_TRUE(Press(*update));
    auto banner = Kitchen().GetSpriteByName("banner");
    EXPECT_TRUE(banner->IsVisible());
    EXPECT_EQ(LabelText("old"), "0/500");
    EXPECT_EQ(LabelText("new"), "0/800");
    Frames(15);
    auto yes = Kitchen().GetButtonByName("yes");
    ASSERT_TRUE(Press(*yes));
    Press(*yes);
    Frames(100);
    EXPECT_EQ(Pot()->GetText("currentPot"), "medium");
    EXPECT_EQ(Number("jam"), 90);
    EXPECT_EQ(Number("emerald"), 5);
    EXPECT_EQ(LabelText("pot"), "0/800");
    EXPECT_EQ(Kitchen().GetPot()->GetCurrentAnimation(0), "emptyMedium");
    EXPECT_DOUBLE_EQ(Kitchen().GetPot()->GetMix("emptySmall", "emptyMedium"), 1.5);
    EXPECT_FALSE(banner->IsVisible());
    EXPECT_FALSE(Kitchen().GetTasks().Has(KitchenUpgrade::kTask));

    // From the medium pot the banner offers the large one; from the large pot there is none.
    ASSERT_TRUE(Press(*update));
    EXPECT_EQ(LabelText("old"), "0/800");
    EXPECT_EQ(LabelText("new"), "0/1200");
    // Set directly, without a payment, so the labels have to be updated by hand before the button
    // is checked.
    Pot()->Set("currentPot", "large");
    Kitchen().UpdateLabels();
    EXPECT_FALSE(update->IsActivated());
}

// The book without a game service: the messages of an empty board, by sign-in.
TEST_F(KitchenScreen, TheBookWithoutRowsSaysWhy) {
    struct Case {
        bool signedIn;
        const char* message;
        bool login;
    };
    const Case cases[] = {{false, "2lscmy", true}, {true, "rjsbts", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signedIn ? "signed in" : "signed out");
        // Set before the hub is built. The hub is dropped at the end of each turn, so the second
        // case starts with a closed book and an unloaded board.
        signedIn_ = c.signedIn;
        MakeHub();
        auto book = Kitchen().GetSpriteByName("book");
        EXPECT_FALSE(Kitchen().IsBookOpen());
        ASSERT_TRUE(Press(*Kitchen().GetButtonByName("toggle")));
        // A single frame is early enough to catch the load indicator; 30 more bring the book to
        // its open position and end the records task.
        Frames(1);
        EXPECT_TRUE(Kitchen().GetSpriteByName("load-indicator")->IsVisible()) << "the board loads";
        Frames(30);
        EXPECT_TRUE(Kitchen().IsBookOpen());
        EXPECT_DOUBLE_EQ(book->GetX(), KitchenInterface::kBookOpenX);
        EXPECT_FALSE(Kitchen().GetSpriteByName("load-indicator")->IsVisible());
        EXPECT_TRUE(Visible("no-data"));
        EXPECT_EQ(LabelText("no-data"), Text(c.message));
        EXPECT_EQ(Visible("login"), c.login);
        EXPECT_EQ(LabelText("you"), Text("xk87ea"));
        EXPECT_EQ(LabelText("record-holder1"), " ");
        EXPECT_FALSE(Kitchen().GetTasks().Has(KitchenInterface::kRecordsTask));
        ASSERT_TRUE(Press(*Kitchen().GetButtonByName("toggle")));
        Frames(15);
        EXPECT_FALSE(Kitchen().IsBookOpen());
        hub_.reset();
    }
}

// The board type: saved "social" leaves the switch off; a touch turns it to "public" and saves it.
TEST_F(KitchenScreen, TheBoardTypeSwitchFollowsTheSavedType) {
    G().data->Ensure("guids")->Ensure("leaderboardType")->Set("guid_TotalJam", "social");
    MakeHub();
    auto type = Kitchen().GetButtonByName("toggle-type");
    ASSERT_TRUE(Press(*Kitchen().GetButtonByName("toggle")));
    EXPECT_FALSE(type->IsToggled());
    // Compared as a difference, because earlier steps may already have written.
    const int before = writes_;
    ASSERT_TRUE(Press(*type));
    EXPECT_TRUE(type->IsToggled());
    EXPECT_EQ(G().data->GetTable("guids")->GetTable("leaderboardType")->GetText("guid_TotalJam"), "public");
    EXPECT_GT(writes_, before);
}

TEST_F(KitchenScreen, TheJarHintCountsCookedJamOnly) {
    // Of 150 jars in all, 60 were bought, which leaves the 90 that the hint shows.
    Player()->Set("totalJam", 150);
    Player()->Set("boughtJam", 60);
    MakeHub();
    EXPECT_EQ(LabelText("mamma-current"), "90/100");
    EXPECT_EQ(Kitchen().GetLabelByName("mamma-current")->GetRotation(), 6);
}

}  // namespace
}  // namespace Vesk::testing

namespace Vesk::testing {
namespace {

// A game service whose most-jam board is scripted; it counts the refreshes asked of it.
class ScriptedBoards : public GameSharingService {
public:
    MostJamTable GetLeaderboardForMostJam(int count, const std::string& view) const override {
        // Counting comes before the choice: with emptyFetches 1 the first call returns an empty
        // table and the second the board. The counter and lastView are mutable because this
        // override is const.
        ++fetches;
        lastView = view;
        MostJamTable t = fetches <= emptyFetches ? MostJamTable{} : board;
        if (static_cast<int>(t.rows.size()) > count) t.rows.resize(static_cast<std::size_t>(count));
        return t;
    }
    void UpdateLeaderboardByTrackGuid(const std::string&, bool, bool reload) override {
        ++refreshes;
        if (reload) ++reloads;
    }
    // A refresh never reads as still running, so nothing has to wait for one before the next
    // fetch.
    std::optional<bool> IsLeaderboardUpdatingByTrackGuid(const std::string&) const override { return false; }
    MostJamTable board;
    int emptyFetches = 0;
    mutable int fetches = 0;
    mutable std::string lastView;
    int refreshes = 0, reloads = 0;
};

class KitchenBook : public KitchenScreen {
protected:
    // Builds the hub directly, signed in, with the given boards and a write that reports success
    // without saving.
    void MakeHubWith(ScriptedBoards& boards) {
        HubServices s;
        s.networkSeconds = [this] { return net_; };
        s.writeSaveData = [](const TablePtr&) { return true; };
        s.signedIn = [] { return true; };
        s.authorizing = [] { return false; };
        s.leaderboards = &boards;
        hub_ = std::make_unique<states::MenuState>(s);
    }
};

TEST_F(KitchenBook, TheRowsShowThePlayersPlaceInItsColour) {
    ScriptedBoards boards;
    boards.board.label = "Top";
    // Row i scores 500 - i, so the player's 498 at rank 3 matches the third row. The fifth name
    // carries a line break and a control character; on the screen the first becomes a space and
    // the second is gone.
    for (int i = 0; i < 12; ++i)
        boards.board.rows.push_back(
            {i == 4 ? std::string("Bad\nname\x01") : "P" + std::to_string(i), 500.0 - i});
    boards.board.currentGpgs.rank = 3;
    boards.board.currentGpgs.score = 498;
    MakeHubWith(boards);
    ASSERT_TRUE(Press(*Kitchen().GetButtonByName("toggle")));
    Frames(30);
    EXPECT_EQ(boards.lastView, "public");
    EXPECT_EQ(LabelText("head"), "Top");
    EXPECT_EQ(LabelText("record-holder1"), "1. P0");
    EXPECT_EQ(LabelText("jam-record1"), "500");
    EXPECT_EQ(LabelText("record-holder5"), "5. Bad name") << "names are plain text";
    EXPECT_EQ(LabelText("record-holder10"), "10. P9");
    EXPECT_EQ(LabelText("you"), "3. " + Text("xk87ea"));
    EXPECT_EQ(LabelText("your-jam"), "498");
    EXPECT_FALSE(Visible("no-data"));
    const auto own = KitchenInterface::kOwnColor;
    auto colour = [&](const char* id) { return Kitchen().GetLabelByName(id)->GetStyle().color; };
    // The third line takes the player's own colour, while the lines on either side of it keep a
    // channel at the full 255.
    EXPECT_EQ(colour("record-holder3").b, own.b);
    EXPECT_EQ(colour("jam-record3").r, own.r);
    EXPECT_EQ(colour("record-holder2").b, 255);
    EXPECT_EQ(colour("record-holder4").r, 255);
    EXPECT_EQ(boards.fetches, 1) << "a full board is not asked again";
}

// A board that lags behind the player's jars is refreshed twice at most, then shown as it is.
TEST_F(KitchenBook, ALaggingBoardIsAskedAgainTwiceAtMost) {
    struct Case {
        int emptyFetches;
        int fetches;
        bool rows;
    };
    // With 2 empty fetches the third still finds the rows; with 5 the asking stops after the third
    // and the book shows no data.
    const Case cases[] = {{1, 2, true}, {2, 3, true}, {5, 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.emptyFetches);
        // Equal to the player's 12 on the filled board, so that board no longer lags and ends the
        // asking.
        Player()->Set("totalJam", 12);
        ScriptedBoards boards;
        boards.board.rows = {{"A", 20}, {"B", 12}};
        boards.board.currentGpgs = {12, 2};
        boards.emptyFetches = c.emptyFetches;
        MakeHubWith(boards);
        ASSERT_TRUE(Press(*Kitchen().GetButtonByName("toggle")));
        Frames(40);
        EXPECT_EQ(boards.fetches, c.fetches);
        EXPECT_EQ(boards.refreshes, c.fetches);  // the one at the start and one per fetch again
        EXPECT_EQ(boards.reloads, c.fetches > 1 ? 1 : 0) << "only the first refresh reloads";
        EXPECT_EQ(Visible("no-data"), !c.rows);
        EXPECT_EQ(LabelText("record-holder2"), c.rows ? "2. B" : " ");
        // The hub holds a pointer to this turn's boards, so it is dropped before they are.
        hub_.reset();
    }
}

}  // namespace
}  // namespace Vesk::testing

namespace Vesk::testing {
namespace {

// The achievement manager comes after the hub's screens; jars cooked once it is there count.
TEST_F(KitchenScreen, JarsCountForTheAchievementsOnceTheManagerIsThere) {
    struct Case {
        bool ready;
        int steps;
    };
    for (const Case c : {Case{false, 0}, Case{true, 3}}) {
        SCOPED_TRACE(c.ready ? "manager built" : "placeholder");
        // Saved anew in each turn, because crediting clears the batch. At 9000 the target of 2800
        // is past, so the 3 remaining jars are handed out at once.
        SaveBatch(1000, 2800, 5, 3);
        net_ = 9000;
        HubServices s;
        s.networkSeconds = [this] { return net_; };
        s.writeSaveData = [](const TablePtr&) { return true; };
        bool ready = false;
        // Captured by reference, so the answer can change after the hub is built.
        s.achievementsReady = [&ready] { return ready; };
        hub_ = std::make_unique<states::MenuState>(s);
        // Built after the hub, as the start-up state does.
        auto manager = std::make_unique<RecordingAchievementManager>();
        // Taken before the move, which leaves manager null; the test reads the recorder through
        // this pointer while G() owns it.
        RecordingAchievementManager* recorder = manager.get();
        G().achievements = std::move(manager);
        G().achievementManagerIsPlaceholder = !c.ready;
        ready = c.ready;
        Kitchen().SetCurrentTime();
        Frames(1);
        EXPECT_EQ(Pot()->GetNumber("startTime"), 0);
        // The batch is over in both cases, but the placeholder gets no steps and the built manager
        // gets one for each of the 3 jars.
        EXPECT_EQ(recorder->CountOf("jarOf", "jam"), c.steps);
        hub_.reset();
        G().achievements.reset();
    }
}

}  // namespace
}  // namespace Vesk::testing
