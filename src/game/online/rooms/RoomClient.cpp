/*
 * Keeps a game's side of an online room: it asks for a room, tracks who is in it and trades
 * character, ready, frame and finish data with the other participants over a message link.
 * Requests such as a quick match set the local state at once, and the answers arrive later through
 * the polling in Update, which hands each packet to Handle. Handle checks a packet and then
 * changes the participant records, the inbox or the room state. At the end of each Update with a
 * link, SendOwnData passes on what the player's own record has gathered. Calls made before the
 * link is up are queued and follow the hello.
 */
#include "game/online/rooms/RoomClient.h"

#include <chrono>
#include <set>

#include "game/online/rooms/RoomMessage.h"
#include "game/online/rooms/RoomPacketReader.h"
#include "game/online/rooms/RoomPacketWriter.h"
#include "platform/Log.h"

namespace Vesk {

namespace M = RoomMessage;

namespace {
// Character ids are file-name-like words of the character list; nothing else is taken.
bool WellFormedCharacter(const std::string& id) {
    if (id.empty()) return false;
    for (char c : id)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
              c == '-'))
            return false;
    return true;
}
}  // namespace

RoomClient::RoomClient(Def def) : def_(std::move(def)) {}

RoomClient::~RoomClient() {
    // The leave goes straight to the link, because Send could put it in pending_, which is
    // destroyed along with this object.
    if (def_.link) {
        if (inRoom_ && def_.link->IsConnected()) def_.link->Send(RoomPacketWriter(M::LEAVE).Bytes(), true);
        def_.link->Close();
    }
}

