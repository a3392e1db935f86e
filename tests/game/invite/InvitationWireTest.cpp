/*
 * Checks how room clients take invitation traffic over an in-process loopback. One test injects
 * raw packets into a single client's link, runs a frame and reads what changed; the other lets a
 * host invite two guests and leave before both have answered. Frames run between an action and its
 * checks, to carry the messages.
 */
#include <gtest/gtest.h>

#include "game/online/rooms/RoomMessage.h"
#include "game/online/rooms/RoomPacketWriter.h"
#include "game/rooms/RoomsTestSupport.h"

namespace Vesk::testing {
namespace {

namespace M = RoomMessage;

// What the broker or a peer may send about invitations is checked: malformed or unasked-for
// messages are refused and change nothing.
TEST(InvitationWire, BadInvitationMessagesAreRefused) {
    LoopbackRooms net;
    RoomClient& a = net.Add("Aino");
    net.Frames(2);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    // The packets come from the real writer, so the named defect is the one under test. The
    // variant 0x80000000 is one above the largest signed 32-bit value. The invitees list is
    // refused because this client has invited nobody.
    const Case cases[] = {
        {"invitation without a host",
         RoomPacketWriter(M::INVITED).Text("", M::MAX_ID).Text("x", M::MAX_NAME).U32(1).Bytes()},
        {"invitation cut short", RoomPacketWriter(M::INVITED).Text("p9", M::MAX_ID).Bytes()},
        {"invitation with a variant too big",
         RoomPacketWriter(M::INVITED).Text("p9", M::MAX_ID).Text("x", M::MAX_NAME).U32(0x80000000u).Bytes()},
        {"invitees nobody asked for",
         RoomPacketWriter(M::INVITATIONS_SENT).U8(1).Text("p9", M::MAX_ID).Text("x", M::MAX_NAME).Bytes()},
        {"a decline from nobody", RoomPacketWriter(M::PEER_DECLINED).Text("p9", M::MAX_ID).Bytes()},
        {"a withdrawal with extra bytes",
         RoomPacketWriter(M::INVITATION_WITHDRAWN).Text("p9", M::MAX_ID).U8(3).Bytes()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One client serves all cases and its count keeps growing, so each case compares with the
        // count just before its own packet.
        const int before = a.RefusedCount();
        net.net->InjectToGame(net.games[0].link, c.bytes);
        net.Frame();
        EXPECT_EQ(a.RefusedCount(), before + 1);
        EXPECT_FALSE(a.NewInvitationsWaiting());
        EXPECT_TRUE(a.GetRealTimeParticipants().empty());
    }
    // Eight invitations at most wait; the oldest give way.
    for (int i = 0; i < 12; ++i)
        net.net->InjectToGame(net.games[0].link, RoomPacketWriter(M::INVITED)
                                                     .Text("h" + std::to_string(i), M::MAX_ID)
                                                     .Text("Host", M::MAX_NAME)
                                                     .U32(5)
                                                     .Bytes());
    net.Frame();
    // h0 to h11 arrived before one frame; keeping 8 of the 12 drops h0 to h3, which leaves h4 at
    // the front.
    ASSERT_EQ(a.GetInvitations().size(), 8u);
    EXPECT_EQ(a.GetInvitations().front().hostId, "h4");
}

// A host who leaves before the room forms withdraws the invitation; whoever accepted hears that
// the host is gone.
TEST(InvitationWire, AHostWhoLeavesWithdrawsTheInvitation) {
    LoopbackRooms net;
    RoomClient::Def d;
    auto hostLink = net.net->Connect();
    d.link = hostLink;
    d.name = "Aino";
    d.monotonicMs = [&net] { return net.now; };
    d.pickFriends = true;
    RoomClient host(d);
    RoomClient& b = net.Add("Bruno");
    RoomClient& c = net.Add("Cecilia");
    // The host was not made by net.Add, so it needs its own update after each net frame.
    auto frame = [&] {
        net.Frame();
        host.Update();
    };
    for (int i = 0; i < 3; ++i) frame();
    host.InviteFriends(7);
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(host.InvitingFriendsResult(), 1);
    ASSERT_TRUE(b.NewInvitationsWaiting());
    ASSERT_TRUE(c.NewInvitationsWaiting());
    b.ShowInvitations();
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(b.InboxOpen(), -1) << "waiting for Cecilia's answer";
    host.LeaveRoom();
    for (int i = 0; i < 3; ++i) frame();
    // Cecilia never opened her inbox, so her invitation was still waiting until the host left.
    EXPECT_FALSE(c.NewInvitationsWaiting());
    EXPECT_EQ(b.GetRoomState(), RoomService::RoomState::FailedCreatingRace);
    EXPECT_EQ(b.InboxOpen(), 0);
    EXPECT_EQ(net.net->Broker().RoomCount(), 0);
}

}  // namespace
}  // namespace Vesk::testing
