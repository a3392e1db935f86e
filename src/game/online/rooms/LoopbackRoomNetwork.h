#pragma once

#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "game/online/rooms/RoomBroker.h"
#include "game/online/rooms/RoomLink.h"

namespace Vesk {

// The room broker in the same process, with links that carry packets in memory: what a game
// sends reaches the broker at the next poll of any link, and what the broker sends waits in the
// receiving link until that link is polled. Tests use it to run several games against one broker
// frame by frame; they may cut a link as a peer that goes away would.
class LoopbackRoomNetwork : public std::enable_shared_from_this<LoopbackRoomNetwork> {
public:
    explicit LoopbackRoomNetwork(RoomBroker::Def def = {});

    // A new link; it reports itself connected at its first poll.
    std::shared_ptr<RoomLink> Connect();
    // Cuts a link from the broker's side (the game sees it disconnected).
    void Cut(const std::shared_ptr<RoomLink>& link);
    // Delivers what games sent and lets the broker form rooms.
    void Pump();
    RoomBroker& Broker() { return broker_; }
    // Puts a raw packet from a link's game in front of the broker (hostile input in tests).
    void Inject(const std::shared_ptr<RoomLink>& link, const std::vector<std::uint8_t>& bytes);
    // Puts a raw packet in front of a game as if the broker had sent it.
    void InjectToGame(const std::shared_ptr<RoomLink>& link, const std::vector<std::uint8_t>& bytes);

private:
    class Link;
    friend class Link;
    struct Up {
        int link;
        std::vector<std::uint8_t> bytes;
        bool close = false;
    };
    RoomBroker broker_;
    std::map<int, std::weak_ptr<Link>> links_;
    std::deque<Up> up_;
    int next_ = 1;
};

}  // namespace Vesk
