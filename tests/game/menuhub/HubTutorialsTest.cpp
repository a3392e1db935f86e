/*
 * Takes the hub's four tutorials (first game, kitchen, character bought, change of world) through
 * their start conditions, their pointing fingers and their endings. The save data has to be ready
 * before Push(), because the push decides which tutorials start; afterwards Frames() lets their
 * tasks react, and the tests read finger nodes, task names and the flags in Tutorials(). A true
 * flag means that the tutorial is still to come, and ending it sets the flag to false. The kitchen
 * lesson has its own fixture, which opens the kitchen, and is moved on by taps on its banner.
 */
#include "HubFixture.h"
#include "engine/meta/Units.h"
#include "game/menus/screens/AreaScrollView.h"
#include "game/menus/screens/BuyCharacterInterface.h"
#include "game/menus/screens/CharacterSelectionInterface.h"
#include "game/menus/screens/ForegroundInterface.h"
#include "game/menus/screens/KitchenInterface.h"
#include "game/menus/screens/TrackSelectionInterface.h"
#include "game/menus/screens/WorldMap.h"
#include "game/ui/SkeletonAnimation.h"

namespace Vesk::testing {
namespace {

// Gives the sprite of a button, which is where most lookups here expect a finger to hang. The
// button has to exist, since its result is used without a null check.
NodePtr ImageOf(const std::shared_ptr<Interface>& screen, const std::string& button) {
    return screen->GetButtonByName(button)->GetSprite();
}

// Which tutorials a push of the hub starts.
TEST_F(HubTest, TutorialsStartWhenTheirConditionsHold) {
    // The four flags after the jam say which tutorials are still to come, beachWin grants the
    // medal, and the want fields name the tutorials that must run after the push.
    struct Case {
        const char* name;
        double ingredients, jam;
        bool firstGame, kitchen, characterBought, changeWorldMap;
        bool beachWin;
        bool wantFirst, wantKitchen, wantBought, wantChange;
    };
    // The kitchen needs more than 100 ingredients: 101 starts it and 100 does not. One jam is
    // enough for the character tutorial. The fresh save has all four flags set, yet only the first
    // game starts, as ingredients, jam and medal are missing.
    const Case cases[] = {
        {"fresh save", 0, 0, true, true, true, true, false, true, false, false, false},
        {"101 ingredients", 101, 0, false, true, false, false, false, false, true, false, false},
        {"100 ingredients", 100, 0, false, true, false, false, false, false, false, false, false},
        {"kitchen seen", 500, 0, false, false, false, false, false, false, false, false, false},
        {"one jam", 0, 1, false, false, true, false, false, false, false, true, false},
        {"no jam", 0, 0, false, false, true, false, false, false, false, false, false},
        {"beach won", 0, 0, false, false, false, true, true, false, false, false, true},
        {"beach won, island seen", 0, 0, false, false, false, false, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every value is written in every row, because the save data outlives the hub and would
        // otherwise carry over from the row before.
        Player()->Set("ingredients", c.ingredients);
        Player()->Set("jam", c.jam);
        Tutorials()->Set("firstGame", c.firstGame);
        Tutorials()->Set("kitchen", c.kitchen);
        Tutorials()->Set("characterBought", c.characterBought);
        Tutorials()->Set("changeWorldMap", c.changeWorldMap);
        // Clears the beach medal of an earlier row, which would otherwise still count as a win.
        G().data->Ensure("guids")->Ensure("medals")->Clear();
        if (c.beachWin) HoldMedal("medal_Beach_Track4_win");
        states::MenuState& hub = Push();
        EXPECT_EQ(hub.GetTasks().Has("first-game-tutorial"), c.wantFirst);
        EXPECT_EQ(hub.GetTasks().Has("kitchen-game-tutorial"), c.wantKitchen);
        // The overlay has to exist exactly when its task does; otherwise the hub would hold a
        // lesson that nothing runs.
        EXPECT_EQ(static_cast<bool>(hub.GetKitchenTutorial()), c.wantKitchen);
        EXPECT_EQ(hub.GetTasks().Has("character-bought-tutorial"), c.wantBought);
        EXPECT_EQ(hub.GetTasks().Has("change-worldmap-area-tutorial"), c.wantChange);
        // Only the presence of the fingers is asked here. Whether one shows is decided frame by
        // frame, which the later tests follow.
        EXPECT_EQ(static_cast<bool>(ImageOf(hub.GetTrackSelection(), "single")->GetChildByName("firstGame")),
                  c.wantFirst);
        EXPECT_EQ(static_cast<bool>(
                      ImageOf(hub.GetAreaScrollView(), "compass")->GetChildByName("change-area-compass")),
                  c.wantChange);
        // A pop alone keeps the hub for the next push, so it is deleted too; each row has to meet
        // the start conditions with a new one.
        G().manager->PopGameState();
        G().manager->DeleteGameState("MenuState");
        Frames(1);
        hub_.reset();
    }
}

// The first-game fingers: on the map at the area's first track, and on "single" while the first
// track is selected, else on "previous". A second push makes no second finger.
TEST_F(HubTest, TheFirstGameFingersPointTheWay) {
    // Chosen before the push, which places the map finger. The first game itself is not set up
    // here: the fixture's save has it still to come.
    G().data->Set("selectedArea", "Fennokhouse");
    states::MenuState& hub = Push();
    // The finger belongs to the inner container of the scroll view, so it moves along with the
    // map.
    auto map = hub.GetWorldMap()->GetScrollViewByName("worldmap")->GetInnerContainer();
    auto finger = map->GetChildByName("firstGame");
    ASSERT_TRUE(finger);
    // The x value is taken as it stands, less 0.01, which gives 0.152, while y is a share of the
    // screen's height and is scaled by Units::GetTop().
    EXPECT_NEAR(finger->GetX(), 0.162 - 0.01, 1e-9);
    EXPECT_NEAR(finger->GetY(), 0.329 * Units::GetTop(), 1e-9);
    // Both fingers exist from the push on and are only shown or hidden later, so these two
    // pointers stay good for the checks below.
    auto single = ImageOf(hub.GetTrackSelection(), "single")->GetChildByName("firstGame");
    auto previous = ImageOf(hub.GetTrackSelection(), "previous")->GetChildByName("firstGame");
    hub.SelectTrack("Track1", "Fennokhouse");
    Frames(1);
    EXPECT_TRUE(single->IsVisible());
    EXPECT_FALSE(previous->IsVisible());
    // Track2 is not the first track, so the finger moves to "previous", the way back to Track1.
    hub.SelectTrack("Track2", "Fennokhouse");
    Frames(1);
    EXPECT_FALSE(single->IsVisible());
    EXPECT_TRUE(previous->IsVisible());
    // Popped but not deleted: the second push meets the same map node, where a second finger could
    // pile up, and the hub reference stays usable.
    G().manager->PopGameState();
    Frames(1);
    G().manager->PushGameState("MenuState");
    int fingers = 0;
    // Counted by id, as a lookup by name would not tell one finger from two.
    for (const auto& child : map->GetChildren()) fingers += child->GetId() == "firstGame";
    EXPECT_EQ(fingers, 1);
    // Ending the tutorial takes the fingers away and clears the flag, so that a later push does
    // not start it again.
    hub.RemoveTutorialFirstGame();
    EXPECT_FALSE(map->GetChildByName("firstGame"));
    EXPECT_FALSE(ImageOf(hub.GetTrackSelection(), "single")->GetChildByName("firstGame"));
    EXPECT_FALSE(Tutorials()->GetBool("firstGame"));
}

// An area without a first track gets no map finger, and says so; the other fingers stay.
TEST_F(HubTest, AnAreaWithoutTrack1GetsNoMapFinger) {
    G().data->Set("selectedArea", "Hat");
    // The line is written during the push, so the capture has to exist before it.
    LogCapture log;
    states::MenuState& hub = Push();
    EXPECT_TRUE(
        log.Contains("MenuState: the area Hat has no Track1 on the map; no map finger for the first game"));
    EXPECT_FALSE(
        hub.GetWorldMap()->GetScrollViewByName("worldmap")->GetInnerContainer()->GetChildByName("firstGame"));
    // A missing map position costs only the map finger; the rest of the tutorial still starts.
    EXPECT_TRUE(ImageOf(hub.GetTrackSelection(), "single")->GetChildByName("firstGame"));
}

// The character-bought fingers follow the panel, the buy panel and the jam.
TEST_F(HubTest, TheCharacterBoughtFingersFollowThePanel) {
    // The jam has to be there before the push, or the tutorial would not start at all.
    Player()->Set("jam", 3);
    Tutorials()->Set("firstGame", false);
    states::MenuState& hub = Push();
    // One name serves the task and all three of its fingers.
    const std::string name = "character-bought-tutorial";
    // The fingers mark the way to the purchase: a on the menu button that opens the panel, b on
    // pirra's stamp, c on the jam button of the buy panel.
    auto a = ImageOf(hub.GetForeground(), "charSelOpen")->GetChildByName(name);
    auto stamp = hub.GetCharacterScrollView()->GetCharacterButton("pirra");
    NodePtr pirra = stamp ? stamp->GetSprite() : nullptr;
    ASSERT_TRUE(a && pirra);
    auto b = pirra->GetChildByName(name);
    auto c = ImageOf(hub.GetCharacterScrollView()->GetBuyCharacterInterface(), "jam")->GetChildByName(name);
    ASSERT_TRUE(b && c);
    Frames(1);
    EXPECT_TRUE(a->IsVisible());
    EXPECT_FALSE(b->IsVisible());
    // The panel counts as open at 0, so the finger moves from the menu button to the stamp in the
    // next frame.
    hub.GetCharacterScrollView()->SetY(0);
    Frames(1);
    EXPECT_FALSE(a->IsVisible());
    EXPECT_TRUE(b->IsVisible());
    hub.GetCharacterScrollView()->OpenBuyCharacter("pirra");
    Frames(1);
    EXPECT_FALSE(b->IsVisible()) << "the buy panel is over it";
    EXPECT_TRUE(c->IsVisible());
    // The tutorial is about pirra, so its last finger has to hide while the buy panel offers sulo.
    hub.GetCharacterScrollView()->OpenBuyCharacter("sulo");
    Frames(1);
    EXPECT_FALSE(c->IsVisible()) << "another character on the buy panel";
    hub.GetCharacterScrollView()->OpenBuyCharacter("pirra");
    hub.GetCharacterScrollView()->SetY(Units::GetTop());
    // With the panel away again, the finger on the menu button would come back; it stays hidden
    // because there is no jam to spend.
    Player()->Set("jam", 0);
    Frames(1);
    EXPECT_FALSE(a->IsVisible());
    EXPECT_FALSE(b->IsVisible());
    EXPECT_TRUE(c->IsVisible()) << "the buy panel's finger does not follow the jam";
    // Buying pirra ends it.
    Player()->Set("jam", 3);
    // Undoes the closed panel and the empty purse for the purchase: 3 jam, the buy panel showing
    // pirra, and the character panel at 0.
    hub.GetCharacterScrollView()->OpenBuyCharacter("pirra");
    hub.GetCharacterScrollView()->GetBuyCharacterInterface()->SetVisible(true);
    hub.GetCharacterScrollView()->SetY(0);
    auto buy = hub.GetCharacterScrollView()->GetBuyCharacterInterface();
    Press(*buy->GetButtonByName("jam"));
    // The jam banner asks first; its confirmation pays, and the count-down runs.
    auto banner = std::dynamic_pointer_cast<BuyCharacterInterface>(buy);
    // The cast gives null for any other type, and the && keeps the button from being asked of a
    // null pointer.
    ASSERT_TRUE(banner && banner->GetBannerButton("button1"));
    Press(*banner->GetBannerButton("button1"));
    // Enough frames for the count-down to run out; the end of the tutorial and the payment are
    // checked only after it.
    Frames(200);
    EXPECT_FALSE(hub.GetTasks().Has(name));
    EXPECT_FALSE(Tutorials()->GetBool("characterBought"));
    // Pirra costs 3 jam, so the 3 set above leave exactly 0.
    EXPECT_DOUBLE_EQ(Player()->GetNumber("jam"), 0);
    EXPECT_FALSE(ImageOf(hub.GetForeground(), "charSelOpen")->GetChildByName(name));
}

// The change-of-world fingers move from the compass to the island while the area list is open.
TEST_F(HubTest, TheChangeOfWorldFingersFollowTheAreaList) {
    Tutorials()->Set("firstGame", false);
    // Held before the push, since the medal is what lets this tutorial start.
    HoldMedal("medal_Beach_Track4_win");
    states::MenuState& hub = Push();
    auto compass = ImageOf(hub.GetAreaScrollView(), "compass")->GetChildByName("change-area-compass");
    // This finger hangs below the "area" child of the island's button instead of its sprite, so
    // ImageOf() cannot find it.
    auto island = hub.GetAreaScrollView()
                      ->GetButtonByName("ZappelsIsland")
                      ->GetChildByName("area")
                      ->GetChildByName("change-area-zappi");
    ASSERT_TRUE(compass && island);
    Frames(1);
    EXPECT_TRUE(compass->IsVisible());
    EXPECT_FALSE(island->IsVisible());
    hub.GetAreaScrollView()->Open();
    Frames(1);
    EXPECT_FALSE(compass->IsVisible());
    EXPECT_TRUE(island->IsVisible());
    // Choosing the island ends the tutorial within the press itself: no frame runs before the task
    // and the flag are checked.
    Press(*hub.GetAreaScrollView()->GetButtonByName("ZappelsIsland"));
    EXPECT_FALSE(hub.GetTasks().Has("change-worldmap-area-tutorial"));
    EXPECT_FALSE(Tutorials()->GetBool("changeWorldMap"));
}

// Fixture for the kitchen lesson. Open() leaves the lesson waiting for its first tap with the
// kitchen on screen, and Banner() gives one tap.
class Kitchen : public HubTest {
protected:
    // Everything before Push() is a start condition: 101 is just over the limit of 100
    // ingredients, and the first game is out of the way. The twenty frames afterwards let the
    // kitchen slide in fully.
    states::MenuState& Open() {
        Player()->Set("ingredients", 101);
        Tutorials()->Set("firstGame", false);
        script_.networkSeconds = 1800000000;  // the kitchen cooks only once the time is known
        states::MenuState& hub = Push();
        hub.GetForeground()->ToggleBetweenMenus(hub.GetForeground()->GetButtonByName("kitchen"));
        Frames(20);
        return hub;
    }
    // Works only while the lesson lives, because the overlay is dereferenced unchecked.
    void Banner(states::MenuState& hub) { Press(*hub.GetKitchenTutorial()->GetButtonByName("banner")); }
};

// The tasks that must be gone once the lesson has ended. A task added to the lesson has to be
// listed here too, or one left running would go unnoticed.
const char* const kKitchenTasks[] = {
    "kitchen-tutorial-state",        "kitchen-game-tutorial",         "rotate-kitchen-banner",
    "rotate-tutorial-jam",           "scale-tutorial-halo",           "hide-tutorial-banner",
    "kitchen-tutorial-ingredient-x", "kitchen-tutorial-ingredient-y", "hide-ingredient-tutorial"};

// The lesson runs its seven steps with a tap to start; taps shorten every pause to a frame, and
// the order stays.
TEST_F(Kitchen, TheStepsRunInOrderAndTapsShortenThePauses) {
    states::MenuState& hub = Open();
    auto overlay = hub.GetKitchenTutorial();
    ASSERT_TRUE(overlay);
    EXPECT_FALSE(overlay->GetLabelByName("plus")->IsVisible());
    Banner(hub);
    // Holds each step once, when it is first seen at the end of a frame. A step passed within a
    // frame never appears, which is why 6 is absent between 5 and 7.
    std::vector<int> seen;
    // The limit of 40 frames keeps a lesson that has got stuck from looping forever.
    for (int f = 0; f < 40 && hub.GetKitchenTutorialStep() < 7; ++f) {
        Frames(1);
        if (seen.empty() || seen.back() != hub.GetKitchenTutorialStep())
            seen.push_back(hub.GetKitchenTutorialStep());
        // A tap after every frame cuts short the pause that the step has just begun, so the next
        // frame can go on.
        Banner(hub);
    }
    // One frame a step: step 0 acts on the first frame, the last step ends the sequence at once.
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 5, 7}));
    // The pieces of the recipe, hidden at the start, have to stay on screen when the steps are
    // over, although the pauses were cut.
    EXPECT_TRUE(overlay->GetLabelByName("plus")->IsVisible());
    EXPECT_TRUE(overlay->GetLabelByName("eg")->IsVisible());
    EXPECT_TRUE(overlay->GetSpriteByName("jam")->IsVisible());
    EXPECT_TRUE(hub.GetTasks().Has("rotate-tutorial-jam"));
    // The tap after the last step sends the banner away and points at "cook".
    Banner(hub);
    // Gives the banner time to shrink, so its scale can be compared with exactly 0.
    Frames(30);
    EXPECT_DOUBLE_EQ(overlay->GetButtonByName("banner")->GetScale(), 0);
    EXPECT_TRUE(ImageOf(hub.GetKitchenInterface(), "cook")->GetChildByName("kitchen-tutorial")->IsVisible());
    Press(*hub.GetKitchenInterface()->GetButtonByName("cook"));
    // The lesson ends once the pot has filled (two seconds of frames).
    Frames(100);
    EXPECT_FALSE(hub.GetKitchenTutorial());
    EXPECT_FALSE(Tutorials()->GetBool("kitchen"));
    EXPECT_TRUE(ImageOf(hub.GetForeground(), "exit")->GetChildByName("back-tutorial"))
        << "the kitchen is open";
}