double RoomClient::Monotonic() const {
    if (def_.monotonicMs) return def_.monotonicMs();
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

double RoomClient::GetNetworkTimeMs() const {
    if (def_.networkTimeMs) return def_.networkTimeMs();
    // Until a time reply has been accepted there is no offset, so 0 means that the network time is
    // not known yet.
    return haveTime_ ? Monotonic() + offset_ : 0;
}

void RoomClient::Send(const std::vector<std::uint8_t>& bytes, bool reliable) {
    if (!def_.link) return;
    // linkUp_ turns true only when Update handles the Connected event. A link that is already
    // connected but whose event has not been polled still queues, which keeps the hello ahead of
    // everything else.
    if (!linkUp_ || !def_.link->IsConnected()) {
        // Frames are not worth keeping for later; everything else goes once the link is up.
        if (reliable) pending_.emplace_back(bytes, reliable);
        return;
    }
    def_.link->Send(bytes, reliable);
}

void RoomClient::Refuse(const std::string& why) {
    // Every refusal is counted, but only the first refusalsLogged are written, so a misbehaving
    // sender cannot fill the log.
    if (++refused_ <= def_.refusalsLogged) Log("ROOMS: refused: " + why);
}

// Clears what belongs to one room. inRoom_, state_, variant_ and the invitation results are left
// alone, so callers set those themselves. Resetting sentCharacter_ and finishSent_ is what makes
// SendOwnData announce both again in the next room.
void RoomClient::ResetRoom() {
    participants_.clear();
    own_.reset();
    hostId_.clear();
    formed_ = false;
    broadcasting_ = false;
    finishSent_ = false;
    sentCharacter_.reset();
}

// Changes only the state. inRoom_ is for the caller to clear, or later calls would still send a
// leave for a room that is gone.
void RoomClient::Fail(const std::string& why) {
    Log("ROOMS: room failed: " + why);
    state_ = RoomState::FailedCreatingRace;
}

void RoomClient::QuickMatch(std::uint32_t variant) {
    // The check comes before the leave and the reset, so a refused variant sends nothing and keeps
    // the participants; only the state changes.
    if (variant > MAX_VARIANT) {
        Refuse("variant " + std::to_string(variant) + " above 2147483647");
        state_ = RoomState::FailedCreatingRace;
        return;
    }
    if (inRoom_) Send(RoomPacketWriter(M::LEAVE).Bytes());
    ResetRoom();
    // The record exists before the room does, so that a race can hold it while waiting. ownId_ may
    // still be empty if no welcome has arrived; the id is set again when the room forms.
    own_ = std::make_shared<RealTimeParticipant>(ownId_, def_.name);
    variant_ = variant;
    inRoom_ = true;
    state_ = RoomState::CreatingRace;
    // The counts are of other players, hence the limit of one below MAX_ROOM. A fewestOthers_ of 0
    // goes out as 1.
    Send(RoomPacketWriter(M::QUICK_MATCH)
             .U32(variant)
             .U8(static_cast<std::uint8_t>(std::clamp(fewestOthers_, 1, M::MAX_ROOM - 1)))
             .U8(static_cast<std::uint8_t>(std::clamp(mostOthers_, 1, M::MAX_ROOM - 1)))
             .Bytes());
}

void RoomClient::InviteFriends(std::uint32_t variant) {
    if (variant > MAX_VARIANT) {
        Refuse("variant " + std::to_string(variant) + " above 2147483647");
        state_ = RoomState::FailedCreatingRace;
        return;
    }
    if (inRoom_) Send(RoomPacketWriter(M::LEAVE).Bytes());
    ResetRoom();
    own_ = std::make_shared<RealTimeParticipant>(ownId_, def_.name);
    variant_ = variant;
    inRoom_ = true;
    // -1 means that the answer is still awaited. Handle turns it into 1 once the invitations are
    // made, or into 0 if the room fails, and it accepts a list of invitees only while this is -1.
    invitingResult_ = -1;
    state_ = RoomState::CreatingRace;
    // With a friend picker the request carries just the variant, as the people picked decide the
    // size of the room.
    if (def_.pickFriends) {
        Send(RoomPacketWriter(M::INVITE_PLAYERS).U32(variant).Bytes());
        return;
    }
    Send(RoomPacketWriter(M::INVITE_FRIENDS)
             .U32(variant)
             .U8(static_cast<std::uint8_t>(std::clamp(fewestOthers_, 1, M::MAX_ROOM - 1)))
             .U8(static_cast<std::uint8_t>(std::clamp(mostOthers_, 1, M::MAX_ROOM - 1)))
             .Bytes());
}

// The message names no host. Locally the oldest invitation is the one dropped, matching
// ShowInvitations, which takes from the same end.
void RoomClient::DeclineInvitation() {
    if (!invitations_.empty()) invitations_.erase(invitations_.begin());
    Send(RoomPacketWriter(M::DECLINE_INVITATION).Bytes());
    inbox_ = 0;
}

void RoomClient::ShowInvitations() {
    // An inbox set to decline answers no and joins nothing. With an empty list it falls through
    // and asks the broker like any other.
    if (def_.inboxDeclines && !invitations_.empty()) return DeclineInvitation();
    if (!invitations_.empty()) invitations_.erase(invitations_.begin());
    if (inRoom_) Send(RoomPacketWriter(M::LEAVE).Bytes());
    ResetRoom();
    own_ = std::make_shared<RealTimeParticipant>(ownId_, def_.name);
    inRoom_ = true;
    // -1 marks the inbox as waiting. It becomes the room's variant when the room forms, or 0 when
    // there is no invitation or the room fails.
    inbox_ = -1;
    state_ = RoomState::CreatingRace;
    Send(RoomPacketWriter(M::ACCEPT_INVITATION).Bytes());
}

void RoomClient::UnicastReliableReadyData(const std::string& participantId) {
    // Ready data goes only to a known participant of a formed room, never to ourselves; anything
    // else is dropped without a log line.
    if (!formed_ || !participants_.count(participantId) || participantId == ownId_) return;
    Send(RoomPacketWriter(M::READY).Text(participantId, M::MAX_ID).Bytes());
}

void RoomClient::BroadcastReliableReadyData() {
    if (!formed_) return;
    Send(RoomPacketWriter(M::READY).Text("", M::MAX_ID).Bytes());
}

// The participants and formed_ stay as they are, so the records can still be read while leaving.
// Clearing inRoom_ stops SendOwnData from sending; SetRoomState with NotRace does the full
// clearing.
void RoomClient::LeaveRoom() {
    if (inRoom_) Send(RoomPacketWriter(M::LEAVE).Bytes());
    inRoom_ = false;
    broadcasting_ = false;
    state_ = RoomState::LeavingRace;
}

void RoomClient::SetRoomState(RoomState state, bool value) {
    if (!value) return;
    // Only NotRace tears the room down. After LeaveRoom, inRoom_ is already false, so the leave is
    // not sent a second time.
    if (state == RoomState::NotRace) {
        if (inRoom_) Send(RoomPacketWriter(M::LEAVE).Bytes());
        inRoom_ = false;
        ResetRoom();
        invitingResult_ = 0;
        inbox_ = 0;
    }
    state_ = state;
}

// Finds the sender of a relayed message. Null means that the refusal has already been counted, so
// callers just return. The pointer belongs to participants_ and must not be kept past a ResetRoom.
RealTimeParticipant* RoomClient::Peer(const std::string& id, const char* what) {
    auto it = participants_.find(id);
    if (it == participants_.end() || id == ownId_) {
        Refuse(std::string(what) + " from unknown participant " + id);
        return nullptr;
    }
    return it->second.get();
}

// The first byte is the kind and the rest is read in wire order. Each case reads all its fields
// and asks Done before it changes anything, so a malformed packet leaves no half-made change. The
// first switch holds kinds that may come without a formed room, the second those that need one.
void RoomClient::Handle(const std::vector<std::uint8_t>& bytes) {
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(M::MAX_PACKET)) return Refuse("packet size");
    RoomPacketReader r(bytes.data() + 1, bytes.size() - 1);
    const std::uint8_t kind = bytes[0];
    switch (kind) {
        case M::WELCOME: {
            std::string id = r.Text(M::MAX_ID);
            if (!r.Done() || id.empty()) return Refuse("malformed welcome");
            ownId_ = id;
            return;
        }
        case M::TIME_REPLY: {
            // Declarators are initialised from left to right, so these reads follow the wire
            // order. As arguments of one function call their order would not be guaranteed.
            const double sent = r.Double(), broker = r.Double();
            if (!r.Done()) return Refuse("malformed time reply");
            const double now = Monotonic();
            const double trip = now - sent;
            if (trip < 0 || trip > 10000 || broker <= 0) return Refuse("time reply out of range");
            // The answer with the shortest trip says most; a slowly widening bound lets a
            // drifting clock be followed.
            if (!haveTime_ || trip <= bestTrip_) {
                // Half the trip is taken as the time the answer was under way. Sent at 1000,
                // received at 1080 with a broker clock of 5000: the trip is 80, the offset is 5000
                // + 40 - 1080 = 3960, and the network time now reads 5040.
                offset_ = broker + trip / 2 - now;
                bestTrip_ = trip;
                haveTime_ = true;
            } else {
                // With a best trip of 40 and replies that all take 60, twenty are passed over
                // while the bound climbs to 60, and the next one is accepted.
                bestTrip_ += 1;
            }
            return;
        }
        case M::INVITATION_MADE:
            if (!r.Done()) return Refuse("malformed invitation");
            invitingResult_ = 1;
            return;
        case M::INVITED: {
            Invitation in;
            in.hostId = r.Text(M::MAX_ID);
            in.hostName = r.Text(M::MAX_NAME);
            in.variant = r.U32();
            if (!r.Done() || in.hostId.empty() || in.variant > MAX_VARIANT)
                return Refuse("malformed invitation");
            if (in.hostName.empty()) in.hostName = "Player";
            // One invitation is kept per host: a newer one replaces the older and moves to the end
            // of the list.
            std::erase_if(invitations_, [&](const Invitation& i) { return i.hostId == in.hostId; });
            // A flood of invitations must not grow the inbox without bound.
            if (invitations_.size() >= 8) invitations_.erase(invitations_.begin());
            invitations_.push_back(in);
            Log("ROOMS: invited by " + in.hostId);
            return;
        }
        case M::INVITATION_WITHDRAWN: {
            const std::string host = r.Text(M::MAX_ID);
            if (!r.Done()) return Refuse("malformed withdrawal");
            std::erase_if(invitations_, [&](const Invitation& i) { return i.hostId == host; });
            return;
        }
        case M::INVITATIONS_SENT: {
            const int count = r.U8();
            std::vector<std::pair<std::string, std::string>> people;
            // The count comes from the packet, so the loop also stops as soon as the reader runs
            // bad instead of adding empty entries up to the count.
            for (int i = 0; i < count && !r.Bad(); ++i) {
                std::string id = r.Text(M::MAX_ID);
                std::string name = r.Text(M::MAX_NAME);
                people.emplace_back(id, name);
            }
            if (!r.Done() || count < 1 || count > M::MAX_ROOM - 1) return Refuse("malformed invitation list");
            if (!inRoom_ || formed_ || invitingResult_ != -1) return Refuse("an invitation nobody asked for");
            // The ids are checked in a pass of their own, so that a refused list leaves
            // participants_ untouched.
            for (const auto& [id, name] : people)
                if (id.empty() || id == ownId_ || participants_.count(id))
                    return Refuse("invitation list with a repeated, empty or own id");
            // The invitees are in the room from now on, not connected until they accept.
            for (const auto& [id, name] : people)
                participants_[id] = std::make_shared<RealTimeParticipant>(id, name.empty() ? "Player" : name);
            if (own_) {
                own_->SetId(ownId_);
                own_->SetConnected(true);
                participants_[ownId_] = own_;
            }
            hostId_ = ownId_;
            invitingResult_ = 1;
            return;
        }
        case M::PEER_DECLINED: {
            const std::string id = r.Text(M::MAX_ID);
            if (!r.Done()) return Refuse("malformed decline");
            auto it = participants_.find(id);
            if (it == participants_.end() || id == ownId_)
                return Refuse("decline from unknown participant " + id);
            // The record stays in the map, marked, and is carried over when the room forms without
            // this player.
            it->second->SetDeclined(true);
            Log("ROOMS: " + id + " declined");
            return;
        }
        case M::NO_INVITATION:
            if (!r.Done()) return Refuse("malformed inbox answer");
            inbox_ = 0;
            inRoom_ = false;
            Fail("no invitation waits");
            return;
        case M::ROOM_FAILED: {
            const std::string reason = r.Text(M::MAX_REASON);
            if (!r.Done()) return Refuse("malformed room failure");
            inRoom_ = false;
            // Whoever waits for the picker or the inbox hears that it is over.
            if (invitingResult_ == -1) invitingResult_ = 0;
            if (inbox_ == -1) inbox_ = 0;
            Fail(reason);
            return;
        }
        case M::ROOM_FORMED: {
            const std::uint32_t variant = r.U32();
            const std::string host = r.Text(M::MAX_ID);
            const int count = r.U8();
            std::vector<std::pair<std::string, std::string>> people;
            for (int i = 0; i < count && !r.Bad(); ++i) {
                std::string id = r.Text(M::MAX_ID);
                std::string name = r.Text(M::MAX_NAME);
                people.emplace_back(id, name);
            }
            if (!r.Done() || count < 2 || count > M::MAX_ROOM) return Refuse("malformed room");
            std::set<std::string> ids;
            bool hostListed = false, ownListed = false;
            for (const auto& [id, name] : people) {
                // insert reports false for an id already in the set, which catches repeats. Two
                // entries with one id would share a single record in participants_.
                if (id.empty() || !ids.insert(id).second) return Refuse("room with a repeated or empty id");
                hostListed = hostListed || id == host;
                ownListed = ownListed || id == ownId_;
            }
            if (!hostListed || !ownListed) return Refuse("room without its host or without us");
            // LeaveRoom clears inRoom_, so a room that forms just after the player gave up is
            // refused here, as is a second forming of the same room.
            if (!inRoom_ || formed_ || state_ != RoomState::CreatingRace)
                return Refuse("a room nobody asked for");
            // The own record was handed to the race when the match was asked for: it stays.
            std::shared_ptr<RealTimeParticipant> own = own_ ? own_ : std::make_shared<RealTimeParticipant>();
            // Invitees who said no stay on the host's list as declined, so the room can show it.
            std::vector<std::shared_ptr<RealTimeParticipant>> declined;
            for (const auto& [id, p] : participants_)
                if (p && p->IsDeclined() && !ids.count(id)) declined.push_back(p);
            // The own record and the declined ones are held in local pointers by now; the reset
            // drops the map and own_, and would otherwise destroy those nobody else holds.
            ResetRoom();
            for (const auto& p : declined) participants_[p->GetId()] = p;
            own_ = own;
            own_->SetId(ownId_);
            for (const auto& [id, name] : people) {
                auto p = id == ownId_
                             ? own_
                             : std::make_shared<RealTimeParticipant>(id, name.empty() ? "Player" : name);
                if (id == ownId_) p->SetDisplayName(name);
                p->SetConnected(true);
                participants_[id] = p;
            }
            own_->SetCharacter(ownCharacter_);
            hostId_ = host;
            formed_ = true;
            // Only a room reached through the inbox reports its variant there; a quick match
            // leaves inbox_ as it was.
            if (inbox_ == -1) inbox_ = variant;
            variant_ = variant;
            Log("ROOMS: in a room of " + std::to_string(count) + ", host " + host +
                (host == ownId_ ? " (us)" : ""));
            return;
        }
        default:
            break;
    }
    if (!formed_) return Refuse("message " + std::to_string(kind) + " outside a room");
    switch (kind) {
        case M::PEER_LEFT: {
            const std::string id = r.Text(M::MAX_ID);
            if (!r.Done()) return Refuse("malformed leave");
            if (RealTimeParticipant* p = Peer(id, "leave")) {
                // Whoever leaves stays in participants_ as disconnected, so a race that is reading
                // the record does not lose it.
                p->SetDisconnected(true);
                Log("ROOMS: " + id + " left the room");
            }
            return;
        }
        case M::PEER_CHARACTER: {
            const std::string from = r.Text(M::MAX_ID);
            const std::string character = r.Text(M::MAX_CHARACTER);
            if (!r.Done()) return Refuse("malformed character");
            RealTimeParticipant* p = Peer(from, "character");
            if (!p) return;
            if (!WellFormedCharacter(character))
                return Refuse("character id from " + from + " is not a word");
            // A character this game lacks is only logged. It is still stored and acknowledged, so
            // the sender's handshake can finish.
            if (def_.knownCharacter && !def_.knownCharacter(character))
                Log("ROOMS: " + from + " runs the character " + character + ", which this game lacks");
            p->SetCharacter(character);
            Send(RoomPacketWriter(M::CHARACTER_ACK).Text(from, M::MAX_ID).Bytes());
            return;
        }
        case M::PEER_CHARACTER_ACK:
        case M::PEER_READY_ACK:
        case M::PEER_READY: {
            const std::string from = r.Text(M::MAX_ID);
            if (!r.Done()) return Refuse("malformed handshake message");
            RealTimeParticipant* p = Peer(from, "handshake message");
            if (!p) return;
            // An acknowledgement is about something we sent and is noted on the record of the peer
            // that received it, while PEER_READY is the peer's own state and is answered with an
            // acknowledgement.
            if (kind == M::PEER_CHARACTER_ACK) p->SetCharacterSentSuccess(true);
            if (kind == M::PEER_READY_ACK) p->SetReadySent(true);
            if (kind == M::PEER_READY) {
                p->SetReady(true);
                Send(RoomPacketWriter(M::READY_ACK).Text(from, M::MAX_ID).Bytes());
            }
            return;
        }
        case M::PEER_FRAME: {
            const std::string from = r.Text(M::MAX_ID);
            const double x = r.Double(), y = r.Double(), t = r.Double(), a = r.Double(), f = r.Double();
            if (!r.Done()) return Refuse("malformed frame");
            RealTimeParticipant* p = Peer(from, "frame");
            if (!p) return;
            // The state travels as a double but must be a whole number from 0 to 8: 2.5 would be
            // cut to 2, differ from what was sent and be refused.
            if (a < 0 || a > 8 || a != static_cast<int>(a)) return Refuse("animation state from " + from);
            if (!p->ReceiveInRaceData(RunFrame{x, y, t, static_cast<int>(a), f, RunFrame::All}))
                return Refuse("frame from " + from);
            return;
        }
        case M::PEER_FINISH: {
            const std::string from = r.Text(M::MAX_ID);
            const double time = r.Double(), ingredients = r.Double();
            if (!r.Done()) return Refuse("malformed finish");
            RealTimeParticipant* p = Peer(from, "finish");
            if (!p) return;
            if (!p->ReceiveFinish(time, ingredients)) return Refuse("finish from " + from);
            Log("ROOMS: " + from + " finished");
            return;
        }
        default:
            return Refuse("unknown message " + std::to_string(kind));
    }
}

