#pragma once

#include <cstdint>

namespace Vesk {

// The messages between a game and the room broker. Every message is one packet: its kind byte,
// then its fields (texts with a length byte, numbers as little-endian IEEE doubles, variants as
// 32-bit words). The channel each kind travels on is fixed: frames go unreliable, the rest
// reliable and in order.
namespace RoomMessage {

enum Kind : std::uint8_t {
    // Game to broker.
    HELLO = 1,                // name, player id
    QUICK_MATCH = 2,          // variant, fewest others, most others
    INVITE_FRIENDS = 3,       // variant, fewest others, most others
    ACCEPT_INVITATION = 4,    //
    CHARACTER = 5,            // character id
    CHARACTER_ACK = 6,        // to
    READY = 7,                // to ("" for everyone)
    READY_ACK = 8,            // to
    FRAME = 9,                // x, y, time, animation state, animation factor
    FINISH = 10,              // time, ingredients
    LEAVE = 11,               //
    TIME_REQUEST = 12,        // the game's own clock
    INVITE_PLAYERS = 13,      // variant: a friend room for the free players the broker knows
    DECLINE_INVITATION = 14,  //
    // Broker to game.
    WELCOME = 20,               // own id
    ROOM_FORMED = 21,           // variant, host id, count, count x (id, name)
    PEER_LEFT = 22,             // id
    PEER_CHARACTER = 23,        // from, character id
    PEER_CHARACTER_ACK = 24,    // from
    PEER_READY = 25,            // from
    PEER_READY_ACK = 26,        // from
    PEER_FRAME = 27,            // from, x, y, time, animation state, animation factor
    PEER_FINISH = 28,           // from, time, ingredients
    ROOM_FAILED = 29,           // reason
    TIME_REPLY = 30,            // the game's clock as sent, the broker's clock
    INVITATION_MADE = 31,       //
    NO_INVITATION = 32,         //
    INVITATIONS_SENT = 33,      // count, count x (id, name): who was invited
    INVITED = 34,               // host id, host name, variant
    PEER_DECLINED = 35,         // id
    INVITATION_WITHDRAWN = 36,  // host id
};

// Limits of the fields.
inline constexpr int MAX_ID = 16;
inline constexpr int MAX_NAME = 32;
inline constexpr int MAX_CHARACTER = 40;
inline constexpr int MAX_REASON = 32;
inline constexpr int MAX_ROOM = 4;  // participants, the own one included
inline constexpr int MAX_PACKET = 512;

}  // namespace RoomMessage

}  // namespace Vesk
