#pragma once

#include <cstdint>
#include <string>

#include "game/online/rooms/RoomLink.h"

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;

namespace Vesk {

// The game's connection to the room broker over ENet: channel 0 reliable and in order, channel 1
// unreliable (run frames).
class EnetRoomLink : public RoomLink {
public:
    static constexpr std::uint16_t DEFAULT_PORT = 27461;
    // Starts connecting to host:port; the outcome comes as an event of a later poll.
    EnetRoomLink(const std::string& host, std::uint16_t port);
    ~EnetRoomLink() override;
    EnetRoomLink(const EnetRoomLink&) = delete;
    EnetRoomLink& operator=(const EnetRoomLink&) = delete;

    void Send(const std::vector<std::uint8_t>& bytes, bool reliable) override;
    std::vector<Event> Poll() override;
    bool IsConnected() const override { return connected_; }
    void Close() override;

    // "host:port" with the default port when none is written; false when it cannot be read.
    static bool ParseAddress(const std::string& text, std::string& host, std::uint16_t& port);

private:
    ENetHost* host_ = nullptr;
    ENetPeer* peer_ = nullptr;
    bool connected_ = false;
    bool failed_ = false;
};

// Makes sure the ENet library is set up once for the process.
bool EnsureEnet();

}  // namespace Vesk
