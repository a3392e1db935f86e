#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Vesk {

// One records table as the records board shows it.
struct RecordsTable {
    struct Row {
        std::string name;
        std::string time;   // race time text
        std::string score;  // as the service tags it
    };
    std::string label;
    std::string currentTime = "00:00:00";  // the player's own entry
    std::string currentScore = "0";
    int currentRank = 0;
    std::vector<Row> rows;
};

// The leaderboard side of the game service while the player is signed out and nothing is online:
// every read gives no table (label: the text of "mpnfjh", no rows) and nothing is ever updating.
// The records board, the records button and the options screen call these operations; the real
// service overrides them.
class LeaderboardStandIn {
public:
    using Translate = std::function<std::string(const std::string&)>;
    // `translate` gives the texts of keys; empty: the keys themselves.
    explicit LeaderboardStandIn(Translate translate = {});
    virtual ~LeaderboardStandIn() = default;

    static constexpr const char* kNoTableKey = "mpnfjh";

    virtual bool IsSignedIn() const { return false; }
    virtual bool IsAuthorizing() const { return false; }
    virtual void SignIn();

    // The top `rows` of the track's leaderboard, "social" or "public".
    virtual RecordsTable GetLeaderboardByTrackGuid(const std::string& guid, int rows = 5,
                                                   const std::string& kind = "social");
    // Asks for a reload; the stand-in only counts the request.
    virtual void UpdateLeaderboardByTrackGuid(const std::string& guid, bool first = false,
                                              bool second = false);
    // Nothing: not updating (the stand-in never is).
    virtual std::optional<bool> IsLeaderboardUpdatingByTrackGuid(const std::string& guid);
    virtual void ShowLeaderboardByTrackGuid(const std::string& guid);
    // Answers false: nowhere to submit to.
    virtual bool SubmitScoreByTrackGuid(const std::string& guid, double score, const std::string& metadata);

    struct Reload {
        std::string guid;
        bool first = false, second = false;
        bool operator==(const Reload&) const = default;
    };
    const std::vector<Reload>& Reloads() const { return reloads_; }
    int SignIns() const { return signIns_; }

protected:
    std::string Text(const std::string& key) const { return translate_ ? translate_(key) : key; }

private:
    Translate translate_;
    std::vector<Reload> reloads_;
    int signIns_ = 0;
};

}  // namespace Vesk
