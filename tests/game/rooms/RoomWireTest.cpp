/*
 * Checks, without a network, the bytes of a packet and what a participant record accepts from
 * them. The writer puts a kind byte first and the fields after it; the reader must take the same
 * fields in the same order, and one failed read spoils the rest. RealTimeParticipant then judges
 * the decoded values, refusing some and clamping others. Each test builds its own packets or
 * records, so they share no state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "game/online/rooms/RealTimeParticipant.h"
#include "game/online/rooms/RoomPacketReader.h"
#include "game/online/rooms/RoomPacketWriter.h"

namespace Vesk {
namespace {

RoomPacketReader ReaderOf(const std::vector<std::uint8_t>& bytes) {
    return RoomPacketReader(bytes.data(), bytes.size());
}

TEST(RoomPacket, NumbersAndTextsComeBackAsWritten) {
    RoomPacketWriter w(7);
    w.U8(200).U32(2147483647u).Double(-1.5e12).Text("pirra", 40).Text("", 16);
    const auto& b = w.Bytes();
    ASSERT_EQ(b.front(), 7);
    RoomPacketReader r(b.data() + 1, b.size() - 1);
    EXPECT_EQ(r.U8(), 200);
    EXPECT_EQ(r.U32(), 2147483647u);
    EXPECT_EQ(r.Double(), -1.5e12);
    EXPECT_EQ(r.Text(40), "pirra");
    EXPECT_EQ(r.Text(16), "");
    EXPECT_TRUE(r.Done());
}

// The length byte is true in both rows and all the letters are there, so only the limit of 16
// refuses 17. A refused text comes back empty, not cut to 16.
TEST(RoomPacket, TheLongestTextIsTakenAndOneByteMoreIsRefused) {
    for (int length : {16, 17}) {
        SCOPED_TRACE(length);
        std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(length)};
        bytes.insert(bytes.end(), static_cast<std::size_t>(length), 'a');
        RoomPacketReader r = ReaderOf(bytes);
        const std::string text = r.Text(16);
        EXPECT_EQ(r.Done(), length == 16);
        EXPECT_EQ(text.size(), length == 16 ? 16u : 0u);
    }
}

// Each row breaks one rule and is read in the way that meets it. The leading 0 takes the place of
// the kind byte, which the reader skips. The text of length 5 has two letters behind it, and the
// cut word two of its four bytes.
TEST(RoomPacket, BadPacketsStayBad) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        int reads;  // 0: a double, 1: a text of 16, 2: a word then a byte
    } rows[] = {
        {"not a number", RoomPacketWriter(0).Double(nan).Bytes(), 0},
        {"infinity", RoomPacketWriter(0).Double(inf).Bytes(), 0},
        {"minus infinity", RoomPacketWriter(0).Double(-inf).Bytes(), 0},
        {"a double cut short", {0, 1, 2, 3}, 0},
        {"a text longer than its bytes", {0, 5, 'a', 'b'}, 1},
        {"a line break in a text", {0, 3, 'a', '\n', 'b'}, 1},
        {"a delete character in a text", {0, 2, 'a', 0x7F}, 1},
        {"a word cut short", {0, 1, 2}, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        RoomPacketReader r(row.bytes.data() + 1, row.bytes.size() - 1);
        if (row.reads == 0) {
            EXPECT_EQ(r.Double(), 0);
        }
        if (row.reads == 1) {
            EXPECT_EQ(r.Text(16), "");
        }
        if (row.reads == 2) r.U32();
        // In the last row the bytes 1 and 2 would each do for the U8() below, which must still
        // give 0.
        EXPECT_TRUE(r.Bad());
        // Sticky: a later read that would fit gives nothing either.
        EXPECT_EQ(r.U8(), 0);
        // A bad packet is not done even when its fields were all there, as with the eight full
        // bytes of a NaN.
        EXPECT_FALSE(r.Done());
    }
}

// The reader does not treat leftover bytes as an error: Bad() stays false and only Done() tells.
// Code that takes a packet has to ask Done(), or it would accept extra bytes.
TEST(RoomPacket, TrailingBytesMakeAPacketUnfinished) {
    const auto bytes = RoomPacketWriter(0).Text("p1", 16).U8(9).Bytes();
    RoomPacketReader r(bytes.data() + 1, bytes.size() - 1);
    EXPECT_EQ(r.Text(16), "p1");
    EXPECT_FALSE(r.Bad());
    EXPECT_FALSE(r.Done());
}

TEST(RoomPacket, ALongNameIsCutAtACharacterStart) {
    // "ä" is two bytes: 15 of "a" and one "ä" do not fit 16 bytes, so the "ä" goes whole.
    const std::string name = std::string(15, 'a') + "\xC3\xA4";
    const auto bytes = RoomPacketWriter(0).Text(name, 16).Bytes();
    RoomPacketReader r(bytes.data() + 1, bytes.size() - 1);
    // Read with a limit of 32, so the cut can only come from the writer's 16.
    EXPECT_EQ(r.Text(32), std::string(15, 'a'));
    EXPECT_TRUE(r.Done());
}

// A value that is not a number, or a state outside 0 to 8, refuses the whole frame. Numbers that
// are merely too large or small are clamped: positions to 1e6 either way, the time to between -1
// and 1e14, the factor to between 0 and 20.
TEST(RealTimeParticipant, RemoteFramesAreCheckedAndBroughtIntoBounds) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* what;
        RunFrame in;
        bool taken;
        RunFrame out;
    } rows[] = {
        {"an ordinary frame", {1, 2, 300, 1, 1.2, RunFrame::All}, true, {1, 2, 300, 1, 1.2, RunFrame::All}},
        {"every animation state up to TRIP",
         {0, 0, 0, 8, 1, RunFrame::All},
         true,
         {0, 0, 0, 8, 1, RunFrame::All}},
        {"an animation state below IDLE", {0, 0, 0, -1, 1, RunFrame::All}, false, {}},
        {"an animation state above TRIP", {0, 0, 0, 9, 1, RunFrame::All}, false, {}},
        {"x not a number", {nan, 0, 0, 1, 1, RunFrame::All}, false, {}},
        {"factor not a number", {0, 0, 0, 1, nan, RunFrame::All}, false, {}},
        {"far away", {1e9, -1e9, 0, 1, 1, RunFrame::All}, true, {1e6, -1e6, 0, 1, 1, RunFrame::All}},
        {"a time below -1", {0, 0, -50, 1, 1, RunFrame::All}, true, {0, 0, -1, 1, 1, RunFrame::All}},
        {"a time beyond every clock",
         {0, 0, 1e20, 1, 1, RunFrame::All},
         true,
         {0, 0, 1e14, 1, 1, RunFrame::All}},
        {"a negative factor", {0, 0, 0, 1, -3, RunFrame::All}, true, {0, 0, 0, 1, 0, RunFrame::All}},
        {"a huge factor", {0, 0, 0, 1, 500, RunFrame::All}, true, {0, 0, 0, 1, 20, RunFrame::All}},
        {"fields missing are taken as given",
         {5, 6, 7, 2, 1, RunFrame::X},
         true,
         {5, 6, 7, 2, 1, RunFrame::All}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        RealTimeParticipant p("p2");
        EXPECT_EQ(p.ReceiveInRaceData(row.in), row.taken);
        // Asserted because the check below reads through the pointer to frame 1, the first one, as
        // frames are counted from 1.
        ASSERT_EQ(p.GetInRaceDataCount(), row.taken ? 1 : 0);
        if (row.taken) {
            EXPECT_EQ(*p.GetInRaceData(1), row.out);
        }
    }
}

// A full queue loses its oldest frames. With x counting up from 0, 50 frames too many push out x 0
// to 49, so frame 1 has x 50. Indexes outside the queue give null, and popping more than it holds
// just empties it.
TEST(RealTimeParticipant, AFloodOfFramesKeepsTheNewest) {
    RealTimeParticipant p("p2");
    for (int i = 0; i < RealTimeParticipant::MAX_QUEUED_FRAMES + 50; ++i)
        ASSERT_TRUE(p.ReceiveInRaceData({double(i), 0, double(i), 1, 1, RunFrame::All}));
    EXPECT_EQ(p.GetInRaceDataCount(), RealTimeParticipant::MAX_QUEUED_FRAMES);
    EXPECT_EQ(p.GetInRaceData(1)->x, 50);
    EXPECT_FALSE(p.GetInRaceData(0));
    EXPECT_FALSE(p.GetInRaceData(RealTimeParticipant::MAX_QUEUED_FRAMES + 1));
    p.PopInRaceData(RealTimeParticipant::MAX_QUEUED_FRAMES + 5);
    EXPECT_EQ(p.GetInRaceDataCount(), 0);
}

// Time is held between 0 and 3600000 and ingredients between 0 and 100000, with fractions cut off.
// If either is not finite, neither is stored: in the last row the time of 10 is fine, yet
// GetTime() stays -1.
TEST(RealTimeParticipant, FinishValuesAreCheckedAndClamped) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* what;
        double time, ingredients;
        bool taken;
        double outTime;
        long long outIngredients;
    } rows[] = {
        {"a result", 44275.5, 11, true, 44275.5, 11},
        {"negative values", -5, -3, true, 0, 0},
        {"part of an ingredient", 10, 7.9, true, 10, 7},
        {"an endless race", 1e12, 1e9, true, 3600000, 100000},
        {"a time that is no number", inf, 3, false, -1, 0},
        {"a count that is no number", 10, -inf, false, -1, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        RealTimeParticipant p("p2");
        EXPECT_EQ(p.ReceiveFinish(row.time, row.ingredients), row.taken);
        EXPECT_EQ(p.IsFinished(), row.taken);
        EXPECT_EQ(p.GetTime(), row.outTime);
        EXPECT_EQ(p.GetIngredients(), row.outIngredients);
    }
}

// Taking hands out the frames set since the last take, here 2, then none, then 1, while the sent
// list keeps all 3.
TEST(RealTimeParticipant, TheOwnFramesGoOutOnceAndAreKept) {
    RealTimeParticipant own("p1");
    own.SetInRaceData(0, 0, -1, 0, 1);
    own.SetInRaceData(1, 2, 0, 0, 1);
    EXPECT_EQ(own.TakeOutgoingInRaceData().size(), 2u);
    EXPECT_TRUE(own.TakeOutgoingInRaceData().empty());
    own.SetInRaceData(3, 4, 5, 1, 1);
    const auto out = own.TakeOutgoingInRaceData();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].x, 3);
    EXPECT_EQ(own.GetSentInRaceData().size(), 3u);
    // One that left is no longer connected.
    own.SetConnected(true);
    own.SetDisconnected(true);
    EXPECT_FALSE(own.IsConnected());
}

}  // namespace
}  // namespace Vesk
