/*
 * Answers leaderboard calls without any service behind them: a request ends as a log line or an
 * entry in memory, and no operation here reads back the sign-in count or the reload list that
 * earlier calls changed.
 */
#include "game/online/LeaderboardStandIn.h"

#include "platform/Log.h"

namespace Vesk {

LeaderboardStandIn::LeaderboardStandIn(Translate translate) : translate_(std::move(translate)) {}

void LeaderboardStandIn::SignIn() {
    ++signIns_;
    Log("GameSharingService: sign-in is not available here");
}

RecordsTable LeaderboardStandIn::GetLeaderboardByTrackGuid(const std::string& guid, int, const std::string&) {
    RecordsTable table;
    // A guid without leaderboard keeps the empty label; otherwise the service simply gave no table.
    if (!guid.empty()) table.label = Text(kNoTableKey);
    return table;
}

void LeaderboardStandIn::UpdateLeaderboardByTrackGuid(const std::string& guid, bool first, bool second) {
    // Duplicates are kept in call order: two calls with the same guid and flags leave two entries.
    reloads_.push_back({guid, first, second});
}

std::optional<bool> LeaderboardStandIn::IsLeaderboardUpdatingByTrackGuid(const std::string&) {
    // An empty optional is not the same as false, so a caller must handle absence before reading
    // the value.
    return std::nullopt;
}

void LeaderboardStandIn::ShowLeaderboardByTrackGuid(const std::string& guid) {
    Log("GameSharingService:ShowLeaderboardByTrackGuid no leaderboard for: " + guid);
}

bool LeaderboardStandIn::SubmitScoreByTrackGuid(const std::string& guid, double, const std::string&) {
    Log("GameSharingService:SubmitScoreByTrackGuid no leaderboard for: " + guid);
    return false;
}

}  // namespace Vesk
