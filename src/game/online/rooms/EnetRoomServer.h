#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "game/online/rooms/RoomBroker.h"

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;

namespace Vesk {

// The room broker served over ENet on one address (loopback by default).
class EnetRoomServer {
public:
    EnetRoomServer(const std::string& bindHost, std::uint16_t port, RoomBroker::Def def);
    ~EnetRoomServer();
    EnetRoomServer(const EnetRoomServer&) = delete;
    EnetRoomServer& operator=(const EnetRoomServer&) = delete;

    bool IsListening() const { return host_ != nullptr; }
    // Handles what arrived, waiting at most `waitMs` for the first event, and lets the broker
    // form rooms.
    void Poll(std::uint32_t waitMs = 0);
    RoomBroker& Broker() { return broker_; }

private:
    ENetHost* host_ = nullptr;
    std::map<int, ENetPeer*> peers_;
    int next_ = 1;
    RoomBroker broker_;
};

}  // namespace Vesk