// Ended in the middle of its steps (the looped pot sound playing), the lesson leaves no task of its
// own, no overlay in the kitchen, and no sound.
TEST_F(Kitchen, EndedMidSequenceLeavesNothingBehind) {
    states::MenuState& hub = Open();
    // A weak pointer, so that the test itself does not keep the overlay alive and expired() can
    // show whether anything else does.
    std::weak_ptr<Interface> overlay = hub.GetKitchenTutorial();
    Banner(hub);
    // No taps follow the first one, so the pauses run at full length; 200 frames is only the limit
    // for a lesson that never reaches step 2.
    for (int f = 0; f < 200 && hub.GetKitchenTutorialStep() < 2; ++f) Frames(1);
    ASSERT_EQ(hub.GetKitchenTutorialStep(), 2) << "the pot fills, its sound loops";
    ASSERT_TRUE(hub.GetTasks().Has("kitchen-tutorial-state"));
    // Counted beforehand, so that exactly one stop can be put down to the ending.
    const int stops = G().audioEngine->CountCalls("StopAllEffects");
    hub.RemoveTutorialKitchen();
    for (const char* task : kKitchenTasks) EXPECT_FALSE(hub.GetTasks().Has(task)) << task;
    EXPECT_EQ(G().audioEngine->CountCalls("StopAllEffects"), stops + 1);
    EXPECT_FALSE(hub.GetKitchenInterface()->GetChildByName("kitchen-tutorial"));
    EXPECT_TRUE(overlay.expired()) << "nothing holds the overlay";
    // Long enough for a forgotten pause to run out and act; the step has to stay at 0 afterwards.
    Frames(100);  // nothing of the lesson runs on
    EXPECT_EQ(hub.GetKitchenTutorialStep(), 0);
    EXPECT_FALSE(ImageOf(hub.GetForeground(), "kitchen")->GetChildByName("kitchen-tutorial"));
}

// With the kitchen closed its end shows no back-button finger.
TEST_F(Kitchen, EndedWithTheKitchenClosedNoBackFinger) {
    states::MenuState& hub = Open();
    // Open() has opened the kitchen, so the same button now closes it, and the frames let it slide
    // away before the lesson ends.
    hub.GetForeground()->ToggleBetweenMenus(hub.GetForeground()->GetButtonByName("kitchen"));
    Frames(20);
    hub.RemoveTutorialKitchen();
    EXPECT_FALSE(ImageOf(hub.GetForeground(), "exit")->GetChildByName("back-tutorial"));
}

}  // namespace
}  // namespace Vesk::testing
