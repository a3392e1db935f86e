/*
 * Carries packets to one remote peer over ENet and turns ENet's events into link events. The
 * constructor only starts the connection; it moves forward when Poll services the host, so Poll
 * has to be called regularly. A failed start is remembered in failed_ and reported by the next
 * Poll as a disconnection, so callers handle it like a lost link.
 */
#include "game/online/rooms/EnetRoomLink.h"

#include <enet/enet.h>

#include <cstdlib>

#include "platform/Log.h"

namespace Vesk {

// The local static runs its initializer once, on the first call; later calls get the same answer,
// so a failed start is not tried again.
bool EnsureEnet() {
    static const bool ok = [] {
        if (enet_initialize() != 0) {
            Log("ROOMS: the network library could not start");
            return false;
        }
        std::atexit(enet_deinitialize);
        return true;
    }();
    return ok;
}

// Splits at the last colon: "rooms:9000" gives "rooms" and 9000, "rooms" keeps the default port,
// and "rooms:" or ":9000" fail. Both outputs are written even on failure, so a caller must then
// set them itself.
bool EnetRoomLink::ParseAddress(const std::string& text, std::string& host, std::uint16_t& port) {
    host = text;
    port = DEFAULT_PORT;
    const auto colon = text.rfind(':');
    if (colon != std::string::npos) {
        host = text.substr(0, colon);
        const std::string digits = text.substr(colon + 1);
        // Five digits are enough for 65535 and keep strtol far from overflow. The digit check
        // refuses signs and spaces, which strtol would accept.
        if (digits.empty() || digits.size() > 5) return false;
        for (char c : digits)
            if (c < '0' || c > '9') return false;
        const long n = std::strtol(digits.c_str(), nullptr, 10);
        if (n < 1 || n > 65535) return false;
        port = static_cast<std::uint16_t>(n);
    }
    return !host.empty();
}

EnetRoomLink::EnetRoomLink(const std::string& hostName, std::uint16_t port) {
    if (!EnsureEnet()) {
        failed_ = true;
        return;
    }
    host_ = enet_host_create(nullptr, 1, 2, 0, 0);
    ENetAddress address{};
    if (!host_ || enet_address_set_host(&address, hostName.c_str()) != 0) {
        Log("ROOMS: cannot reach the room service at " + hostName);
        failed_ = true;
        return;
    }
    address.port = port;
    peer_ = enet_host_connect(host_, &address, 2, 0);
    if (!peer_) failed_ = true;
}

EnetRoomLink::~EnetRoomLink() {
    Close();
    if (host_) enet_host_destroy(host_);
}

void EnetRoomLink::Send(const std::vector<std::uint8_t>& bytes, bool reliable) {
    if (!connected_ || !peer_) return;
    ENetPacket* packet =
        enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    // ENet owns the packet once it is queued; when queuing fails it is still ours to destroy.
    if (packet && enet_peer_send(peer_, reliable ? 0 : 1, packet) != 0) enet_packet_destroy(packet);
    enet_host_flush(host_);
}

std::vector<RoomLink::Event> EnetRoomLink::Poll() {
    std::vector<Event> out;
    if (failed_) {
        // Cleared so that the failure is reported once.
        failed_ = false;
        out.push_back({Event::Kind::Disconnected, {}});
        return out;
    }
    if (!host_) return out;
    ENetEvent e;
    while (enet_host_service(host_, &e, 0) > 0) {
        switch (e.type) {
            case ENET_EVENT_TYPE_CONNECT:
                connected_ = true;
                out.push_back({Event::Kind::Connected, {}});
                break;
            case ENET_EVENT_TYPE_RECEIVE:
                // The bytes are copied because the packet is destroyed right after.
                out.push_back(
                    {Event::Kind::Packet,
                     std::vector<std::uint8_t>(e.packet->data, e.packet->data + e.packet->dataLength)});
                enet_packet_destroy(e.packet);
                break;
            case ENET_EVENT_TYPE_DISCONNECT:
                connected_ = false;
                peer_ = nullptr;
                out.push_back({Event::Kind::Disconnected, {}});
                break;
            default:
                break;
        }
    }
    return out;
}

void EnetRoomLink::Close() {
    if (peer_ && host_) {
        if (connected_) {
            // The request is flushed at once, since the destructor destroys the host straight
            // after Close.
            enet_peer_disconnect(peer_, 0);
            enet_host_flush(host_);
        } else {
            enet_peer_reset(peer_);
        }
    }
    peer_ = nullptr;
    connected_ = false;
}

}  // namespace Vesk
