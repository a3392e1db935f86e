#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "game/runs/RunFile.h"

namespace Vesk {

// One participant of a real-time room as the race sees it. For the local player it keeps what the
// player hands over (the current run frame, the pre-race data and what it reports at its finish);
// for a remote player it holds the run frames received from that player, oldest first.
class RealTimeParticipant {
public:
    explicit RealTimeParticipant(std::string id = "", std::string displayName = "");

    const std::string& GetId() const { return id_; }
    const std::string& GetDisplayName() const { return displayName_; }

    // What the own participant sends.
    void SetPreRaceData(const std::string& characterId);
    const std::optional<std::string>& GetPreRaceData() const { return preRaceCharacter_; }
    void SetInRaceData(double x, double y, double t, int a, double aF);
    // Every frame handed over through SetInRaceData, oldest first (all of them are kept).
    const std::vector<RunFrame>& GetSentInRaceData() const { return sent_; }

    // What a remote participant has sent us; frame 1 is the oldest held.
    int GetInRaceDataCount() const { return static_cast<int>(received_.size()); }
    // The n-th oldest held frame (1-based); nothing outside 1 .. count.
    std::optional<RunFrame> GetInRaceData(int n) const;
    // Removes the n oldest held frames (all of them when fewer are held).
    void PopInRaceData(int n);
    // A frame arriving from the peer (the service's receive side; tests feed it directly).
    void ReceiveInRaceData(const RunFrame& frame) { received_.push_back(frame); }

    // What the own participant reports at its finish, which the peers read.
    void SetTime(double ms) { time_ = ms; }
    void SetIngredients(long long count) { ingredients_ = count; }
    void SetFinished(bool finished) { finished_ = finished; }
    double GetTime() const { return time_; }
    long long GetIngredients() const { return ingredients_; }
    bool IsFinished() const { return finished_; }
    bool IsDisconnected() const { return disconnected_; }
    void SetDisconnected(bool disconnected) { disconnected_ = disconnected; }

private:
    std::string id_;
    std::string displayName_;
    std::optional<std::string> preRaceCharacter_;
    std::vector<RunFrame> sent_;
    std::deque<RunFrame> received_;
    double time_ = -1;
    long long ingredients_ = 0;
    bool finished_ = false;
    bool disconnected_ = false;
};

}  // namespace Vesk
