#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/online/NativeRoomService.h"

namespace Vesk {

// One score of a board as the service gives it.
struct LeaderboardScore {
    double score = 0;
    std::string metadata;
};

// One view of a board: its scores best first and the player's own entry (score and rank 0 when
// the player has none).
struct LeaderboardView {
    std::vector<LeaderboardScore> scores;
    struct Own {
        double score = 0;
        std::string metadata;
        int rank = 0;
    } currentScore;
};

struct AchievementState {
    bool unlocked = false;
};

// The game service as the host gives it: sign-in, achievements, leaderboards and the real-time
// rooms. Calls return at once; results are polled (Update once per frame, then the getters).
class NativeGameService {
public:
    virtual ~NativeGameService() = default;

    // Once per frame: sign-in, fetches and the rooms move on.
    virtual void Update() = 0;

    // Starts a sign-in; `authorizing` reads true from this call until it has ended.
    virtual void GpgSignIn(bool silent) = 0;
    virtual void GpgSignOut() = 0;
    // The signed-in player's name; none while signed out.
    virtual std::optional<std::string> GetMyName() const = 0;
    // The signed-in player's id; none while signed out.
    virtual std::optional<std::string> GetMyPlayerId() const = 0;
    virtual bool Authorizing() const = 0;
    virtual bool SignedIn() const = 0;

    virtual void UnlockAchievement(const std::string& id) = 0;
    virtual void FetchAchievements() = 0;
    // -1 while a fetch runs, 1 once one has succeeded, 0 before any and after a failed one.
    virtual int FetchingAchievements() const = 0;
    virtual std::map<std::string, AchievementState> GetAchievements() const = 0;
    virtual void ShowAchievements() = 0;

    // Registers a view of a board: collection "social" or "public", "topScores", span "allTime"
    // or "weekly".
    virtual void AddLeaderboard(const std::string& id, const std::string& collection,
                                const std::string& timeScope, const std::string& span) = 0;
    // Starts a fetch of every registered view of the board.
    virtual void UpdateLeaderboard(const std::string& id, bool flag, bool reload) = 0;
    virtual bool IsLeaderboardUpdating(const std::string& id) const = 0;
    // The view as last fetched; none when it was never fetched or the last fetch failed.
    virtual std::optional<LeaderboardView> GetLeaderboard(const std::string& id,
                                                          const std::string& collection,
                                                          const std::string& timeScope,
                                                          const std::string& span) const = 0;
    virtual void SubmitScore(const std::string& id, double score, const std::string& metadata) = 0;
    virtual void ShowLeaderboard(const std::string& id) = 0;
    virtual void ShowLeaderboards() = 0;

    virtual NativeRoomService& Rooms() = 0;
};

}  // namespace Vesk
