#include "HubFixture.h"
#include "engine/meta/Units.h"
#include "game/menus/screens/CharacterSelectionInterface.h"
#include "game/menus/screens/ForegroundInterface.h"
#include "game/menus/screens/HatInterface.h"
#include "game/menus/screens/WorldMap.h"

namespace Vesk::testing {
namespace {

int ChildrenNamed(const NodePtr& parent, const std::string& id) {
    int n = 0;
    for (const auto& child : parent->GetChildren()) n += child->GetId() == id;
    return n;
}

// The touch the player gives a pop-up, where it stands now.
bool Touch(const std::shared_ptr<Button>& button) {
    const Vec2 size = button->GetContentSize();
    const Vec2 at = button->NodeToSceneTransform().Apply({size.x / 2, size.y / 2});
    TouchEvent touch{1, at.x, at.y};
    if (!button->OnTouchBegan(touch)) return false;
    button->OnTouchEnded(touch);
    return true;
}

// An item pop-up enters (not touchable), waits breathing over the blocker, and leaves after a
// touch; every phase has its own tasks, and a second pop-up of the key does nothing in any phase.
TEST_F(HubTest, AnItemPopUpEntersWaitsAndLeaves) {
    states::MenuState& hub = Push();
    // The content task hides the blocker once, after its first half second.
    Frames(30);
    const std::string key = "emerald-enable-item";
    auto blocker = hub.GetForeground()->GetButtonByName("background");
    hub.EnableItem("emerald", "5");
    auto button = hub.GetPopUpButton(key);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->GetParent(), hub.GetRoot());
    EXPECT_DOUBLE_EQ(button->GetLocalZ(), 100);
    struct Phase {
        int frames;  // frames of 25 ms before the look
        bool entering, waiting;
    };
    const Phase entrance[] = {{1, true, false}, {30, true, false}, {45, false, true}, {40, false, true}};
    for (const Phase& p : entrance) {
        Frames(p.frames);
        EXPECT_EQ(hub.GetTasks().Has(key), p.entering) << p.frames;
        EXPECT_EQ(hub.GetTasks().Has(key + "-animate"), p.waiting) << p.frames;
        EXPECT_TRUE(blocker->IsVisible());
        // Asked again while up: nothing new is built.
        hub.EnableItem("emerald", "7");
        EXPECT_EQ(ChildrenNamed(hub.GetRoot(), "emerald"), 1);
    }
    EXPECT_NEAR(button->GetX(), 0.5, 1e-9);
    EXPECT_NEAR(button->GetY(), Units::GetTop() / 2, 1e-9);
    EXPECT_GE(button->GetScale(), 0.9);
    EXPECT_LE(button->GetScale(), 1.0 + 25.0 / 10000 + 1e-9);
    EXPECT_TRUE(Touch(button));
    EXPECT_FALSE(blocker->IsVisible());
    EXPECT_FALSE(hub.GetTasks().Has(key + "-animate"));
    EXPECT_TRUE(hub.GetTasks().Has(key)) << "leaving";
    hub.EnableItem("emerald", "7");
    EXPECT_EQ(ChildrenNamed(hub.GetRoot(), "emerald"), 1) << "none while it leaves";
    Frames(40);
    EXPECT_FALSE(hub.PopUpBusy(key));
    EXPECT_EQ(ChildrenNamed(hub.GetRoot(), "emerald"), 0);
    EXPECT_FALSE(button->GetParent());
    for (const char* suffix : {"", "-move-x", "-move-y", "-scale", "-rotate", "-animate"})
        EXPECT_FALSE(hub.GetTasks().Has(key + suffix)) << suffix;
    // Without an end point an item flies to the kitchen button, at the top of the screen.
    auto kitchen = hub.GetForeground()->GetButtonByName("kitchen");
    EXPECT_NEAR(button->GetX(), kitchen->GetScreenX() + Units::ToNormalized(kitchen->GetContentSize().x) / 2,
                1e-9);
    EXPECT_NEAR(button->GetY(), Units::GetTop(), 1e-9);
    // Once gone, the key is free again.
    hub.EnableItem("emerald", "7");
    EXPECT_EQ(ChildrenNamed(hub.GetRoot(), "emerald"), 1);
}

// Pop-ups of different kinds run side by side; an unknown kind builds nothing and says so.
TEST_F(HubTest, PopUpsOfDifferentKindsAreIndependent) {
    states::MenuState& hub = Push();
    hub.EnableItem("emerald", "1", {}, {}, states::MenuState::EndPoint{0.8, Units::GetTop()});
    Frames(10);
    hub.EnableItem("ingredients", "100");
    Frames(80);
    ASSERT_TRUE(hub.GetTasks().Has("emerald-enable-item-animate"));
    ASSERT_TRUE(hub.GetTasks().Has("ingredients-enable-item-animate"));
    auto emerald = hub.GetPopUpButton("emerald-enable-item");
    EXPECT_TRUE(Touch(emerald));
    Frames(40);
    EXPECT_NEAR(emerald->GetX(), 0.8, 1e-9) << "to the given end point";
    EXPECT_FALSE(hub.PopUpBusy("emerald-enable-item"));
    EXPECT_TRUE(hub.GetTasks().Has("ingredients-enable-item-animate")) << "the other still waits";
    LogCapture log;
    hub.EnableItem("marbles", "3");
    EXPECT_TRUE(log.Contains("MenuState: no pop-up marbles in data/game/res/menuItems/item-buttons.xml"));
    EXPECT_FALSE(hub.PopUpBusy("marbles-enable-item"));
}

// A character pop-up unlocks its character once, however many touches reach it, and opens the
// character panel; a character already enabled gets no pop-up.
TEST_F(HubTest, ACharacterPopUpUnlocksOnce) {
    states::MenuState& hub = Push();
    Frames(1);
    hub.EnableCharacter("fennoktroll", "owned-one");
    EXPECT_FALSE(hub.PopUpBusy("owned-one")) << "the first character is the player's from the start";
    hub.EnableCharacter("gorsel", "found-gorsel");
    ASSERT_TRUE(hub.PopUpBusy("found-gorsel"));
    auto button = hub.GetPopUpButton("found-gorsel");
    Frames(30);
    Touch(button);  // while it enters
    EXPECT_FALSE(G().data->Ensure("guids")->Ensure("pc")->Get(GuidKey("pc_gorsel")).Truthy())
        << "but does nothing before it waits";
    Frames(80);
    LogCapture log;
    EXPECT_TRUE(Touch(button));
    EXPECT_TRUE(Touch(button));
    int unlocks = 0;
    for (const std::string& line : log.Lines()) unlocks += line == "Character unlocked: gorsel";
    EXPECT_EQ(unlocks, 1);
    EXPECT_TRUE(G().data->Ensure("guids")->Ensure("pc")->Get(GuidKey("pc_gorsel")).Truthy());
    Frames(40);
    EXPECT_DOUBLE_EQ(hub.GetCharacterScrollView()->GetY(), 0) << "the character panel opened";
    hub.EnableCharacter("gorsel", "found-gorsel-again");
    EXPECT_FALSE(hub.PopUpBusy("found-gorsel-again"));
}

// A list of characters comes one pop-up at a time, each after the one before has been unlocked.
TEST_F(HubTest, CharactersComeOneAfterTheOther) {
    states::MenuState& hub = Push();
    Frames(1);
    G().data->Ensure("guids")->Ensure("pc")->Set(GuidKey("pc_wandrel"), true);
    hub.GetCharacterScrollView()->UpdateLabels();
    hub.EnableCharacters({{"gorsel", "c1"}, {"wandrel", "c2"}, {"whimpet", "c3"}});
    hub.EnableCharacters({{"sulo", "c4"}});  // dropped: a list is running
    Frames(80);
    EXPECT_TRUE(hub.PopUpBusy("c1"));
    EXPECT_FALSE(hub.PopUpBusy("c3"));
    EXPECT_TRUE(Touch(hub.GetPopUpButton("c1")));
    Frames(2);
    EXPECT_FALSE(hub.PopUpBusy("c2")) << "wandrel is already the player's";
    EXPECT_TRUE(hub.PopUpBusy("c3"));
    Frames(80);
    EXPECT_TRUE(Touch(hub.GetPopUpButton("c3")));
    Frames(40);
    EXPECT_FALSE(hub.GetTasks().Has("CreateCharacterPostMarks"));
    EXPECT_FALSE(hub.PopUpBusy("c4"));
}

// A track pop-up finds its track by area and uid; a uid that several areas use, without an area,
// scrolls nothing.
TEST_F(HubTest, ATrackPopUpFindsItsTrackByAreaAndUid) {
    struct Case {
        const char* name;
        std::optional<std::string> area;
        bool found;
    };
    const Case cases[] = {{"with its area", std::string("Beach"), true}, {"uid alone", std::nullopt, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        states::MenuState& hub = Push();
        Frames(1);
        hub.GetForeground()->ToggleBetweenMenus(hub.GetForeground()->GetButtonByName("hat"));
        Frames(20);
        hub.EnableTrack("Track2", "nq49br", {}, "fennokHatTrack", {}, {}, c.area);
        Frames(80);
        LogCapture log;
        EXPECT_TRUE(Touch(hub.GetPopUpButton("Track2-enable-track")));
        EXPECT_EQ(log.Contains("Found track: Track2"), c.found);
        EXPECT_EQ(log.Contains("WorldMap: move to 80.000000, 8.000000 in 2.000000 s"), c.found);
        Frames(40);
        EXPECT_EQ(hub.GetHatInterface()->GetY() > 0, c.found) << "the hat closes for a found track";
        G().manager->PopGameState();
        G().manager->DeleteGameState("MenuState");
        Frames(1);
        hub_.reset();
    }
}

}  // namespace
}  // namespace Vesk::testing
