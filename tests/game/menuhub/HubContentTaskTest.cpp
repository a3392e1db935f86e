#include "HubFixture.h"
#include "game/menus/screens/CommercialInterface.h"
#include "game/menus/screens/ForegroundInterface.h"
#include "game/menus/screens/InviteInterface.h"
#include "game/menus/screens/OptionInterface.h"
#include "game/menus/screens/TrackSelectionInterface.h"

namespace Vesk::testing {
namespace {

struct Look {
    bool loginShown, boardsActive, inboxShown, multiActive;
    std::string caption;
};

Look LookOf(states::MenuState& hub) {
    return {hub.GetCommercialInterface()->GetButtonByName("loginGpgs")->IsVisible(),
            hub.GetOptionsView()->GetButtonByName("leaderboards")->IsActivated(),
            hub.GetCommercialInterface()->GetButtonByName("inviteInbox")->IsVisible(),
            hub.GetTrackSelection()->GetButtonByName("multi")->IsActivated(),
            hub.GetOptionsView()->GetLabelByName("logoutGpgsLabel")->GetString()};
}

// The content task: the signed-out look at once, the signed-in look once authorization ends, online
// play once network time is known, then the sign-in state is stored and the achievement sync
// starts.
TEST_F(HubTest, TheContentTaskFollowsTheSignIn) {
    struct Case {
        const char* name;
        bool signedIn;
        bool networkTime;
        bool stored;  // the save data was written by the task
        bool multi;
    };
    const Case cases[] = {
        {"signed in, time known", true, true, true, true},
        {"signed in, no time", true, false, false, false},
        {"sign-in failed, time known", false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script_.Reset();
        script_.authorizingPolls = 60;
        script_.signedIn = c.signedIn;
        script_.achievementsReady = true;
        states::MenuState& hub = Push();
        Frames(1);
        const std::string logIn = hub.GetLogInText();
        Look look = LookOf(hub);
        EXPECT_TRUE(look.loginShown);
        EXPECT_FALSE(look.boardsActive);
        EXPECT_FALSE(look.inboxShown);
        EXPECT_EQ(look.caption, logIn);
        Frames(40);
        EXPECT_TRUE(hub.GetTasks().Has(states::MenuState::kContentTask)) << "still authorizing";
        Frames(30);
        look = LookOf(hub);
        EXPECT_EQ(look.loginShown, !c.signedIn);
        EXPECT_EQ(look.boardsActive, c.signedIn);
        EXPECT_EQ(look.inboxShown, c.signedIn);
        EXPECT_EQ(look.caption, c.signedIn ? hub.GetLogOutText() : logIn);
        EXPECT_EQ(script_.events.back(),
                  c.signedIn ? "GooglePlay/Login/Login/In" : "GooglePlay/Logout/Logout/Out");
        if (c.signedIn) {
            EXPECT_EQ(script_.lastName, "Vilja");
        }
        const int writes = script_.writes;
        if (c.networkTime) script_.networkSeconds = 1700000000;
        Frames(3);
        EXPECT_EQ(hub.GetTasks().Has(states::MenuState::kContentTask), !c.networkTime);
        EXPECT_EQ(script_.writes > writes, c.stored);
        EXPECT_EQ(LookOf(hub).multiActive, c.multi);
        if (c.stored) {
            EXPECT_EQ(script_.savedLoggedIn.back(), c.signedIn);
            EXPECT_EQ(script_.syncs, 1);
        }
        G().manager->PopGameState();
        G().manager->DeleteGameState("MenuState");
        Frames(1);
        hub_.reset();
    }
}

// While a signed-in player is being authorised, no write of the save data (the board type, a
// tutorial's end) stores "was not signed in".
TEST_F(HubTest, NoWriteDuringTheSignInStoresSignedOut) {
    script_.authorizingPolls = 100;
    script_.signedIn = true;
    G().data->Set("wasLoggedInToGpgs", true);
    states::MenuState& hub = Push();
    Frames(5);
    hub.SetTrackRecordLabels("Beach_Track1", "social");  // writes the save data
    Frames(5);
    ASSERT_FALSE(script_.savedLoggedIn.empty());
    for (bool saved : script_.savedLoggedIn) EXPECT_TRUE(saved);
    script_.authorizingPolls = 0;
    script_.networkSeconds = 1;
    Frames(25);
    EXPECT_FALSE(hub.GetTasks().Has(states::MenuState::kContentTask));
    EXPECT_TRUE(script_.savedLoggedIn.back());
}

// Called twice within half a second, one task runs, from its start; an open invitation screen is
// opened again at its end.
TEST_F(HubTest, ASecondCallRestartsTheTaskAndReopensTheInvitations) {
    states::MenuState& hub = Push();
    script_.networkSeconds = 1;
    hub.GetInviteInterface()->SetVisible(true);
    Frames(10);
    hub.GetCommercialInterface()->GetButtonByName("loginGpgs")->SetVisible(false);
    hub.CreateGpgsUpdateCoroutine();
    Frames(1);
    EXPECT_TRUE(hub.GetCommercialInterface()->GetButtonByName("loginGpgs")->IsVisible()) << "from the start";
    Frames(15);
    EXPECT_TRUE(hub.GetTasks().Has(states::MenuState::kContentTask)) << "500 ms from the new start";
    Frames(10);
    EXPECT_FALSE(hub.GetTasks().Has(states::MenuState::kContentTask));
    EXPECT_EQ(hub.GetInviteInterface()->GetOpenCount(), 1);
}

}  // namespace
}  // namespace Vesk::testing
