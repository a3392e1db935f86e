#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "game/online/NativeGameService.h"
#include "game/online/ServiceStore.h"

namespace Vesk {

struct DesktopGameServiceDef {
    // Who plays in this process; two processes with different ids are two players.
    std::string playerName = "Player";
    std::string playerId = "local";
    // A sign-in authorizes for this many polls, then succeeds (or is refused).
    int signInFrames = 20;
    bool refuseSignIn = false;
    // A fetch of achievements or of a board takes this many polls; 0: a board's fetch ends at once.
    int fetchFrames = 2;
    // Where every player's scores and achievements are kept (":" is the save folder).
    std::string storePath = ":gameservice.xml";
    // Boards on which the higher score is the better one; on every other board the lower is.
    std::set<std::string> higherIsBetter;
    // Seconds since the epoch; the weekly views follow it.
    std::function<double()> clockSeconds;
    // The rooms; none: rooms that can never be made.
    std::shared_ptr<NativeRoomService> rooms;
    // Submits and unlocks made while signed out wait for the next sign-in; at most this many.
    std::size_t maxQueued = 256;

    // The defaults, then FENNOK_PLAYER_NAME, FENNOK_PLAYER_ID, FENNOK_SIGN_IN_FRAMES and
    // FENNOK_SIGN_IN_REFUSE=1 from the environment (values that do not fit are logged and ignored).
    static DesktopGameServiceDef FromEnvironment();
};

// The game service of desktop builds: a local profile that signs in after a few polls, and boards
// and achievements shared by every player whose game uses the same save folder. Each player keeps
// only their best score on a board, all time and per week; the service's own screens are log lines.
class DesktopGameService : public NativeGameService {
public:
    // The id of the most-jam board, the one board where more is better.
    static constexpr const char* kMostJamBoardId = "fennok_board_most_jam";
    static constexpr int kPageSize = 25;

    explicit DesktopGameService(DesktopGameServiceDef def = DesktopGameServiceDef::FromEnvironment());

    void Update() override;
    void GpgSignIn(bool silent) override;
    void GpgSignOut() override;
    std::optional<std::string> GetMyName() const override;
    std::optional<std::string> GetMyPlayerId() const override;
    bool Authorizing() const override { return authorizing_; }
    bool SignedIn() const override { return signedIn_; }

    void UnlockAchievement(const std::string& id) override;
    void FetchAchievements() override;
    int FetchingAchievements() const override { return fetchingAchievements_; }
    std::map<std::string, AchievementState> GetAchievements() const override { return achievements_; }
    void ShowAchievements() override;

    void AddLeaderboard(const std::string& id, const std::string& collection, const std::string& timeScope,
                        const std::string& span) override;
    void UpdateLeaderboard(const std::string& id, bool flag, bool reload) override;
    bool IsLeaderboardUpdating(const std::string& id) const override { return boardFetches_.count(id) != 0; }
    std::optional<LeaderboardView> GetLeaderboard(const std::string& id, const std::string& collection,
                                                  const std::string& timeScope,
                                                  const std::string& span) const override;
    void SubmitScore(const std::string& id, double score, const std::string& metadata) override;
    void ShowLeaderboard(const std::string& id) override;
    void ShowLeaderboards() override;

    NativeRoomService& Rooms() override { return *rooms_; }

    const DesktopGameServiceDef& Def() const { return def_; }
    std::size_t QueuedCount() const { return queued_.size(); }
    // The week number the weekly views use for a moment (weeks since the epoch, from Mondays).
    static long long WeekOf(double secondsSinceEpoch);

private:
    struct View {
        std::string id, collection, timeScope, span;
        auto Key() const { return std::make_tuple(id, collection, timeScope, span); }
    };
    struct Queued {
        bool isScore = false;
        std::string id;
        double score = 0;
        std::string metadata;
    };
    void Deliver(const std::vector<Queued>& items);
    void FinishFetches(const std::vector<std::string>& ids);
    LeaderboardView BuildView(const ServiceStore& store, const View& view) const;
    bool HigherIsBetter(const std::string& id) const { return def_.higherIsBetter.count(id) != 0; }
    double Now() const;

    DesktopGameServiceDef def_;
    std::shared_ptr<NativeRoomService> rooms_;
    bool authorizing_ = false;
    bool signedIn_ = false;
    int signInLeft_ = 0;
    int fetchingAchievements_ = 0;
    int achievementsLeft_ = 0;
    std::map<std::string, AchievementState> achievements_;
    std::vector<View> views_;
    std::map<std::string, int> boardFetches_;  // board id -> polls left
    std::map<std::tuple<std::string, std::string, std::string, std::string>, LeaderboardView> fetched_;
    std::deque<Queued> queued_;
};

}  // namespace Vesk
