#pragma once

#include <cstdint>
#include <vector>

namespace Vesk {

// The game's end of its connection to the room broker: packets out on the reliable or the
// unreliable channel, and what happened since the last poll.
class RoomLink {
public:
    struct Event {
        enum class Kind { Connected, Packet, Disconnected } kind = Kind::Packet;
        std::vector<std::uint8_t> bytes;
    };
    virtual ~RoomLink() = default;
    virtual void Send(const std::vector<std::uint8_t>& bytes, bool reliable) = 0;
    // Never waits.
    virtual std::vector<Event> Poll() = 0;
    virtual bool IsConnected() const = 0;
    virtual void Close() = 0;
};

}  // namespace Vesk