void RoomClient::SendOwnData() {
    if (!formed_ || !own_) return;
    // A character set on the own record wins over ownCharacter_, which serves when the record has
    // none or an empty one.
    const std::string character =
        own_->GetPreRaceData() && !own_->GetPreRaceData()->empty() ? *own_->GetPreRaceData() : ownCharacter_;
    // Sent once per room and again only when it changes, since this runs on each Update.
    if (inRoom_ && (!sentCharacter_ || *sentCharacter_ != character)) {
        Send(RoomPacketWriter(M::CHARACTER).Text(character, M::MAX_CHARACTER).Bytes());
        sentCharacter_ = character;
        own_->SetCharacter(character);
    }
    // Frames are taken even when they cannot be sent. Those that may not go out end with this
    // call, so old positions are not sent in a burst once broadcasting starts.
    std::vector<RunFrame> frames = own_->TakeOutgoingInRaceData();
    if (inRoom_ && broadcasting_ && IsUsable())
        for (const RunFrame& f : frames) {
            Send(RoomPacketWriter(M::FRAME)
                     .Double(f.x)
                     .Double(f.y)
                     .Double(f.t)
                     .Double(f.a)
                     .Double(f.aF)
                     .Bytes(),
                 false);
            ++sentFrames_;
        }
    // This follows the frames, so the last positions are handed to the link before the finish.
    // finishSent_ keeps it to one message per room.
    if (inRoom_ && own_->IsFinished() && !finishSent_) {
        Send(RoomPacketWriter(M::FINISH)
                 .Double(own_->GetTime())
                 .Double(static_cast<double>(own_->GetIngredients()))
                 .Bytes());
        finishSent_ = true;
    }
}

