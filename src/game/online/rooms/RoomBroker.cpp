/*
 * Brings connected players together in rooms and passes their race messages on, working on packets
 * and link numbers with no network code of its own. The transport reports links through Connect,
 * Receive and Disconnect, and answers go out through the `send` function of the definition.
 * Members are kept by link and rooms by number; a member's `room` and the room's `links` must
 * agree, which Join and LeaveRoom see to. A room takes players until it is formed, either by
 * filling up, by waiting long enough in Update or by the last answer to its invitations. From then
 * on it only relays, each relayed packet carrying the sender's id as the broker knows it.
 */
#include "game/online/rooms/RoomBroker.h"

#include <algorithm>
#include <chrono>

#include "game/online/rooms/RoomMessage.h"
#include "game/online/rooms/RoomPacketReader.h"
#include "game/online/rooms/RoomPacketWriter.h"
#include "platform/Log.h"

namespace Vesk {

namespace M = RoomMessage;

RoomBroker::RoomBroker(Def def) : def_(std::move(def)), random_(def_.seed) {}

// Wall-clock milliseconds since 1970 unless the definition brings its own clock. The same clock
// answers time requests and measures how long a room has been open.
double RoomBroker::Now() const {
    if (def_.clockMs) return def_.clockMs();
    using namespace std::chrono;
    return static_cast<double>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

std::string RoomBroker::IdOf(int link) const {
    auto it = members_.find(link);
    return it == members_.end() ? "" : it->second.id;
}

// Counts each refusal but logs only the first few of a member, so a peer sending rubbish cannot
// flood the log. It returns nothing, which lets callers leave with `return Refuse(...)`.
void RoomBroker::Refuse(int link, const std::string& why) {
    ++refused_;
    auto it = members_.find(link);
    if (it == members_.end()) return;
    if (++it->second.refusals <= def_.refusalsLogged)
        Log("ROOMS: refused from " + it->second.id + ": " + why);
}

void RoomBroker::Send(int link, const std::vector<std::uint8_t>& bytes, bool reliable) {
    if (def_.send) def_.send(link, bytes, reliable);
}

// The broker picks the id itself from a running number, and the welcome tells the player which one
// it got. The number only goes up, so an id does not come back after its player has left.
void RoomBroker::Connect(int link) {
    Member m;
    m.id = "p" + std::to_string(nextId_++);
    members_[link] = m;
    Send(link, RoomPacketWriter(M::WELCOME).Text(m.id, M::MAX_ID).Bytes());
    Log("ROOMS: " + m.id + " connected");
}

void RoomBroker::Disconnect(int link) {
    auto it = members_.find(link);
    if (it == members_.end()) return;
    Log("ROOMS: " + it->second.id + " disconnected");
    // Collected first, so that the walk over the rooms is finished before DropInvitee changes them
    // and perhaps forms one.
    std::vector<int> waiting;
    for (auto& [id, room] : rooms_)
        if (std::find(room.invited.begin(), room.invited.end(), link) != room.invited.end())
            waiting.push_back(id);
    for (int id : waiting) DropInvitee(link, id, false);
    LeaveRoom(link);
    // Has to come last: DropInvitee and LeaveRoom look the member up with members_[link], which
    // would create a blank record once it was erased.
    members_.erase(it);
}

// Searches this room only, so an id from another room gives -1 just like an unknown one.
int RoomBroker::LinkOf(const Room& room, const std::string& id) const {
    for (int l : room.links) {
        auto it = members_.find(l);
        if (it != members_.end() && it->second.id == id) return l;
    }
    return -1;
}

// The link must have left its old room before, as its room number is simply overwritten. The
// room's limits must be set too: with `mostOthers` at 3 the fourth link forms the room on the
// spot.
void RoomBroker::Join(int link, int roomId) {
    members_[link].room = roomId;
    rooms_[roomId].links.push_back(link);
    Room& room = rooms_[roomId];
    if (static_cast<int>(room.links.size()) >= room.mostOthers + 1) Form(roomId);
}

// Takes the link out of its room and tells those it concerns; does nothing for a member without a
// room.
void RoomBroker::LeaveRoom(int link) {
    Member& m = members_[link];
    if (m.room < 0) return;
    auto it = rooms_.find(m.room);
    m.room = -1;
    if (it == rooms_.end()) return;
    Room& room = it->second;
    // The host is whoever stands first in `links`. Join appends, so that is the earliest player
    // still present, and it has to be read before the link is erased.
    const bool wasHost = !room.links.empty() && room.links.front() == link;
    std::erase(room.links, link);
    if (room.targeted && !room.formed && wasHost) {
        // Nobody is left to race with: the invitations go, and whoever accepted is told.
        for (int l : room.invited)
            Send(l, RoomPacketWriter(M::INVITATION_WITHDRAWN).Text(m.id, M::MAX_ID).Bytes());
        for (int l : room.links) {
            members_[l].room = -1;
            Send(l, RoomPacketWriter(M::ROOM_FAILED).Text("host_disconnected", M::MAX_REASON).Bytes());
        }
        rooms_.erase(it);
        // `room` refers to the entry just erased, so nothing below may run.
        return;
    }
    // In a room still filling nobody has been told who is there, so a player leaving it goes
    // unannounced. The leaver is already out of `links` and gets no message.
    if (room.formed)
        for (int other : room.links)
            Send(other, RoomPacketWriter(M::PEER_LEFT).Text(m.id, M::MAX_ID).Bytes());
    if (room.links.empty()) rooms_.erase(it);
}

// Closes the room to newcomers and sends its members one identical packet: variant, host id,
// player count, then an id and a name for each in joining order. The room needs at least one link,
// because the first is named as host.
void RoomBroker::Form(int roomId) {
    Room& room = rooms_[roomId];
    room.formed = true;
    RoomPacketWriter w(M::ROOM_FORMED);
    w.U32(room.variant)
        .Text(members_[room.links.front()].id, M::MAX_ID)
        .U8(static_cast<std::uint8_t>(room.links.size()));
    std::string line = "ROOMS: room " + std::to_string(roomId) + " variant " + std::to_string(room.variant) +
                       " formed, host " + members_[room.links.front()].id + ":";
    for (int l : room.links) {
        w.Text(members_[l].id, M::MAX_ID).Text(members_[l].name, M::MAX_NAME);
        line += " " + members_[l].id;
    }
    Log(line);
    for (int l : room.links) Send(l, w.Bytes());
}

void RoomBroker::InvitePlayers(int link, std::uint32_t variant) {
    // Done before choosing: if this player was host of an open invitation room, leaving breaks it
    // up and frees those who had accepted, so they can be chosen again.
    LeaveRoom(link);
    // The desktop's friends are the players connected to this broker who are in no room.
    std::vector<int> chosen;
    for (const auto& [l, m] : members_)
        if (l != link && m.hello && m.room < 0 && static_cast<int>(chosen.size()) < M::MAX_ROOM - 1)
            chosen.push_back(l);
    const Member& host = members_[link];
    if (chosen.empty()) {
        Log("ROOMS: " + host.id + " has nobody to invite");
        Send(link, RoomPacketWriter(M::ROOM_FAILED).Text("not_enough_players", M::MAX_REASON).Bytes());
        return;
    }
    const int id = nextRoom_++;
    Room& made = rooms_[id];
    made.variant = variant;
    made.friends = true;
    made.targeted = true;
    made.invited = chosen;
    // With three invited, only a fourth link fills the room. DropInvitee lowers the number for
    // each one that says no.
    made.fewestOthers = made.mostOthers = static_cast<int>(chosen.size());
    made.openedAt = Now();
    // Must follow the limits above, since Join compares against them: with `mostOthers` at 0 the
    // host alone would already form the room.
    Join(link, id);
    RoomPacketWriter sent(M::INVITATIONS_SENT);
    sent.U8(static_cast<std::uint8_t>(chosen.size()));
    std::string line = "ROOMS: " + host.id + " invites to room " + std::to_string(id) + ":";
    for (int l : chosen) {
        const Member& m = members_[l];
        sent.Text(m.id, M::MAX_ID).Text(m.name, M::MAX_NAME);
        Send(l, RoomPacketWriter(M::INVITED)
                    .Text(host.id, M::MAX_ID)
                    .Text(host.name, M::MAX_NAME)
                    .U32(variant)
                    .Bytes());
        line += " " + m.id;
    }
    Log(line);
    Send(link, sent.Bytes());
}

// Takes one invited player off a room's list, after a refusal or a lost connection, and lets the
// room start if that was the last answer it waited for.
void RoomBroker::DropInvitee(int link, int roomId, bool declined) {
    auto it = rooms_.find(roomId);
    if (it == rooms_.end()) return;
    Room& room = it->second;
    std::erase(room.invited, link);
    const std::string id = members_[link].id;
    Log("ROOMS: " + id + (declined ? " declined" : " went away from") + " the invitation to room " +
        std::to_string(roomId));
    // Counts the guests already in and those still to answer, leaving the host out. If the host
    // invited three, one accepted and one now declines, that is 1 + 1 = 2, so the room is full at
    // three links.
    const int others = static_cast<int>(room.links.size()) - 1 + static_cast<int>(room.invited.size());
    // When nobody is left the limit stays at 1, and the host remains alone in an unformed room.
    room.fewestOthers = room.mostOthers = std::max(1, others);
    for (int l : room.links) Send(l, RoomPacketWriter(M::PEER_DECLINED).Text(id, M::MAX_ID).Bytes());
    FormWhenAnswered(roomId);
}

// Starts an invitation room once no answer is outstanding and at least one guest is in. Join
// checks for a full room only when somebody enters, so a last refusal needs this second way.
void RoomBroker::FormWhenAnswered(int roomId) {
    auto it = rooms_.find(roomId);
    if (it == rooms_.end()) return;
    Room& room = it->second;
    if (!room.formed && room.targeted && room.invited.empty() && room.links.size() >= 2) Form(roomId);
}

// Starts rooms that have enough players but are not full. With `fewestOthers` 1 and `mostOthers`
// 3, two players wait until the room has been open for `fillWaitMs` and then race as two.
// Invitation rooms addressed to players are left out, as they wait for answers and not for time.
void RoomBroker::Update() {
    const double now = Now();
    std::vector<int> ready;
    for (auto& [id, room] : rooms_)
        if (!room.formed && !room.targeted && static_cast<int>(room.links.size()) >= room.fewestOthers + 1 &&
            now - room.openedAt >= def_.fillWaitMs)
            ready.push_back(id);
    for (int id : ready) Form(id);
}

// Handles one packet: the first byte is its kind, the rest its fields. The first switch takes what
// a player may send outside a race, the second what is passed on inside a formed room. Fields are
// read before r.Done() is asked, and nothing is acted on until it agrees.
void RoomBroker::Receive(int link, const std::uint8_t* data, std::size_t size) {
    auto mit = members_.find(link);
    if (mit == members_.end()) return;
    Member& me = mit->second;
    // Comes before the first byte is touched, because an empty packet has none.
    if (size == 0 || size > static_cast<std::size_t>(M::MAX_PACKET)) return Refuse(link, "packet size");
    RoomPacketReader r(data + 1, size - 1);
    const std::uint8_t kind = data[0];
    if (kind != M::HELLO && kind != M::TIME_REQUEST && !me.hello) return Refuse(link, "no hello first");
    Room* room = nullptr;
    // LeaveRoom may erase this room. The cases below that call it return straight after their
    // work, so the relaying part does not meet a stale pointer.
    if (me.room >= 0 && rooms_.count(me.room)) room = &rooms_[me.room];
    const bool inFormed = room && room->formed;

    switch (kind) {
        case M::HELLO: {
            std::string name = r.Text(M::MAX_NAME);
            std::string playerId = r.Text(M::MAX_ID);
            if (!r.Done()) return Refuse(link, "malformed hello");
            me.name = name.empty() ? "Player" : name;
            me.playerId = playerId;
            me.hello = true;
            return;
        }
        case M::TIME_REQUEST: {
            const double client = r.Double();
            if (!r.Done()) return Refuse(link, "malformed time request");
            // The client's own stamp goes back unchanged beside the broker's time, so the client
            // can tell which request is answered and how long the trip took.
            Send(link, RoomPacketWriter(M::TIME_REPLY).Double(client).Double(Now()).Bytes());
            return;
        }
        case M::QUICK_MATCH:
        case M::INVITE_FRIENDS: {
            const std::uint32_t variant = r.U32();
            int fewest = r.U8(), most = r.U8();
            if (!r.Done()) return Refuse(link, "malformed match request");
            if (variant > 2147483647u) {
                Refuse(link, "variant " + std::to_string(variant) + " above 2147483647");
                // The requester is also told that the room failed; a refusal alone sends nothing
                // and would leave it waiting.
                Send(link, RoomPacketWriter(M::ROOM_FAILED).Text("unknown", M::MAX_REASON).Bytes());
                return;
            }
            // Left before the search, as the old room may still be open with the same variant and
            // Join would then list this link twice.
            LeaveRoom(link);
            fewest = std::clamp(fewest, 1, M::MAX_ROOM - 1);
            // The upper limit is never below the lower one: a request for 0 and 0 becomes 1 and 1.
            most = std::clamp(most, fewest, M::MAX_ROOM - 1);
            const bool friends = kind == M::INVITE_FRIENDS;
            if (!friends)
                for (auto& [id, other] : rooms_)
                    if (!other.formed && !other.friends && other.variant == variant) {
                        // The joiner takes over the limits of the room it finds; the numbers in
                        // its own request count only when it opens a new one.
                        Join(link, id);
                        return;
                    }
            const int id = nextRoom_++;
            Room& made = rooms_[id];
            made.variant = variant;
            made.friends = friends;
            made.fewestOthers = fewest;
            made.mostOthers = most;
            made.openedAt = Now();
            Join(link, id);
            if (friends) Send(link, RoomPacketWriter(M::INVITATION_MADE).Bytes());
            return;
        }
        case M::INVITE_PLAYERS: {
            const std::uint32_t variant = r.U32();
            if (!r.Done()) return Refuse(link, "malformed invitation request");
            if (variant > 2147483647u) {
                Refuse(link, "variant " + std::to_string(variant) + " above 2147483647");
                Send(link, RoomPacketWriter(M::ROOM_FAILED).Text("unknown", M::MAX_REASON).Bytes());
                return;
            }
            InvitePlayers(link, variant);
            return;
        }
        case M::DECLINE_INVITATION: {
            if (!r.Done()) return Refuse(link, "malformed decline");
            for (auto& [id, other] : rooms_)
                if (!other.formed &&
                    std::find(other.invited.begin(), other.invited.end(), link) != other.invited.end()) {
                    // One decline answers one invitation. Others held by the same player stay open
                    // and need their own.
                    DropInvitee(link, id, true);
                    return;
                }
            Send(link, RoomPacketWriter(M::NO_INVITATION).Bytes());
            return;
        }
        case M::ACCEPT_INVITATION: {
            if (!r.Done()) return Refuse(link, "malformed accept");
            // An invitation addressed to this player comes first, the oldest room first.
            for (auto& [id, other] : rooms_) {
                auto at = std::find(other.invited.begin(), other.invited.end(), link);
                if (other.formed || at == other.invited.end()) continue;
                // Off the list before FormWhenAnswered looks at it, or the room would seem to wait
                // for this player still.
                other.invited.erase(at);
                const int roomId = id;
                LeaveRoom(link);
                Join(link, roomId);
                // Needed beside Join's own check: of two invited players one may accept and leave
                // again, and when the second accepts there are two links where a full room needs
                // three. No answer is outstanding, so the race starts with two.
                FormWhenAnswered(roomId);
                // LeaveRoom may have erased a room, so the walk must not go on after it.
                return;
            }
            for (auto& [id, other] : rooms_)
                if (!other.formed && other.friends && !other.targeted && id != me.room) {
                    LeaveRoom(link);
                    Join(link, id);
                    return;
                }
            Send(link, RoomPacketWriter(M::NO_INVITATION).Bytes());
            return;
        }
        case M::LEAVE:
            if (!r.Done()) return Refuse(link, "malformed leave");
            LeaveRoom(link);
            return;
        default:
            break;
    }

    // Everything else is for the others of a formed room.
    if (!inFormed) return Refuse(link, "message " + std::to_string(kind) + " outside a room");
    // `room` is not null from here on, as the test above lets only members of a formed room
    // through.
    auto toOthers = [&](const std::vector<std::uint8_t>& bytes, bool reliable) {
        for (int l : room->links)
            if (l != link) Send(l, bytes, reliable);
    };
    auto toOne = [&](const std::string& to, const std::vector<std::uint8_t>& bytes) {
        const int l = LinkOf(*room, to);
        // Naming oneself is refused just like naming somebody who is not in the room.
        if (l < 0 || l == link) return Refuse(link, "no participant " + to + " in the room");
        Send(l, bytes);
    };
    switch (kind) {
        case M::CHARACTER: {
            const std::string character = r.Text(M::MAX_CHARACTER);
            if (!r.Done()) return Refuse(link, "malformed character");
            toOthers(RoomPacketWriter(M::PEER_CHARACTER)
                         .Text(me.id, M::MAX_ID)
                         .Text(character, M::MAX_CHARACTER)
                         .Bytes(),
                     true);
            return;
        }
        case M::CHARACTER_ACK:
        case M::READY_ACK: {
            const std::string to = r.Text(M::MAX_ID);
            if (!r.Done()) return Refuse(link, "malformed acknowledgement");
            // The addressee's id is replaced by the sender's: when p1 acknowledges p2, the packet
            // that reaches p2 names p1.
            toOne(to, RoomPacketWriter(kind == M::CHARACTER_ACK ? M::PEER_CHARACTER_ACK : M::PEER_READY_ACK)
                          .Text(me.id, M::MAX_ID)
                          .Bytes());
            return;
        }
        case M::READY: {
            const std::string to = r.Text(M::MAX_ID);
            if (!r.Done()) return Refuse(link, "malformed ready");
            const auto bytes = RoomPacketWriter(M::PEER_READY).Text(me.id, M::MAX_ID).Bytes();
            // An empty id means everybody else in the room; otherwise the ready message goes to
            // the one named.
            if (to.empty())
                toOthers(bytes, true);
            else
                toOne(to, bytes);
            return;
        }
        case M::FRAME: {
            // The values are read in the order they are declared, which is their order in the
            // packet, so these declarations must not be rearranged.
            const double x = r.Double(), y = r.Double(), t = r.Double();
            const double a = r.Double(), f = r.Double();
            if (!r.Done()) return Refuse(link, "malformed frame");
            // The state travels as a double, so 2.5 has to be refused as well as 9. Coordinates,
            // time and factor pass without limits here; RealTimeParticipant::ReceiveInRaceData
            // holds the bounds for them.
            if (a < 0 || a > 8 || a != static_cast<int>(a))
                return Refuse(link, "animation state out of range");
            // Simulates a lossy network: at 0.25 about one frame in four is lost, and for all
            // receivers together, since the draw happens once before sending. The generator is
            // seeded from the definition, so the same seed and traffic lose the same frames.
            if (def_.dropUnreliable > 0 &&
                std::uniform_real_distribution<double>(0, 1)(random_) < def_.dropUnreliable) {
                ++dropped_;
                return;
            }
            // Sent as unreliable, unlike the character, ready and finish messages to the others: a
            // newer frame soon follows a lost one, while those must arrive.
            toOthers(RoomPacketWriter(M::PEER_FRAME)
                         .Text(me.id, M::MAX_ID)
                         .Double(x)
                         .Double(y)
                         .Double(t)
                         .Double(a)
                         .Double(f)
                         .Bytes(),
                     false);
            return;
        }
        case M::FINISH: {
            const double time = r.Double(), ingredients = r.Double();
            if (!r.Done()) return Refuse(link, "malformed finish");
            // The result is passed on as it came. RealTimeParticipant::ReceiveFinish is where time
            // and count are brought into bounds.
            toOthers(RoomPacketWriter(M::PEER_FINISH)
                         .Text(me.id, M::MAX_ID)
                         .Double(time)
                         .Double(ingredients)
                         .Bytes(),
                     true);
            return;
        }
        default:
            // Reached only from inside a formed room; elsewhere an unknown kind is already refused
            // as a message outside a room.
            return Refuse(link, "unknown message " + std::to_string(kind));
    }
}

}  // namespace Vesk
