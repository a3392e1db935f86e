/*
 * Runs a broker and room clients in one process and checks how rooms form, what peers see of each
 * other and which packets are refused. A test calls a client, frames carry its packets to the
 * broker and on to the peers, and the test then reads the peers' participant records. A game must
 * have asked, and frames must have passed until the room is ready, before a record such as p1 can
 * be looked up. Waits are counted in frames of 25 ms. The refusal tests put raw bytes on a link,
 * past the sending side's own checks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RoomsTestSupport.h"
#include "game/online/rooms/RoomMessage.h"
#include "game/online/rooms/RoomPacketWriter.h"

namespace Vesk::testing {
namespace {

using S = RoomService::RoomState;
namespace M = RoomMessage;

// Fewest and most count the other players, not the one who asks, so 1 and 3 mean a room of two to
// four. Limits and character are set first, so they are in place when QuickMatch() asks.
void AskQuick(RoomClient& c, std::uint32_t variant, int fewest, int most) {
    c.SetMinRealtimePlayers(fewest);
    c.SetMaxRealtimePlayers(most);
    c.SetOwnCharacter("pirra");
    c.QuickMatch(variant);
}

// Two of at most four players meet the minimum, so the room holds back for fillWaitMs to let
// others in. After 4 frames (100 ms) it still waits; 120 more bring the time since the second
// request to 3100 ms, just over the wait.
TEST(RoomBroker, AQuickRoomWithItsFewestPlayersWaitsForMoreThenStarts) {
    RoomBroker::Def def;
    def.fillWaitMs = 3000;
    LoopbackRooms rooms(def);
    rooms.Add("Aino");
    rooms.Add("Bruno");
    AskQuick(rooms[0], 7, 1, 3);
    // A frame between the requests gives Aino's a head start, so that she becomes p1 and the host.
    rooms.Frame();
    AskQuick(rooms[1], 7, 1, 3);
    rooms.Frames(4);
    EXPECT_TRUE(rooms[0].Is(S::CreatingRace));
    EXPECT_FALSE(rooms[0].IsConnectedSetReady()) << "two of four wait for the others";
    rooms.Frames(120);  // 3 s
    ASSERT_TRUE(rooms[0].IsConnectedSetReady());
    ASSERT_TRUE(rooms[1].IsConnectedSetReady());
    // The first to ask is the host; ids are the broker's.
    EXPECT_EQ(rooms[0].GetOwnParticipantId(), "p1");
    EXPECT_EQ(rooms[1].GetOwnParticipantId(), "p2");
    EXPECT_EQ(rooms[0].GetHostParticipantId(), "p1");
    EXPECT_EQ(rooms[1].GetHostParticipantId(), "p1");
    const auto& seen = rooms[1].GetRealTimeParticipants();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen.at("p1")->GetDisplayName(), "Aino");
    EXPECT_TRUE(seen.at("p1")->IsConnected());
    EXPECT_EQ(seen.at("p2"), rooms[1].GetOwnRealTimeParticipant());
    // The characters crossed and were acknowledged.
    EXPECT_EQ(seen.at("p1")->GetCharacter(), "pirra");
    EXPECT_TRUE(seen.at("p1")->IsCharacterSentSuccess());
    EXPECT_TRUE(rooms[0].GetRealTimeParticipants().at("p2")->IsCharacterSentSuccess());
}

// Requests go out a frame apart, so players reach the broker in row order. With a most of 1 a room
// is full at two: for 5, 5, 5 the first two fill one and the third is left below its minimum.
TEST(RoomBroker, RoomsFormByVariantAndSize) {
    const struct {
        const char* what;
        std::vector<std::uint32_t> variants;
        int most;
        // Time on top of the 3 frames every row gets. The row whose players must stay apart needs
        // it: 5000 ms is 200 frames, long enough for a wrong match to show.
        double waitMs;
        std::vector<bool> ready;
    } rows[] = {
        {"a full room starts at once", {5, 5}, 1, 0, {true, true}},
        {"other variants never meet", {5, 6}, 1, 5000, {false, false}},
        {"a third player of a room for two waits for the next room", {5, 5, 5}, 1, 0, {true, true, false}},
        {"the largest variant", {2147483647u, 2147483647u}, 1, 0, {true, true}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        LoopbackRooms rooms;
        for (std::size_t i = 0; i < row.variants.size(); ++i) {
            rooms.Add("g" + std::to_string(i));
            AskQuick(rooms[i], row.variants[i], 1, row.most);
            rooms.Frame();
        }
        rooms.Frames(static_cast<int>(row.waitMs / 25) + 3);
        for (std::size_t i = 0; i < row.ready.size(); ++i)
            EXPECT_EQ(rooms[i].IsConnectedSetReady(), row.ready[i]) << "game " << i;
    }
}

// Two others as both minimum and maximum make a room of exactly three. A ready message leaves two
// traces: IsReady() on the sender's record at the receiver, and IsReadySent() on the receiver's
// record at the sender once it is acknowledged.
TEST(RoomBroker, ReadyMessagesAndTheirAcknowledgements) {
    LoopbackRooms rooms;
    for (int i = 0; i < 3; ++i) {
        rooms.Add("g" + std::to_string(i));
        AskQuick(rooms[static_cast<std::size_t>(i)], 9, 2, 2);
    }
    rooms.Frames(3);
    ASSERT_TRUE(rooms[2].IsConnectedSetReady());
    rooms[1].UnicastReliableReadyData("p1");
    rooms.Frames(3);
    EXPECT_TRUE(rooms[0].GetRealTimeParticipants().at("p2")->IsReady());
    EXPECT_FALSE(rooms[2].GetRealTimeParticipants().at("p2")->IsReady()) << "sent to the host alone";
    EXPECT_TRUE(rooms[1].GetRealTimeParticipants().at("p1")->IsReadySent());
    EXPECT_FALSE(rooms[1].GetRealTimeParticipants().at("p3")->IsReadySent());
    rooms[0].BroadcastReliableReadyData();
    rooms.Frames(3);
    EXPECT_TRUE(rooms[1].GetRealTimeParticipants().at("p1")->IsReady());
    EXPECT_TRUE(rooms[2].GetRealTimeParticipants().at("p1")->IsReady());
    EXPECT_TRUE(rooms[0].GetRealTimeParticipants().at("p3")->IsReadySent());
}

// Run frames may be lost, the finish may not. With a drop share of 0.1 about 100 of 1000 frames go
// missing; such a count spreads by about 9.5, so the limits of 60 and 140 lie some four spreads
// away. The seed is set so that runs repeat.
TEST(RoomBroker, RunFramesFlowOnceBroadcastingStartsAndASharePathIsDropped) {
    RoomBroker::Def def;
    def.dropUnreliable = 0.1;
    def.seed = 3;
    LoopbackRooms rooms(def);
    rooms.Add("a");
    rooms.Add("b");
    AskQuick(rooms[0], 1, 1, 1);
    AskQuick(rooms[1], 1, 1, 1);
    rooms.Frames(3);
    auto own = rooms[0].GetOwnRealTimeParticipant();
    auto mirror = rooms[1].GetRealTimeParticipants().at("p1");
    own->SetInRaceData(1, 2, 3, 1, 1);
    rooms.Frames(3);
    EXPECT_EQ(mirror->GetInRaceDataCount(), 0) << "nothing goes out before broadcasting";
    rooms[0].StartBroadcastingUnreliableRaceData();
    for (int i = 0; i < 1000; ++i) {
        own->SetInRaceData(i, 0, i * 25.0, 1, 1);
        rooms.Frame();
        // Takes one frame off when more than one is queued, so the newest stays and the queue does
        // not build up.
        mirror->PopInRaceData(mirror->GetInRaceDataCount() > 1 ? 1 : 0);
    }
    const int dropped = rooms.net->Broker().DroppedFrames();
    EXPECT_GT(dropped, 60);
    EXPECT_LT(dropped, 140);
    // Dropped frames count as sent, since the loss happens at the broker. The total matches the
    // loop's 1000, so the frame set before broadcasting is not in it.
    EXPECT_EQ(rooms[0].SentFrames(), 1000);
    // The finish goes reliably, once.
    own->SetTime(44275);
    own->SetIngredients(11);
    // Time and ingredients are set first, so that they are in place when the finished flag makes
    // the finish go out.
    own->SetFinished(true);
    rooms.Frames(3);
    EXPECT_TRUE(mirror->IsFinished());
    EXPECT_EQ(mirror->GetTime(), 44275);
    EXPECT_EQ(mirror->GetIngredients(), 11);
}

// The same room ends for p2 in two ways. The player left behind sees the same result in both; p2's
// own state tells them apart, LeavingRace for a chosen leave and FailedCreatingRace for a lost
// link.
TEST(RoomBroker, LeavingAndLosingTheLinkMarkThePlayerGone) {
    for (bool cut : {false, true}) {
        SCOPED_TRACE(cut ? "the link is cut" : "the player leaves");
        LoopbackRooms rooms;
        rooms.Add("a");
        rooms.Add("b");
        AskQuick(rooms[0], 1, 1, 1);
        AskQuick(rooms[1], 1, 1, 1);
        rooms.Frames(3);
        ASSERT_TRUE(rooms[0].IsConnectedSetReady());
        if (cut)
            rooms.net->Cut(rooms.games[1].link);
        else
            rooms[1].LeaveRoom();
        rooms.Frames(3);
        auto gone = rooms[0].GetRealTimeParticipants().at("p2");
        EXPECT_TRUE(gone->IsDisconnected());
        EXPECT_FALSE(gone->IsConnected());
        EXPECT_EQ(rooms[1].GetRoomState(), cut ? S::FailedCreatingRace : S::LeavingRace);
        EXPECT_FALSE(rooms[1].IsConnectedSetReady());
        EXPECT_TRUE(rooms[0].IsUsable()) << "the one left behind races on";
    }
}

// The host opens a room of two, so the friend fills it and nothing is left for the third game.
// Both results are polled: -1 means no answer yet, then InvitingFriendsResult() turns 1, and
// InboxOpen() gives a variant, or 0 if no invitation waits.
TEST(RoomBroker, FriendsInviteAndAccept) {
    LoopbackRooms rooms;
    rooms.Add("host");
    rooms.Add("friend");
    rooms.Add("late");
    rooms[0].SetMinRealtimePlayers(1);
    rooms[0].SetMaxRealtimePlayers(1);
    rooms[0].InviteFriends(0x0f5a0606);
    EXPECT_EQ(rooms[0].InvitingFriendsResult(), -1);
    rooms.Frames(2);
    EXPECT_EQ(rooms[0].InvitingFriendsResult(), 1);
    rooms[1].ShowInvitations();
    EXPECT_EQ(rooms[1].InboxOpen(), -1);
    rooms.Frames(3);
    EXPECT_EQ(rooms[1].InboxOpen(), 0x0f5a0606) << "the accepted room's variant";
    EXPECT_TRUE(rooms[0].IsConnectedSetReady());
    EXPECT_EQ(rooms[1].GetHostParticipantId(), rooms[0].GetOwnParticipantId());
    // Nothing waits for a third: the inbox is empty and the room fails.
    rooms[2].ShowInvitations();
    rooms.Frames(3);
    EXPECT_EQ(rooms[2].InboxOpen(), 0);
    EXPECT_TRUE(rooms[2].Is(S::FailedCreatingRace));
}

// Broker and game read the same test clock, so the right estimate is rooms.now itself. The 30 ms
// allowed cover an answer that is one frame of 25 ms old.
TEST(RoomBroker, TheRoomsClockIsTheBrokers) {
    LoopbackRooms rooms;
    RoomClient& c = rooms.Add("a");
    EXPECT_EQ(c.GetNetworkTimeMs(), 0) << "unknown before the first answer";
    rooms.Frames(2);
    EXPECT_NEAR(c.GetNetworkTimeMs(), rooms.now, 30);
}

// Hostile packets straight at the broker from a game that is in a room with another.
TEST(RoomBroker, RefusesBadMessagesAndChangesNothing) {
    const std::vector<std::uint8_t> big(M::MAX_PACKET + 1, M::FRAME);
    const struct {
        const char* what;
        // The kind comes first, then its fields. A text is a length byte and its characters, so
        // the 41 in the character row is a length with nothing behind it. States are whole numbers
        // from 0 to 8, which rules out 9 and 1.5.
        std::vector<std::uint8_t> bytes;
    } rows[] = {
        {"an empty packet", {}},
        {"a packet over the limit", big},
        {"an unknown kind", {200, 1, 2}},
        {"a frame with an animation state of 9",
         RoomPacketWriter(M::FRAME).Double(0).Double(0).Double(0).Double(9).Double(1).Bytes()},
        {"a frame with a broken state",
         RoomPacketWriter(M::FRAME).Double(0).Double(0).Double(0).Double(1.5).Double(1).Bytes()},
        {"a frame cut short", RoomPacketWriter(M::FRAME).Double(0).Double(0).Bytes()},
        {"a ready for someone not in the room", RoomPacketWriter(M::READY).Text("p7", M::MAX_ID).Bytes()},
        {"an acknowledgement to ourselves", RoomPacketWriter(M::CHARACTER_ACK).Text("p1", M::MAX_ID).Bytes()},
        {"a character id over its limit", RoomPacketWriter(M::CHARACTER).U8(41).Bytes()},
        {"a finish with trailing bytes", RoomPacketWriter(M::FINISH).Double(1).Double(2).U8(0).Bytes()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        LoopbackRooms rooms;
        rooms.Add("a");
        rooms.Add("b");
        AskQuick(rooms[0], 1, 1, 1);
        AskQuick(rooms[1], 1, 1, 1);
        rooms.Frames(3);
        // Read after the room has formed, so that the difference below comes from the injected
        // packet alone.
        const int refusedBefore = rooms.net->Broker().RefusedCount();
        rooms.net->Inject(rooms.games[0].link, row.bytes);
        rooms.Frames(3);
        EXPECT_EQ(rooms.net->Broker().RefusedCount(), refusedBefore + 1);
        auto mirror = rooms[1].GetRealTimeParticipants().at("p1");
        EXPECT_EQ(mirror->GetInRaceDataCount(), 0);
        EXPECT_FALSE(mirror->IsFinished());
        EXPECT_FALSE(mirror->IsReady());
        EXPECT_EQ(mirror->GetCharacter(), "pirra");
        // Game b had nothing to refuse: the broker stops a bad packet itself instead of passing it
        // on for the peers to reject.
        EXPECT_EQ(rooms[1].RefusedCount(), 0);
    }
}

// 2147483648 is one more than the largest variant, which RoomsFormByVariantAndSize shows accepted.
// It still fits the packet's 32 bits, so the field's width does not keep it out and both sides
// must compare the value.
TEST(RoomBroker, AVariantAboveTheLargestIsRefused) {
    LoopbackRooms rooms;
    rooms.Add("a");
    rooms.Frames(2);
    rooms.net->Inject(rooms.games[0].link,
                      RoomPacketWriter(M::QUICK_MATCH).U32(2147483648u).U8(1).U8(1).Bytes());
    // No frame runs in between: the broker judges an injected packet within the Inject() call.
    EXPECT_EQ(rooms.net->Broker().RoomCount(), 0);
    EXPECT_EQ(rooms.net->Broker().RefusedCount(), 1);
    // The game's own side refuses it before asking.
    rooms[0].QuickMatch(2147483648u);
    EXPECT_TRUE(rooms[0].Is(S::FailedCreatingRace));
}

// Hostile packets at a game, as if a peer or the broker had sent them.
TEST(RoomClient, RefusesBadPeerMessages) {
    const struct {
        const char* what;
        // Peer messages start with the id of the player they are about. They are delivered to game
        // b, which is p2 in a room with p1, so p9, zz and p5 are strangers and p2 is the game
        // itself.
        std::vector<std::uint8_t> bytes;
    } rows[] = {
        {"a frame from someone not in the room", RoomPacketWriter(M::PEER_FRAME)
                                                     .Text("p9", M::MAX_ID)
                                                     .Double(0)
                                                     .Double(0)
                                                     .Double(0)
                                                     .Double(1)
                                                     .Double(1)
                                                     .Bytes()},
        {"a frame claiming to be our own", RoomPacketWriter(M::PEER_FRAME)
                                               .Text("p2", M::MAX_ID)
                                               .Double(0)
                                               .Double(0)
                                               .Double(0)
                                               .Double(1)
                                               .Double(1)
                                               .Bytes()},
        {"a frame with a state of -1", RoomPacketWriter(M::PEER_FRAME)
                                           .Text("p1", M::MAX_ID)
                                           .Double(0)
                                           .Double(0)
                                           .Double(0)
                                           .Double(-1)
                                           .Double(1)
                                           .Bytes()},
        {"a character id that is a path", RoomPacketWriter(M::PEER_CHARACTER)
                                              .Text("p1", M::MAX_ID)
                                              .Text("../../etc/x", M::MAX_CHARACTER)
                                              .Bytes()},
        {"a finish from a stranger",
         RoomPacketWriter(M::PEER_FINISH).Text("zz", M::MAX_ID).Double(1).Double(1).Bytes()},
        {"a room nobody asked for", RoomPacketWriter(M::ROOM_FORMED)
                                        .U32(1)
                                        .Text("p1", M::MAX_ID)
                                        .U8(2)
                                        .Text("p1", 16)
                                        .Text("x", 32)
                                        .Text("p2", 16)
                                        .Text("y", 32)
                                        .Bytes()},
        {"a leave of someone unknown", RoomPacketWriter(M::PEER_LEFT).Text("p5", M::MAX_ID).Bytes()},
        {"an unknown kind", {99}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        LoopbackRooms rooms;
        rooms.Add("a");
        rooms.Add("b");
        AskQuick(rooms[0], 1, 1, 1);
        AskQuick(rooms[1], 1, 1, 1);
        rooms.Frames(3);
        // Without a ready room p1 would be unknown too, and rows could be refused for the wrong
        // reason.
        ASSERT_TRUE(rooms[1].IsConnectedSetReady());
        rooms.net->InjectToGame(rooms.games[1].link, row.bytes);
        rooms.Frames(2);
        EXPECT_EQ(rooms[1].RefusedCount(), 1);
        auto peer = rooms[1].GetRealTimeParticipants().at("p1");
        EXPECT_EQ(peer->GetInRaceDataCount(), 0);
        EXPECT_EQ(peer->GetCharacter(), "pirra");
        EXPECT_FALSE(peer->IsFinished());
        EXPECT_EQ(rooms[1].GetRealTimeParticipants().size(), 2u);
        EXPECT_EQ(rooms[1].GetHostParticipantId(), "p1");
    }
}

// An id that is well formed but unknown to the receiver is kept as sent and does not count as
// refused. The path in RefusesBadPeerMessages is turned away for its form, in a game that was
// given no list of known characters.
TEST(RoomClient, ACharacterTheGameLacksIsKeptForTheHandshakeToReplace) {
    LoopbackRooms rooms;
    rooms.Add("a");
    rooms.Add("b", [](const std::string& id) { return id == "pirra"; });
    rooms[0].SetOwnCharacter("moonwalker");
    rooms[0].QuickMatch(1);
    AskQuick(rooms[1], 1, 1, 1);
    rooms[0].SetMaxRealtimePlayers(1);
    rooms.Frames(4);
    EXPECT_EQ(rooms[1].GetRealTimeParticipants().at("p1")->GetCharacter(), "moonwalker");
    EXPECT_EQ(rooms[1].RefusedCount(), 0);
}

}  // namespace
}  // namespace Vesk::testing