void RoomClient::Update() {
    if (!def_.link) return;
    for (RoomLink::Event& e : def_.link->Poll()) {
        if (e.kind == RoomLink::Event::Kind::Connected) {
            // This must be set before the hello, or Send would queue it behind the waiting
            // messages. The queue then goes out in the order it was filled.
            linkUp_ = true;
            Send(RoomPacketWriter(M::HELLO)
                     .Text(def_.name, M::MAX_NAME)
                     .Text(def_.playerId, M::MAX_ID)
                     .Bytes());
            for (auto& [bytes, reliable] : pending_) def_.link->Send(bytes, reliable);
            pending_.clear();
            // Makes the first time request due at once, further down in this same call, instead of
            // after a full interval.
            nextTimeRequest_ = 0;
        } else if (e.kind == RoomLink::Event::Kind::Disconnected) {
            Log("ROOMS: lost the room service");
            linkUp_ = false;
            // Losing the link while already leaving, or outside a race, is no failure. The test
            // needs the old inRoom_, so that is cleared only afterwards.
            if (inRoom_ && state_ != RoomState::LeavingRace && state_ != RoomState::NotRace)
                Fail("the room service went away");
            inRoom_ = false;
            for (auto& [id, p] : participants_)
                if (id != ownId_) p->SetDisconnected(true);
        } else {
            Handle(e.bytes);
        }
    }
    if (linkUp_ && def_.link->IsConnected() && Monotonic() >= nextTimeRequest_) {
        // The stamp comes back in the reply, where Handle works out the trip from it. The request
        // skips Send and goes unreliably, as a repeated or queued one would carry an old stamp and
        // make the trip look longer.
        def_.link->Send(RoomPacketWriter(M::TIME_REQUEST).Double(Monotonic()).Bytes(), false);
        nextTimeRequest_ = Monotonic() + def_.timeRequestEveryMs;
    }
    // Runs after the events, so a room formed in this call gets our character at once.
    SendOwnData();
}

}  // namespace Vesk
