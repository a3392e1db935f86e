/*
 * Checks the menu hub as a whole: how its screens are stacked and created, which of them show, how
 * the panels slide, and how jam, ownership, achievements and invitations change what is displayed.
 * The tests that need a hub get it from Push(), change the save data, script_ or a panel's
 * position, and then read nodes, tasks or the log. What shows is worked out while frames run, so a
 * test that moves a panel or changes the script on a living hub needs at least one Frames() call
 * before it looks.
 */
#include <functional>
#include <pugixml.hpp>

#include "HubFixture.h"
#include "engine/core/Error.h"
#include "engine/meta/Units.h"
#include "game/menus/UpdateInterface.h"
#include "game/menus/screens/AreaScrollView.h"
#include "game/menus/screens/CharacterSelectionInterface.h"
#include "game/menus/screens/CommercialInterface.h"
#include "game/menus/screens/ForegroundInterface.h"
#include "game/menus/screens/HatInterface.h"
#include "game/menus/screens/InviteInterface.h"
#include "game/menus/screens/KitchenInterface.h"
#include "game/menus/screens/OptionInterface.h"
#include "game/menus/screens/TrackSelectionInterface.h"
#include "game/menus/screens/WorldMap.h"
#include "game/raceui/LoadingScreen.h"

namespace Vesk::testing {
namespace {

// Every screen hangs from the hub's root at its own depth, so the panels cover the map and the
// foreground covers the panels.
TEST_F(HubTest, EveryScreenIsBuiltOnceAtItsDepth) {
    states::MenuState& hub = Push();
    // One expected child of the root. The name only labels a failure; z is the local depth that
    // decides which screen covers which.
    struct Want {
        const char* name;
        std::shared_ptr<Node> node;
        double z;
    };
    // The update dialog at 20 lies over everything else, the loading screen at 14 included. The
    // character panel and the options share depth 8, which works as long as only one panel is open
    // at a time.
    const Want wants[] = {
        {"update dialog", hub.GetUpdateInterface(), 20},
        {"world map", hub.GetWorldMap(), 1},
        {"area panel", hub.GetAreaScrollView(), 3},
        {"track selection", hub.GetTrackSelection(), 6},
        {"bottom strip", hub.GetCommercialInterface(), 7},
        {"character panel", hub.GetCharacterScrollView(), 8},
        {"options", hub.GetOptionsView(), 8},
        {"kitchen", hub.GetKitchenInterface(), 10},
        {"hat", hub.GetHatInterface(), 11},
        {"foreground", hub.GetForeground(), 12},
        {"invitations", hub.GetInviteInterface(), 13},
        {"loading screen", hub.GetLoadingScreen(), 14},
    };
    for (const Want& w : wants) {
        SCOPED_TRACE(w.name);
        // Ends the test on a missing screen, since the next lines dereference the node.
        ASSERT_TRUE(w.node);
        // Local depths order siblings only, so the numbers mean something just when each screen is
        // a direct child of the root.
        EXPECT_EQ(w.node->GetParent(), hub.GetRoot());
        EXPECT_DOUBLE_EQ(w.node->GetLocalZ(), w.z);
    }
    EXPECT_FALSE(hub.GetUpdateInterface()->IsVisible());
    // The four panels wait above the screen.
    for (const std::shared_ptr<Interface>& panel :
         {std::static_pointer_cast<Interface>(hub.GetCharacterScrollView()),
          std::static_pointer_cast<Interface>(hub.GetOptionsView()),
          std::static_pointer_cast<Interface>(hub.GetKitchenInterface()),
          std::static_pointer_cast<Interface>(hub.GetHatInterface())})
        EXPECT_DOUBLE_EQ(panel->GetY(), Units::GetTop()) << panel->GetId();
    // The expected count is read from the catalogue itself, so adding a character there needs no
    // change here.
    pugi::xml_document catalogue;
    ASSERT_TRUE(catalogue.load_file(SourcePath("data/game/res/menuItems/character-data.xml").c_str()));
    std::size_t records = 0;
    // Only elements count as records; text or other nodes between them are passed over.
    for (const auto& child : catalogue.document_element().children())
        records += child.type() == pugi::node_element;
    EXPECT_EQ(hub.GetCharacterData().size(), records) << "one record per character of the catalogue";
    EXPECT_TRUE(hub.GetCharacterData().count("pirra"));
}

// A screen of the hub cannot be built without it.
TEST_F(HubTest, AScreenWithoutItsHubIsRefused) {
    // The kitchen's description serves for every screen: what is missing from the parameters has
    // to be noticed whatever the xml holds.
    auto doc = Interface::LoadDescription("data/game/res/menuItems/kitchen-interface.xml");
    ASSERT_TRUE(doc);
    // className is the trace label, the key for a screen's own wording and, without such an entry,
    // a part of the expected message, so its spelling matters.
    struct Case {
        const char* className;
        std::function<void(const MenuScreenParams&)> build;
    };
    const Case cases[] = {
        {"WorldMap interface", [](const MenuScreenParams& p) { WorldMap::Create(p); }},
        {"AreaScrollView interface", [](const MenuScreenParams& p) { AreaScrollView::Create(p); }},
        {"TrackSelection interface", [](const MenuScreenParams& p) { TrackSelectionInterface::Create(p); }},
        {"CommercialInterface", [](const MenuScreenParams& p) { CommercialInterface::Create(p); }},
        {"options interface", [](const MenuScreenParams& p) { OptionInterface::Create(p); }},
        {"KitchenInterface", [](const MenuScreenParams& p) { KitchenInterface::Create(p); }},
        {"ForegroundInterface", [](const MenuScreenParams& p) { ForegroundInterface::Create(p); }},
        {"InviteInterface", [](const MenuScreenParams& p) { InviteInterface::Create(p); }},
        {"CharacterSelectionInterface",
         [](const MenuScreenParams& p) {
             // The empty braces leave out the character data as well as the hub, so the message
             // tells which of the two is checked first.
             CharacterSelectionInterface::Create(CharacterSelectionParams{p, {}});
         }},
        {"HatInterface",
         [](const MenuScreenParams& p) {
             // The hat screen gets the same empty data, yet it is expected to complain about the
             // missing hub.
             HatInterface::Create(CharacterSelectionParams{p, {}});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        // Only the description is filled in; the hub keeps its default value, which is the
        // omission being tested.
        MenuScreenParams p;
        p.xml = doc->document_element();
        try {
            c.build(p);
            // Reached only if Create() returned normally. An exception of a type other than Error
            // is not caught here and fails the test as well.
            ADD_FAILURE() << "built without a hub";
        } catch (const Error& e) {
            // Each screen's own wording, as its players' logs know it.
            const std::map<std::string, std::string> own = {
                {"KitchenInterface", "Missing parameter: `menuState` required by kitchen interface."},
                {"HatInterface", "Missing parameter: `menuState` required by hat interface."},
                // The panel asks for its character data first.
                {"CharacterSelectionInterface", "CharacterSelectionInterface should have parameter `characterData`"}};
            // The text is compared whole, including backquotes and full stop. "WorldMap interface"
            // has no entry, so it must give "Missing parameter: `menuState` required by WorldMap
            // interface."
            const auto named = own.find(c.className);
            EXPECT_EQ(std::string(e.what()), named != own.end() ? named->second
                                                                : std::string("Missing parameter: `menuState` required by ") +
                                                                      c.className + ".");
        }
    }
}

// What shows under the panels: an open panel hides the map, the area panel and the track
// selection; otherwise an open track selection hides the map and the area panel.
TEST_F(HubTest, ThePanelsAndTheTrackSelectionDecideWhatShows) {
    states::MenuState& hub = Push();
    // selection is the state before the frame and selectionAfter the one after it. They differ
    // where a panel closes a track selection that was showing.
    struct Case {
        const char* name;
        const char* openPanel;  // the foreground button whose panel is open; nullptr: none
        bool selection;         // the track selection was showing
        bool map, area, selectionAfter;
    };
    // In "options over the selection" the track selection starts out showing and the options panel
    // is put on screen; after one frame the map, the area panel and the track selection are all
    // hidden.
    const Case cases[] = {
        {"nothing open", nullptr, false, true, true, false},
        {"track selection", nullptr, true, false, false, true},
        {"character panel", "charSelOpen", false, false, false, false},
        {"options over the selection", "options", true, false, false, false},
        {"kitchen", "kitchen", false, false, false, false},
        {"hat", "hat", true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one hub, so every panel is put back above the screen first; otherwise the
        // panel opened by one row would still be open in the next.
        for (const char* id : {"charSelOpen", "options", "kitchen", "hat"})
            hub.GetForeground()->GetPanelFor(id)->SetY(Units::GetTop());
        // Set both ways, because an earlier row may have left the track selection showing or
        // hidden.
        if (c.selection)
            hub.GetTrackSelection()->Show();
        else
            hub.GetTrackSelection()->Hide();
        // Placing a panel at 0 makes it count as open without running its slide, so a single frame
        // is enough for the hub to react.
        if (c.openPanel) hub.GetForeground()->GetPanelFor(c.openPanel)->SetY(0);
        Frames(1);
        EXPECT_EQ(hub.GetWorldMap()->IsVisible(), c.map);
        EXPECT_EQ(hub.GetAreaScrollView()->IsVisible(), c.area);
        EXPECT_EQ(hub.GetTrackSelection()->IsVisible(), c.selectionAfter);
    }
    // A panel opened over the track selection leaves the map showing when it slides away.
    hub.GetForeground()->GetPanelFor("hat")->SetY(Units::GetTop());
    // The last row left the hat over a track selection that had been showing. If that selection
    // came back now, the map would be hidden again, so a visible map proves that it was closed for
    // good.
    Frames(1);
    EXPECT_TRUE(hub.GetWorldMap()->IsVisible());
}

// The foreground opens one panel at a time and closes it again; the exit button closes an open
// panel before it leaves the menus.
TEST_F(HubTest, TheForegroundSlidesOnePanelAtATime) {
    states::MenuState& hub = Push();
    auto fg = hub.GetForeground();
    fg->ToggleBetweenMenus(fg->GetButtonByName("kitchen"));
    // Twenty frames are enough for a slide to finish, so the position can be compared with its end
    // value rather than with something midway.
    Frames(20);
    EXPECT_DOUBLE_EQ(hub.GetKitchenInterface()->GetY(), 0);
    // The kitchen is still open here and nobody closes it; asking for the hat has to send it away.
    fg->ToggleBetweenMenus(fg->GetButtonByName("hat"));
    Frames(20);
    EXPECT_DOUBLE_EQ(hub.GetHatInterface()->GetY(), 0);
    EXPECT_DOUBLE_EQ(hub.GetKitchenInterface()->GetY(), Units::GetTop()) << "the kitchen made way";
    // The button of a panel that is already open closes it, and no other panel takes its place.
    fg->ToggleBetweenMenus(fg->GetButtonByName("hat"));
    Frames(20);
    EXPECT_DOUBLE_EQ(hub.GetHatInterface()->GetY(), Units::GetTop());
    fg->ToggleBetweenMenus(fg->GetButtonByName("options"));
    Frames(20);
    // The options are open at this point, so this press may only slide them away and must leave
    // the hub on top of the state stack.
    fg->PressExit();
    Frames(20);
    EXPECT_DOUBLE_EQ(hub.GetOptionsView()->GetY(), Units::GetTop());
    EXPECT_EQ(G().manager->GetTopGameState(), &hub) << "the first press only closed the panel";
    // With no panel left to close, the same press leaves the menus. The test asks only that the
    // hub is no longer on top, not which state follows.
    fg->PressExit();
    Frames(1);
    EXPECT_NE(G().manager->GetTopGameState(), &hub);
}

// Finds the picture on a character's stamp, which is the node that carries the ribbon. It gives
// null for an id without a stamp, and the ribbon test uses the result unchecked, so it may only
// ask for characters the panel has.
NodePtr StampImage(states::MenuState& hub, const std::string& id) {
    auto stamp = hub.GetCharacterScrollView()->GetCharacterButton(id);
    return stamp ? stamp->GetSprite() : nullptr;
}

// Jam ribbons: a jam character is marked while the jam reaches its price and it is not owned; the
// character menu button while at least one is marked.
TEST_F(HubTest, JamRibbonsFollowJamAndOwnership) {
    states::MenuState& hub = Push();
    // The last three fields tell where a ribbon is expected: on pirra's stamp, on sulo's stamp and
    // on the character menu button.
    struct Case {
        const char* name;
        double jam;
        bool pirraOwned;
        bool pirra, sulo, menu;
    };
    // pirra costs 3 jam, sulo 12.
    const Case cases[] = {
        {"at the price", 3, false, true, false, true},
        {"one less", 2, false, false, false, false},
        {"owned", 3, true, false, false, false},
        {"both in reach", 12, false, true, true, true},
        {"owned, the other in reach", 12, true, false, true, true},
        {"none", 0, false, false, false, false},
    };
    // The rows run on one hub, so they test removal too: the second row, with 2 jam, must lose the
    // ribbons that the first, with 3, put up.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Player()->Set("jam", c.jam);
        // An empty Value stands for not owned and replaces the true left by an earlier row.
        G().data->Ensure("guids")->Ensure("pc")->Set(GuidKey("pc_pirra"),
                                                     c.pirraOwned ? Value(true) : Value());
        // Jam and ownership changed after the push, so the marking is asked for again. The call
        // has to take ribbons away as well as add them.
        hub.AddJamRibbons();
        EXPECT_EQ(static_cast<bool>(StampImage(hub, "pirra")->GetChildByName("ribbon")), c.pirra);
        EXPECT_EQ(static_cast<bool>(StampImage(hub, "sulo")->GetChildByName("ribbon")), c.sulo);
        auto menu = hub.GetForeground()->GetButtonByName("charSelOpen")->GetSprite();
        EXPECT_EQ(static_cast<bool>(menu->GetChildByName("ribbon")), c.menu);
        EXPECT_EQ(static_cast<bool>(menu->GetChildByName("ribbon-halo")), c.menu);
        // The tasks carry the character's id and have to come and go with the ribbon; one left
        // behind would keep working for a ribbon that is gone.
        EXPECT_EQ(hub.GetTasks().Has("pirra-rotate-jam-ribbon"), c.pirra);
        EXPECT_EQ(hub.GetTasks().Has("pirra-scale-jam-ribbon-halo"), c.pirra);
    }
    // Marking twice adds no second ribbon.
    Player()->Set("jam", 3);
    // Here the entry is removed altogether instead of being set to an empty Value, so both forms
    // of not owned are covered.
    G().data->Ensure("guids")->Ensure("pc")->Remove(GuidKey("pc_pirra"));
    hub.AddJamRibbons();
    hub.AddJamRibbons();
    int ribbons = 0;
    // Counted by id, because GetChildByName() would answer the same for one ribbon as for two.
    for (const auto& child : StampImage(hub, "pirra")->GetChildren()) ribbons += child->GetId() == "ribbon";
    EXPECT_EQ(ribbons, 1);
}

// The tent's character comes as a pop-up once six parts are found and the achievements are there;
// an achievement that names no reward is skipped with a line.
TEST_F(HubTest, TheTentRewardComesOnlyWithItsAchievementAndReward) {
    // A reward of nullopt stands for an achievement that names none; skippedLine tells whether the
    // log has to say so.
    struct Case {
        const char* name;
        int parts;
        bool ready;
        std::optional<std::string> reward;
        bool popUp;
        bool skippedLine;
    };
    // Each later row takes one condition away from the first. Too few parts and a missing manager
    // stay silent; only the missing reward leaves a line in the log.
    const Case cases[] = {
        {"six parts", 6, true, std::string("tobrick"), true, false},
        {"five parts", 5, true, std::string("tobrick"), false, false},
        {"no manager yet", 6, false, std::string("tobrick"), false, false},
        {"no reward named", 6, true, std::nullopt, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TablePtr parts = G().data->Ensure("guids")->Ensure("tentParts");
        // Without this, guid_part5 from the six-part row would remain in the five-part row, make
        // six again and bring the pop-up.
        parts->Clear();
        for (int i = 0; i < c.parts; ++i) parts->Set("guid_part" + std::to_string(i), true);
        // The script and the log capture have to be in place before Push(): the pop-up and the
        // line are checked right after it, with no frame run by the test in between.
        script_.achievementsReady = c.ready;
        script_.tentReward = c.reward;
        LogCapture log;
        states::MenuState& hub = Push();
        EXPECT_EQ(hub.PopUpBusy("EnableTobrick"), c.popUp);
        EXPECT_EQ(log.Contains(
                      "MenuState: the achievement achievement_collect_tent names no reward; no tent pop-up"),
                  c.skippedLine);
        // Each row needs a newly built hub, so the state is popped and also deleted by name, a
        // frame is run, and hub_ is reset last.
        G().manager->PopGameState();
        G().manager->DeleteGameState("MenuState");
        Frames(1);
        hub_.reset();
    }
}

// The new-invitation badge shows only while the inbox button does, with one sound per showing.
TEST_F(HubTest, TheInvitationBadgeNeedsTheInboxButton) {
    states::MenuState& hub = Push();
    auto badge = hub.GetCommercialInterface()->GetSpriteByName("new-invite");
    auto inbox = hub.GetCommercialInterface()->GetButtonByName("inviteInbox");
    // One frame runs before the counting starts, so whatever the opening of the hub plays is not
    // taken for the badge's sound.
    Frames(1);
    inbox->SetVisible(true);
    const int before = G().audioEngine->CountCalls("PlayEffect");
    script_.invitations = true;
    Frames(1);
    EXPECT_TRUE(badge->IsVisible());
    EXPECT_TRUE(hub.GetTasks().Has("rotate-invite"));
    // The badge stays up during these frames and must add no sound: the effect belongs to the
    // change from hidden to shown, not to each frame.
    Frames(5);
    EXPECT_EQ(G().audioEngine->CountCalls("PlayEffect"), before + 1) << "one sound per showing";
    // script_.invitations stays true, so hiding the button alone has to take the badge away and
    // end its rotation.
    inbox->SetVisible(false);  // signed out
    Frames(1);
    EXPECT_FALSE(badge->IsVisible());
    EXPECT_FALSE(hub.GetTasks().Has("rotate-invite"));
}

}  // namespace
}  // namespace Vesk::testing
