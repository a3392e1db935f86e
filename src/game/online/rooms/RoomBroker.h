#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace Vesk {

// The room service's broker: games connect to it, ask for a quick match by variant or make and
// accept friend rooms; it forms rooms, names the participants and the host, and carries their
// messages to each other. It knows nothing of the transport: links are numbers, and what it sends
// goes through `send`. Everything a game sends is checked; a bad message is refused with a
// logged line and changes nothing.
class RoomBroker {
public:
    struct Def {
        // How long a room that has its fewest players waits for more before it starts.
        double fillWaitMs = 3000;
        // The broker's clock in ms since 1970 (the room's network time); empty: the system clock.
        std::function<double()> clockMs;
        std::function<void(int link, const std::vector<std::uint8_t>& bytes, bool reliable)> send;
        // Share of the relayed run frames that are dropped on purpose (trying a lossy network).
        double dropUnreliable = 0;
        unsigned seed = 1;
        // Refusals logged per link before the broker stops saying so.
        int refusalsLogged = 20;
    };
    explicit RoomBroker(Def def);

    void Connect(int link);
    void Receive(int link, const std::uint8_t* data, std::size_t size);
    void Disconnect(int link);
    // Forms the rooms whose wait is over.
    void Update();

    // What tests and the program's log look at.
    int RoomCount() const { return static_cast<int>(rooms_.size()); }
    int RefusedCount() const { return refused_; }
    int DroppedFrames() const { return dropped_; }
    std::string IdOf(int link) const;

private:
    struct Member {
        std::string id;
        std::string name;
        std::string playerId;
        bool hello = false;
        int room = -1;
        int refusals = 0;
    };
    struct Room {
        std::uint32_t variant = 0;
        bool friends = false;
        bool formed = false;
        int fewestOthers = 1;
        int mostOthers = 1;
        double openedAt = 0;
        std::vector<int> links;
        // A room for named invitees: only they may join, and it forms once each has answered.
        bool targeted = false;
        std::vector<int> invited;  // links that have not answered yet
    };

    double Now() const;
    void Refuse(int link, const std::string& why);
    void Send(int link, const std::vector<std::uint8_t>& bytes, bool reliable = true);
    void Join(int link, int room);
    void LeaveRoom(int link);
    void Form(int room);
    int LinkOf(const Room& room, const std::string& id) const;
    void InvitePlayers(int link, std::uint32_t variant);
    // The invitee's answer is no (or it went away): the room no longer waits for it.
    void DropInvitee(int link, int roomId, bool declined);
    void FormWhenAnswered(int roomId);

    Def def_;
    std::map<int, Member> members_;
    std::map<int, Room> rooms_;
    int nextRoom_ = 1;
    int nextId_ = 1;
    int refused_ = 0;
    int dropped_ = 0;
    std::mt19937 random_;
};

}  // namespace Vesk
