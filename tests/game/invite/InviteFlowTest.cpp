#include "InviteFixture.h"
#include "game/menus/screens/ForegroundInterface.h"

namespace Vesk::testing {
namespace {

using S = RoomService::RoomState;

class InviteFlowTest : public InviteTest {
protected:
    // The hub, and one screen per name, each connected to the broker.
    void Players(std::vector<std::pair<std::string, bool>> names) {
        Push();
        for (const auto& [name, declines] : names) AddPlayer(name, declines);
        // The hub's own content task settles the sign-in and the blocker first.
        Step(25);
        SelectFirstTrack();
    }
    InviteInterface& Host() { return *screens_[0]; }
    InviteInterface& Guest(std::size_t i) { return *screens_[i]; }
    void HostInvites() {
        Host().OpenInviteBox();
        Press(*Host().GetButtonByName("invite"));
    }
    bool Blocked() { return hub_->GetForeground()->GetButtonByName("background")->IsVisible(); }
};

// The host invites, the guest accepts from its inbox, both waiting rooms fill, the host presses
// play, and both races start with the same two players.
TEST_F(InviteFlowTest, TheHostInvitesTheGuestAcceptsAndBothRace) {
    Players({{"Aino", false}, {"Bruno", false}});
    HostInvites();
    EXPECT_TRUE(hub_->GetTasks().Has(InviteInterface::kFriendsTask));
    Step(3);
    EXPECT_FALSE(hub_->GetTasks().Has(InviteInterface::kFriendsTask));
    EXPECT_FALSE(Blocked());
    ASSERT_TRUE(Host().GetSpriteByName("banner")->IsVisible());
    EXPECT_EQ(Host().GetFriendGameType(), "invited");
    const std::string track = Host().GetLabelByName("track")->GetString();
    const std::string name = ": " + G().localizer->GetString("bm6fh0");
    ASSERT_GT(track.size(), name.size());
    EXPECT_EQ(track.substr(track.size() - name.size()), name);
    EXPECT_EQ(SlotOf(Host(), 2).title, "Bruno");
    EXPECT_FALSE(SlotOf(Host(), 2).connected) << "invited, not yet in";
    EXPECT_TRUE(clients_[1]->NewInvitationsWaiting());

    Guest(1).OpenInviteInbox();
    Step(4);
    ASSERT_TRUE(Guest(1).GetSpriteByName("banner")->IsVisible()) << "the guest's waiting room";
    EXPECT_EQ(Guest(1).GetFriendGameType(), "friends");
    EXPECT_FALSE(clients_[1]->NewInvitationsWaiting());
    Step(10);
    // Both see each other connected; the host may start, the guest waits for it.
    EXPECT_TRUE(SlotOf(Host(), 2).connected);
    EXPECT_TRUE(SlotOf(Guest(1), 2).connected);
    EXPECT_EQ(SlotOf(Guest(1), 2).title, "Aino");
    EXPECT_TRUE(Host().GetButtonByName("play")->IsVisible());
    EXPECT_FALSE(Guest(1).GetButtonByName("play")->IsVisible());
    EXPECT_EQ(Guest(1).GetLabelByName("wait")->GetString(), G().localizer->GetString("nwnnxu"));
    EXPECT_TRUE(starts_[0].empty());
    EXPECT_TRUE(starts_[1].empty());

    Press(*Host().GetButtonByName("play"));
    Step(5);
    ASSERT_EQ(starts_[0].size(), 1u);
    ASSERT_EQ(starts_[1].size(), 1u);
    EXPECT_EQ(starts_[0][0].gameType, "invited");
    EXPECT_EQ(starts_[1][0].gameType, "friends");
    for (const auto& start : {starts_[0][0], starts_[1][0]}) {
        ASSERT_EQ(start.players.size(), 2u);
        for (const auto& p : start.players) {
            EXPECT_TRUE(p.connected);
            EXPECT_TRUE(p.character);
        }
    }
    EXPECT_EQ(starts_[1][0].players[1].name, "Aino");
    EXPECT_EQ(*starts_[0][0].players[1].gssId, clients_[1]->GetOwnParticipantId());
    EXPECT_EQ(*starts_[1][0].players[1].gssId, clients_[0]->GetOwnParticipantId());
    // Starting the race keeps the room.
    EXPECT_FALSE(Host().IsVisible());
    EXPECT_FALSE(Guest(1).IsVisible());
    EXPECT_TRUE(clients_[0]->IsUsable());
    EXPECT_TRUE(clients_[1]->IsUsable());
}

// A guest who declines shows the error mark on a grey avatar; with nobody left the host hears
// "not enough players" for 1500 ms, and the screen closes and leaves the room.
TEST_F(InviteFlowTest, ADeclineShowsTheErrorMarkThenTheRoomCloses) {
    Players({{"Aino", false}, {"Bruno", true}});
    HostInvites();
    Step(3);
    ASSERT_TRUE(Host().GetSpriteByName("banner")->IsVisible());
    Guest(1).OpenInviteInbox();
    Step(3);
    EXPECT_FALSE(Guest(1).IsVisible()) << "the inbox closed without a room";
    const Slot s = SlotOf(Host(), 2);
    EXPECT_TRUE(s.error);
    EXPECT_TRUE(s.imageGrey);
    EXPECT_FALSE(s.connected);
    EXPECT_EQ(Host().GetLabelByName("wait")->GetString(), G().localizer->GetString("a146d6"));
    EXPECT_FALSE(Host().GetLabelByName("dots")->IsVisible());
    Step(50);
    EXPECT_TRUE(Host().IsVisible()) << "the error shows for 1500 ms";
    Step(15);
    EXPECT_FALSE(Host().IsVisible());
    EXPECT_TRUE(Host().GetPlayers().empty());
    EXPECT_EQ(clients_[0]->GetRoomState(), S::LeavingRace);
    EXPECT_TRUE(starts_[0].empty());
}

// The host and two guests: three filled slots and a fourth with the empty-place title.
TEST_F(InviteFlowTest, ThreePlayersFillThreeSlots) {
    Players({{"Aino", false}, {"Bruno", false}, {"Cecilia", false}});
    HostInvites();
    Step(3);
    Guest(1).OpenInviteInbox();
    Guest(2).OpenInviteInbox();
    Step(15);
    std::vector<std::string> titles;
    for (int i = 2; i <= 3; ++i) {
        EXPECT_TRUE(SlotOf(Host(), i).connected) << i;
        titles.push_back(SlotOf(Host(), i).title);
    }
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(titles, (std::vector<std::string>{"Bruno", "Cecilia"}));
    EXPECT_EQ(SlotOf(Host(), 4).title, G().localizer->GetString("5d9fbf"));
    EXPECT_FALSE(SlotOf(Host(), 4).image);
    EXPECT_TRUE(Host().GetButtonByName("play")->IsVisible());
    Press(*Host().GetButtonByName("play"));
    Step(5);
    ASSERT_EQ(starts_[1].size(), 1u);
    ASSERT_EQ(starts_[2].size(), 1u);
    EXPECT_EQ(starts_[1][0].players.size(), 3u);
}

// The host who closes its waiting room leaves the room: the guest hears that the host left.
TEST_F(InviteFlowTest, TheHostLeavesAndTheGuestIsTold) {
    Players({{"Aino", false}, {"Bruno", false}});
    HostInvites();
    Step(3);
    Guest(1).OpenInviteInbox();
    Step(12);
    ASSERT_TRUE(Guest(1).GetSpriteByName("banner")->IsVisible());
    Press(*Host().GetButtonByName("closeBanner"));
    EXPECT_FALSE(Host().IsVisible());
    Step(1);
    EXPECT_FALSE(hub_->GetTasks().Has(InviteInterface::kConnectingTask))
        << "the handshake ends at its next pass";
    EXPECT_TRUE(guestTasks_[0]->Has(InviteInterface::kConnectingTask));
    Step(4);
    EXPECT_EQ(Guest(1).GetLabelByName("wait")->GetString(), G().localizer->GetString("5e60a5"));
    Step(65);
    EXPECT_FALSE(Guest(1).IsVisible());
    EXPECT_TRUE(starts_[1].empty());
}

// Nobody to invite: the picker ends without a room and the screen closes and leaves it.
TEST_F(InviteFlowTest, NobodyToInviteClosesTheScreen) {
    Players({{"Aino", false}});
    HostInvites();
    Step(4);
    EXPECT_FALSE(hub_->GetTasks().Has(InviteInterface::kFriendsTask));
    EXPECT_FALSE(Host().IsVisible());
    EXPECT_FALSE(Blocked());
    EXPECT_EQ(clients_[0]->InvitingFriendsResult(), 0);
}

// An inbox with nothing in it closes; so does an invitation whose variant names no track.
TEST_F(InviteFlowTest, AnInboxWithoutATrackCloses) {
    Players({{"Aino", false}, {"Bruno", false}});
    G().GUIDS->GetTable("Fennokhouse_Track1")->Set("google", std::string("7ffffff0"));
    Guest(1).OpenInviteInbox();
    Step(4);
    EXPECT_FALSE(Guest(1).IsVisible()) << "nothing waits";
    Step(40);
    HostInvites();
    Step(3);
    G().GUIDS->GetTable("Fennokhouse_Track1")->Set("google", std::string("0f5a0101"));
    Guest(1).OpenInviteInbox();
    Step(6);
    EXPECT_FALSE(Guest(1).GetSpriteByName("banner")->IsVisible()) << "no track has 7ffffff0 now";
    EXPECT_FALSE(Guest(1).IsVisible());
}

// A friend race never starts on a locked track: the host cannot invite to one.
TEST_F(InviteFlowTest, NoFriendRaceOnALockedTrack) {
    Players({{"Aino", false}, {"Bruno", false}});
    hub_->SelectTrack("Track2", "Fennokhouse");
    HostInvites();
    Step(3);
    EXPECT_FALSE(hub_->GetTasks().Has(InviteInterface::kFriendsTask));
    EXPECT_FALSE(clients_[1]->NewInvitationsWaiting());
}

// A room that falls back to its no-race state while the avatars are awaited ends the wait: the
// indicator and blocker go, and the screen shows the failure and closes.
TEST_F(InviteFlowTest, TheAvatarWaitEndsWhenTheRoomFallsBack) {
    Players({{"Aino", false}, {"Bruno", false}});
    HostInvites();
    // The invitation is made at the next poll; the room falls back before the wait looks.
    clients_[0]->Update();
    clients_[0]->SetRoomState(S::NotRace);
    Step(3);
    EXPECT_FALSE(hub_->GetTasks().Has(InviteInterface::kFriendsTask));
    EXPECT_FALSE(Blocked());
    Step(70);
    EXPECT_FALSE(Host().IsVisible()) << "nothing holds the menu";
}

}  // namespace
}  // namespace Vesk::testing
