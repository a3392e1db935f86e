/*
 * Serves a room broker to many ENet peers. The broker knows a peer only by a number: peers_ leads
 * from the number to the peer for sending, and the peer's data field holds the number for what
 * arrives. All work happens in Poll, which passes on waiting events, updates the broker and then
 * flushes its answers.
 */
#include "game/online/rooms/EnetRoomServer.h"

#include <enet/enet.h>

#include "game/online/rooms/EnetRoomLink.h"
#include "platform/Log.h"

namespace Vesk {

EnetRoomServer::EnetRoomServer(const std::string& bindHost, std::uint16_t port, RoomBroker::Def def)
    : broker_([this, def]() mutable {
          // Replaces whatever send function the caller's def held. It reads peers_, which is
          // declared before broker_ and so exists before the broker does.
          def.send = [this](int link, const std::vector<std::uint8_t>& bytes, bool reliable) {
              auto it = peers_.find(link);
              if (it == peers_.end()) return;
              ENetPacket* packet =
                  enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
              if (packet && enet_peer_send(it->second, reliable ? 0 : 1, packet) != 0)
                  enet_packet_destroy(packet);
          };
          return def;
      }()) {
    if (!EnsureEnet()) return;
    ENetAddress address{};
    if (enet_address_set_host(&address, bindHost.c_str()) != 0) {
        Log("ROOMS: cannot bind to " + bindHost);
        return;
    }
    address.port = port;
    host_ = enet_host_create(&address, 64, 2, 0, 0);
    if (!host_) Log("ROOMS: cannot listen on " + bindHost + ":" + std::to_string(port));
}

EnetRoomServer::~EnetRoomServer() {
    if (host_) {
        for (auto& [id, peer] : peers_) enet_peer_disconnect_now(peer, 0);
        enet_host_destroy(host_);
    }
}

void EnetRoomServer::Poll(std::uint32_t waitMs) {
    if (!host_) return;
    ENetEvent e;
    // Only this first call may wait; the one at the loop's end passes 0 and just drains what is
    // already there.
    int got = enet_host_service(host_, &e, waitMs);
    while (got > 0) {
        switch (e.type) {
            case ENET_EVENT_TYPE_CONNECT: {
                const int id = next_++;
                // Entered before the broker hears of the link, so that an answer sent from within
                // Connect finds its peer.
                peers_[id] = e.peer;
                e.peer->data = reinterpret_cast<void*>(static_cast<std::intptr_t>(id));
                broker_.Connect(id);
                break;
            }
            case ENET_EVENT_TYPE_RECEIVE: {
                const int id = static_cast<int>(reinterpret_cast<std::intptr_t>(e.peer->data));
                if (peers_.count(id)) broker_.Receive(id, e.packet->data, e.packet->dataLength);
                enet_packet_destroy(e.packet);
                break;
            }
            case ENET_EVENT_TYPE_DISCONNECT: {
                const int id = static_cast<int>(reinterpret_cast<std::intptr_t>(e.peer->data));
                // Erased before the broker is told, so anything it still sends to this link is
                // dropped in send.
                peers_.erase(id);
                broker_.Disconnect(id);
                break;
            }
            default:
                break;
        }
        got = enet_host_service(host_, &e, 0);
    }
    // Runs even when no event arrived, so the broker also moves on in quiet polls.
    broker_.Update();
    enet_host_flush(host_);
}

}  // namespace Vesk
