/*
 * Joins games and a broker through two kinds of queue: links put their packets and closings into
 * the shared up_, which Pump empties into the broker, and the broker's answers go into the inbox_
 * of the link concerned. Network and links hold each other only weakly, so neither keeps the other
 * alive, and what is sent to one that is gone is dropped.
 */
#include "game/online/rooms/LoopbackRoomNetwork.h"

namespace Vesk {

class LoopbackRoomNetwork::Link : public RoomLink {
public:
    Link(std::weak_ptr<LoopbackRoomNetwork> net, int id) : net_(std::move(net)), id_(id) {}
    void Send(const std::vector<std::uint8_t>& bytes, bool) override {
        if (!connected_) return;
        if (auto net = net_.lock()) net->up_.push_back({id_, bytes});
    }
    std::vector<Event> Poll() override {
        // Pumping first lets answers to packets already sent come back in this same poll.
        if (auto net = net_.lock()) net->Pump();
        std::vector<Event> out(inbox_.begin(), inbox_.end());
        inbox_.clear();
        return out;
    }
    bool IsConnected() const override { return connected_; }
    void Close() override {
        if (!connected_) return;
        connected_ = false;
        // The closing takes its place behind packets sent earlier, so the broker receives those
        // first.
        if (auto net = net_.lock()) net->up_.push_back({id_, {}, true});
    }

    std::weak_ptr<LoopbackRoomNetwork> net_;
    int id_;
    bool connected_ = true;
    std::deque<Event> inbox_;
};

LoopbackRoomNetwork::LoopbackRoomNetwork(RoomBroker::Def def)
    : broker_([this, def]() mutable {
          def.send = [this](int link, const std::vector<std::uint8_t>& bytes, bool) {
              auto it = links_.find(link);
              if (it == links_.end()) return;
              if (auto l = it->second.lock()) l->inbox_.push_back({RoomLink::Event::Kind::Packet, bytes});
          };
          return def;
      }()) {}

// The network must be owned by a shared_ptr; otherwise weak_from_this is empty and nothing the
// link sends arrives.
std::shared_ptr<RoomLink> LoopbackRoomNetwork::Connect() {
    auto link = std::make_shared<Link>(weak_from_this(), next_++);
    links_[link->id_] = link;
    // Queued before the broker is told, so Connected comes ahead of any packet the broker sends
    // from within Connect.
    link->inbox_.push_back({RoomLink::Event::Kind::Connected, {}});
    broker_.Connect(link->id_);
    return link;
}

void LoopbackRoomNetwork::Cut(const std::shared_ptr<RoomLink>& link) {
    auto* l = dynamic_cast<Link*>(link.get());
    if (!l || !l->connected_) return;
    // With the flag down, a later Close does nothing and the broker hears of the end only once.
    l->connected_ = false;
    l->inbox_.push_back({RoomLink::Event::Kind::Disconnected, {}});
    broker_.Disconnect(l->id_);
}

void LoopbackRoomNetwork::Inject(const std::shared_ptr<RoomLink>& link,
                                 const std::vector<std::uint8_t>& bytes) {
    if (auto* l = dynamic_cast<Link*>(link.get())) broker_.Receive(l->id_, bytes.data(), bytes.size());
}

void LoopbackRoomNetwork::InjectToGame(const std::shared_ptr<RoomLink>& link,
                                       const std::vector<std::uint8_t>& bytes) {
    if (auto* l = dynamic_cast<Link*>(link.get()))
        l->inbox_.push_back({RoomLink::Event::Kind::Packet, bytes});
}

void LoopbackRoomNetwork::Pump() {
    while (!up_.empty()) {
        // Taken out of the queue before it is handled, so up_ may grow meanwhile; the loop then
        // delivers the additions too.
        Up u = std::move(up_.front());
        up_.pop_front();
        if (u.close)
            broker_.Disconnect(u.link);
        else
            broker_.Receive(u.link, u.bytes.data(), u.bytes.size());
    }
    broker_.Update();
}

}  // namespace Vesk
