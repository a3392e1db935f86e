/*
 * Turns a room service's list of participants into filled player entries through a handshake that
 * the caller drives by calling SetGamePlayers again and again. A first stage waits until
 * characters are known on both sides, a second until the ready messages are exchanged;
 * allFullyConnected_ and roomReady_ mark how far it has come. A pass starts with a true verdict
 * that any open point turns false, and a failure is stored in the service's room state, to be
 * reported by a later pass. ClearFriendRoom must run before a new handshake reuses the object.
 */
#include "game/online/rooms/RealTimeRooms.h"

#include <cmath>

#include "engine/core/Error.h"
#include "engine/core/Frame.h"
#include "engine/core/Value.h"
#include "engine/meta/Units.h"
#include "game/Globals.h"
#include "game/progression/CharacterData.h"
#include "platform/Log.h"

namespace Vesk {

RealTimeRooms::RealTimeRooms(std::shared_ptr<RoomService> service, std::function<double()> frameMs,
                             std::function<std::string()> ownCharacter)
    : service_(std::move(service)), frameMs_(std::move(frameMs)), ownCharacter_(std::move(ownCharacter)) {
    if (!service_) throw Error("RealTimeRooms: no room service");
    if (!frameMs_) frameMs_ = [] { return Delta(); };
    if (!ownCharacter_)
        ownCharacter_ = [] {
            const TablePtr& data = G().data;
            return data ? data->GetText("selectedCharacterId") : std::string();
        };
    // The timer starts at the current network time, so the null check of the service has to come
    // before this.
    setDataTimer_ = service_->GetNetworkTimeMs();
}

// Guards the conversion to an unsigned 32-bit number: 7 passes, while -1 and 2.5 raise.
// `operation` only names the caller in the message.
std::uint32_t RealTimeRooms::CheckVariant(double variant, const char* operation) {
    // The negated form also catches NaN, which a plain `variant > MAX_VARIANT` would let through.
    if (!(variant <= RoomService::MAX_VARIANT))
        throw Error(std::string("GameSharingService:") + operation + " variant(" + FormatNumber(variant) +
                    ") is bigger than max of int(2147483647).");
    if (variant < 0 || variant != std::floor(variant))
        throw Error(std::string("GameSharingService:") + operation + " variant(" + FormatNumber(variant) +
                    ") is not a room variant.");
    return static_cast<std::uint32_t>(variant);
}

void RealTimeRooms::QuickGame(int maxPlayers, double variant) {
    // Checked first, so that a bad variant raises before any setting of the service is touched.
    const std::uint32_t v = CheckVariant(variant, "QuickGame");
    service_->SetMinRealtimePlayers(1);
    // `maxPlayers` counts the own player: 4 asks for up to 3 others, and 1 or less still asks for
    // one.
    service_->SetMaxRealtimePlayers(std::max(1, maxPlayers - 1));
    service_->SetOwnCharacter(ownCharacter_());
    service_->QuickMatch(v);
}

void RealTimeRooms::FriendsGame(double variant) {
    const std::uint32_t v = CheckVariant(variant, "FriendsGame");
    service_->SetMinRealtimePlayers(1);
    service_->SetMaxRealtimePlayers(3);
    service_->SetOwnCharacter(ownCharacter_());
    service_->InviteFriends(v);
}

void RealTimeRooms::InvitationGame() {
    service_->SetOwnCharacter(ownCharacter_());
    service_->ShowInvitations();
}

// Resets this object's flags only. The service's room state and the waiting times kept in the
// player entries stay as they are.
void RealTimeRooms::ClearFriendRoom() {
    allFullyConnected_ = false;
    roomReady_ = false;
    roomErrorType_ = "unknown";
}

// Does not call onFail itself: it marks the service's room as failed, and the next SetGamePlayers
// that finds that state reports the stored type.
void RealTimeRooms::FailRoom(const std::string& type) {
    // The first reason found in a pass is the one reported.
    if (failedThisPass_) return;
    Log("GameSharingService:SetGamePlayers room failed: " + type);
    service_->SetRoomState(RoomService::RoomState::FailedCreatingRace);
    roomErrorType_ = type;
    failedThisPass_ = true;
}

std::shared_ptr<const CharacterData> RealTimeRooms::FreeBotCharacter(
    const Characters& characters, const std::map<std::string, bool>& used) {
    for (const auto& c : characters) {
        if (!c || !c->SpawnForBots()) continue;
        // A character recorded with false belongs to an entry that is not connected yet, so it
        // still counts as free.
        auto it = used.find(c->GetId());
        if (it == used.end() || !it->second) return c;
    }
    // Every bot character is taken: a repeated one is better than a runner without a figure.
    for (const auto& c : characters)
        if (c && c->SpawnForBots()) return c;
    return nullptr;
}

// Finds the entry of a remote participant by its service id, copies its left and declined flags
// into it and refreshes `used`. Returns -1 for the own participant and for one without an entry.
// Entry 0 is taken as the own player, so the counts below start at 1.
int RealTimeRooms::FindEntry(std::vector<PlayerEntry>& players, const RealTimeParticipant& p, bool own,
                             std::map<std::string, bool>& used, bool& pass) {
    int index = -1;
    if (!own)
        for (std::size_t i = 0; i < players.size(); ++i)
            if (players[i].gssId && *players[i].gssId == p.GetGpgId()) index = static_cast<int>(i);
    for (const PlayerEntry& e : players)
        if (e.character) used[e.character->GetId()] = e.connected;
    int flagged = 0;
    for (std::size_t i = 1; i < players.size(); ++i)
        if (players[i].declined || players[i].disconnected) ++flagged;
    if (index >= 0) {
        PlayerEntry& e = players[static_cast<std::size_t>(index)];
        const bool wasFlagged = e.declined || e.disconnected;
        if (p.IsDeclined() && !e.declined) e.declined = true;
        if (p.IsDisconnected() && !e.disconnected) e.disconnected = true;
        // Added by hand because the count above ran before this entry was flagged. With three
        // entries, one flagged earlier and this one leaving now, the count becomes 2 of 2 others
        // and the room fails in this same pass.
        if (!wasFlagged && (e.declined || e.disconnected) && index >= 1) ++flagged;
    }
    if (players.size() > 1 && flagged == static_cast<int>(players.size()) - 1) {
        FailRoom("not_enough_players");
        pass = false;
    }
    return index;
}

// Settles one remote entry's character. The entry is done only when the peer's character is known
// here and ours has been delivered there; until then the pass is held back.
void RealTimeRooms::CharacterStage(const RealTimeParticipant& p, PlayerEntry& e, const Characters& characters,
                                   std::map<std::string, bool>& used, bool quick, bool& pass) {
    bool waiting = !p.IsCharacterSentSuccess();
    if (!e.connected) {
        const std::string& id = p.GetCharacter();
        if (!id.empty()) {
            auto taken = used.find(id);
            std::shared_ptr<const CharacterData> chosen;
            if (taken == used.end() || !taken->second) chosen = PlayerEntry::FindCharacter(characters, id);
            // A character that a connected entry runs already, or one this game does not know,
            // gives way to the first free one that bots may run.
            if (!chosen) {
                chosen = FreeBotCharacter(characters, used);
                if (chosen)
                    Log("GameSharingService:SetGamePlayers " + p.GetGpgId() + " runs " + chosen->GetId() +
                        " in place of " + id);
            }
            if (!chosen) {
                FailRoom("unknown");
                pass = false;
                return;
            }
            e.character = chosen;
            e.connected = true;
            // Recorded at once, so a participant handled later in the same pass cannot be given
            // the same character while another is free.
            used[chosen->GetId()] = true;
        } else {
            waiting = true;
        }
    }
    if (!waiting) return;
    pass = false;
    // Our own character must reach the peer too; a quick game does not wait for ever for either.
    if (quick && e.characterTryCount > QUICK_WAIT_LIMIT_MS) {
        FailRoom("unknown");
        return;
    }
    // The count is in milliseconds, not tries, and grows only while this entry waits. At 20 ms a
    // frame it stands at 60020 after 3001 waiting passes, and the next one fails the room.
    e.characterTryCount += frameMs_();
}

// The host needs a ready message from each remote participant. A guest looks at the host alone: it
// sends its ready message again on each pass until delivery is confirmed, then waits for the
// host's own.
void RealTimeRooms::ReadyStage(const RealTimeParticipant& p, PlayerEntry& e, bool isHost,
                               const std::string& hostId, bool quick, bool& pass) {
    if (isHost) {
        if (!p.IsReady()) pass = false;
    } else if (p.GetGpgId() == hostId) {
        bool verdict = false;
        if (!p.IsReadySent())
            service_->UnicastReliableReadyData(hostId);
        else if (p.IsReady())
            verdict = true;
        // The host's answer decides for the host alone: whatever held the pass back elsewhere
        // still holds it.
        pass = pass && verdict;
    }
    // `pass` is shared by the whole walk, so an entry may run out of time here because of a
    // participant handled before it.
    if (quick && !pass && e.confirmTryCount > QUICK_WAIT_LIMIT_MS) {
        FailRoom("unknown");
        pass = false;
        return;
    }
    e.confirmTryCount += frameMs_();
}

// Walks the room once and moves the handshake on by at most one stage. `players` must already hold
// the own player as its first entry; a quick game adds the others here.
bool RealTimeRooms::SetGamePlayers(std::vector<PlayerEntry>& players, const Characters& characters,
                                   std::map<std::string, bool>& usedCharacters, const Callbacks& callbacks,
                                   const std::string& gameType) {
    using S = RoomService::RoomState;
    // A failure found in one pass is reported here in a later one, which is when the caller gets
    // true and should stop calling.
    if (service_->Is(S::FailedCreatingRace) || service_->Is(S::NotRace)) {
        if (callbacks.onFail) callbacks.onFail(roomErrorType_);
        allFullyConnected_ = false;
        return true;
    }
    failedThisPass_ = false;
    const bool quick = gameType == "quick";
    const std::string hostId = service_->GetHostParticipantId();
    const std::string ownId = service_->GetOwnParticipantId();
    const bool isHost = !hostId.empty() && hostId == ownId;
    bool pass = true;
    // A copy: the callbacks and the service may change the room while it is walked.
    const RoomService::Participants participants = service_->GetRealTimeParticipants();
    for (const auto& [id, p] : participants) {
        if (!p) continue;
        // Without its host the room cannot go on, so the walk ends here and the remaining
        // participants are not looked at.
        if (id == hostId && (p->IsDeclined() || p->IsDisconnected())) {
            FailRoom("host_disconnected");
            pass = false;
            break;
        }
        const bool own = id == ownId;
        const int index = FindEntry(players, *p, own, usedCharacters, pass);
        if (!own && index >= 0) {
            PlayerEntry& e = players[static_cast<std::size_t>(index)];
            if (!e.declined && !e.disconnected && !roomReady_) {
                if (!allFullyConnected_)
                    CharacterStage(*p, e, characters, usedCharacters, quick, pass);
                else
                    ReadyStage(*p, e, isHost, hostId, quick, pass);
            }
        }
        // In a quick game the others are strangers and get their entry on first sight. It is
        // handled from the next pass on, so this pass must not succeed. In other games a
        // participant without an entry is passed over.
        if (!own && index < 0 && quick) {
            PlayerEntry e;
            e.connected = false;
            e.name = p->GetDisplayName();
            e.gssId = id;
            players.push_back(e);
            pass = false;
        }
    }
    // Tested after the walk, because a quick game's first pass may start with the own entry alone
    // and add the others during it.
    if (players.size() <= 1) {
        FailRoom("not_enough_players");
        pass = false;
    }
    if (callbacks.onPass) callbacks.onPass();
    // A failure found anywhere in the pass outweighs every verdict of the pass.
    if (failedThisPass_) pass = false;
    // Once roomReady_ is set both stages are skipped, so a caller that goes on calling gets the
    // success callback again on each pass that nothing holds back.
    if (allFullyConnected_ && pass) {
        roomReady_ = true;
        if (isHost) {
            if (callbacks.onSuccessIsHost) callbacks.onSuccessIsHost();
        } else if (callbacks.onSuccessNotHost) {
            callbacks.onSuccessNotHost();
        }
    } else if (!allFullyConnected_ && pass) {
        // The ready stage starts with the next pass, since this walk has used the flag's old
        // value.
        allFullyConnected_ = true;
        if (callbacks.onAllConnected) callbacks.onAllConnected(isHost);
    }
    return false;
}

// `self` is a plain pointer used after each yield, so the rooms object must outlive the task. The
// synchronizer lives in the coroutine and keeps its state between frames.
BasicTask<StartSynchronizer::Result> RealTimeRooms::SynchronizeStartTiming(RealTimeRooms* self, int count,
                                                                           SyncRunner player,
                                                                           std::vector<SyncRunner> others) {
    Log("GameSharingService:SynchronizeStartTiming with " + std::to_string(count) + " remote runners");
    StartSynchronizer sync(self->Service(), std::move(player), std::move(others), self->syncLimits);
    for (;;) {
        // Stepped before the first yield, so an agreement reached at once costs no frame.
        if (auto result = sync.Step(self->frameMs_())) {
            if (!result->ok) self->roomErrorType_ = result->error;
            co_return *result;
        }
        co_await Yield();
    }
}

void RealTimeRooms::UpdateInRaceData(RealTimeParticipant& participant, double x, double y, double timeMs,
                                     int animation, double animationFactor) {
    const double a = Units::GetAspectCoefficient();
    // Only queues the scaled frame; it leaves when the service takes the participant's outbox.
    participant.SetInRaceData(x * a, y * a, timeMs, animation, animationFactor);
}

}  // namespace Vesk
