#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "game/runs/RunFile.h"

namespace Vesk {

// One participant of a real-time room. For the own player it keeps what the player hands over (its
// run frames, its character, its result) until the room service sends it; for a remote player it
// holds what arrived from that player: the run frames oldest first, the character, the handshake
// flags and the result. Everything a peer sends is checked before it lands here.
class RealTimeParticipant {
public:
    // A peer sending faster than the race reads is cut back to the newest frames.
    static constexpr int MAX_QUEUED_FRAMES = 600;
    // Bounds of what a peer may report; anything outside is brought inside.
    static constexpr double MAX_COORDINATE = 1e6;
    static constexpr double MAX_FRAME_TIME = 1e14;  // network times in ms stay below it for ages
    static constexpr double MAX_ANIMATION_FACTOR = 20;
    static constexpr double MAX_RACE_TIME_MS = 3600000;  // an hour
    static constexpr long long MAX_INGREDIENTS = 100000;
    static constexpr int MAX_SENT_KEPT = 20000;

    explicit RealTimeParticipant(std::string id = "", std::string displayName = "");

    const std::string& GetId() const { return id_; }
    const std::string& GetGpgId() const { return id_; }
    const std::string& GetDisplayName() const { return displayName_; }
    // The own record exists from the match request on; the room names it once it is formed.
    void SetId(std::string id) { id_ = std::move(id); }
    void SetDisplayName(std::string name) { displayName_ = std::move(name); }
    // Avatars are not carried by our room service: no path ever comes from a peer.
    std::string GetAvatarFilePath() const { return ""; }

    // Room flags of the participant.
    bool IsConnected() const { return connected_; }
    void SetConnected(bool v) { connected_ = v; }
    bool IsDeclined() const { return declined_; }
    void SetDeclined(bool v) { declined_ = v; }
    bool IsDisconnected() const { return disconnected_; }
    // A participant that left is no longer connected.
    void SetDisconnected(bool v);
    // Its character id, "" until known.
    const std::string& GetCharacter() const { return character_; }
    void SetCharacter(std::string id) { character_ = std::move(id); }
    // The own character has been delivered to it.
    bool IsCharacterSentSuccess() const { return characterSentSuccess_; }
    void SetCharacterSentSuccess(bool v) { characterSentSuccess_ = v; }
    // The own ready message has been delivered to it.
    bool IsReadySent() const { return readySent_; }
    void SetReadySent(bool v) { readySent_ = v; }
    // Its ready message has arrived.
    bool IsReady() const { return ready_; }
    void SetReady(bool v) { ready_ = v; }

    // What the own participant sends.
    void SetPreRaceData(const std::string& characterId);
    const std::optional<std::string>& GetPreRaceData() const { return preRaceCharacter_; }
    void SetInRaceData(double x, double y, double t, int a, double aF);
    // The frames handed over through SetInRaceData, oldest first (the latest MAX_SENT_KEPT).
    const std::vector<RunFrame>& GetSentInRaceData() const { return sent_; }
    // The frames handed over since the last call, for the room service to send.
    std::vector<RunFrame> TakeOutgoingInRaceData();

    // What a remote participant has sent us; frame 1 is the oldest held.
    int GetInRaceDataCount() const { return static_cast<int>(received_.size()); }
    // The n-th oldest held frame (1-based); nothing outside 1 .. count.
    std::optional<RunFrame> GetInRaceData(int n) const;
    // Removes the n oldest held frames (all of them when fewer are held).
    void PopInRaceData(int n);
    // A frame from the peer: refused (false) with a field that is not a finite number or an
    // animation state outside IDLE .. TRIP; coordinates, time and factor are brought into bounds.
    bool ReceiveInRaceData(const RunFrame& frame);
    // The peer's result: refused when not finite; the time and the count are brought into bounds
    // (whole ingredients, no negative values). Marks it finished.
    bool ReceiveFinish(double timeMs, double ingredients);

    // What the own participant reports at its finish, which the peers read.
    void SetTime(double ms) { time_ = ms; }
    void SetIngredients(long long count) { ingredients_ = count; }
    void SetFinished(bool finished) { finished_ = finished; }
    double GetTime() const { return time_; }
    long long GetIngredients() const { return ingredients_; }
    bool IsFinished() const { return finished_; }

private:
    std::string id_;
    std::string displayName_;
    bool connected_ = false;
    bool declined_ = false;
    bool disconnected_ = false;
    std::string character_;
    bool characterSentSuccess_ = false;
    bool readySent_ = false;
    bool ready_ = false;
    std::optional<std::string> preRaceCharacter_;
    std::vector<RunFrame> sent_;
    std::vector<RunFrame> outgoing_;
    std::deque<RunFrame> received_;
    double time_ = -1;
    long long ingredients_ = 0;
    bool finished_ = false;
};

}  // namespace Vesk
