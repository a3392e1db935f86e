/*
 * Acts as an online game service on the local machine, driven by polls. Scores and unlocks made
 * while signed out wait in a queue; once signed in, Deliver merges them into the store file.
 * Boards come back the other way: FinishFetches reads the store, BuildView ranks a board, and the
 * result is cached in fetched_. GetLeaderboard looks only at that cache, so a caller first
 * registers a view, then asks for an update, then keeps calling Update until the fetch ends.
 */
#include "game/online/DesktopGameService.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include "engine/core/Value.h"
#include "game/online/OfflineRoomService.h"
#include "game/online/ScoreMetadata.h"
#include "platform/Log.h"

namespace Vesk {

namespace {

constexpr double kSecondsPerWeek = 7 * 24 * 3600;
// The epoch fell on a Thursday; weeks start on the Monday before it.
constexpr double kMondayOffset = 3 * 24 * 3600;

// Plain ASCII ranges instead of isalnum, so the answer does not depend on the locale.
bool IdCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.';
}

}  // namespace

DesktopGameServiceDef DesktopGameServiceDef::FromEnvironment() {
    DesktopGameServiceDef def;
    if (const char* name = std::getenv("FENNOK_PLAYER_NAME")) {
        // The name is cleaned and limited before the test, so a name of nothing but spaces keeps
        // the default.
        const std::string plain = ScoreMetadata::PlainText(name, 32);
        if (plain.find_first_not_of(' ') != std::string::npos)
            def.playerName = plain;
        else
            Log("GameService: FENNOK_PLAYER_NAME holds no name; using \"" + def.playerName + "\"");
    }
    if (const char* id = std::getenv("FENNOK_PLAYER_ID")) {
        const std::string text = id;
        if (!text.empty() && text.size() <= 64 && std::all_of(text.begin(), text.end(), IdCharacter))
            def.playerId = text;
        else
            Log("GameService: FENNOK_PLAYER_ID must be 1 to 64 of A-Z a-z 0-9 _ - .; using \"" +
                def.playerId + "\"");
    }
    if (const char* frames = std::getenv("FENNOK_SIGN_IN_FRAMES")) {
        double n = 0;
        // The bounds are tested before the cast to int, and the floor test turns away fractions
        // such as 2.5.
        if (ParseNumber(frames, n) && n >= 0 && n <= 100000 && n == std::floor(n))
            def.signInFrames = static_cast<int>(n);
        else
            Log(std::string("GameService: FENNOK_SIGN_IN_FRAMES is not a frame count: ") + frames);
    }
    if (const char* refuse = std::getenv("FENNOK_SIGN_IN_REFUSE"))
        def.refuseSignIn = std::string(refuse) == "1";
    // The set is empty by default, so a definition built without this function has to add the
    // board itself, or its lowest score ranks first.
    def.higherIsBetter.insert(DesktopGameService::kMostJamBoardId);
    return def;
}

DesktopGameService::DesktopGameService(DesktopGameServiceDef def) : def_(std::move(def)) {
    // Rooms() dereferences this pointer, so it is filled in even when the definition brings no
    // rooms.
    rooms_ = def_.rooms ? def_.rooms : std::make_shared<OfflineRoomService>();
    // Negative counts become 0; UpdateLeaderboard tests fetchFrames for exactly 0 to finish at
    // once.
    def_.signInFrames = std::max(0, def_.signInFrames);
    def_.fetchFrames = std::max(0, def_.fetchFrames);
}

// Second 0 gives 3/7 of a week, so week 0. The first Monday after it, at 345600 s, gives 604800 /
// 604800, so week 1. The floor keeps moments before the epoch in the right week too, where a bare
// cast would round towards zero.
long long DesktopGameService::WeekOf(double secondsSinceEpoch) {
    return static_cast<long long>(std::floor((secondsSinceEpoch + kMondayOffset) / kSecondsPerWeek));
}

// A clock from the definition replaces the system clock, which lets the caller move the weekly
// boards through time.
double DesktopGameService::Now() const {
    if (def_.clockSeconds) return def_.clockSeconds();
    using namespace std::chrono;
    return static_cast<double>(duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
}

void DesktopGameService::Update() {
    // The count drops before the test, so 20 frames end on the 20th poll, while 0 and 1 both end
    // on the first. A refusal leaves the queue in place for a later sign-in.
    if (authorizing_ && --signInLeft_ <= 0) {
        authorizing_ = false;
        if (def_.refuseSignIn) {
            Log("GameService: sign-in refused");
        } else {
            signedIn_ = true;
            Log("GameService: signed in as " + def_.playerName + " (" + def_.playerId + ")");
            std::vector<Queued> items(queued_.begin(), queued_.end());
            queued_.clear();
            Deliver(items);
        }
    }
    // The state is -1 while a fetch runs, 1 after it succeeded and 0 after it failed or before the
    // first one. Being signed in matters at the end of the fetch, not at its start.
    if (fetchingAchievements_ == -1 && --achievementsLeft_ <= 0) {
        if (signedIn_) {
            ServiceStore store;
            ServiceStore::Read(def_.storePath, store);
            achievements_.clear();
            for (const std::string& id : store.achievements[def_.playerId]) achievements_[id].unlocked = true;
            fetchingAchievements_ = 1;
        } else {
            achievements_.clear();
            fetchingAchievements_ = 0;
        }
    }
    // Finished ids are gathered first because FinishFetches erases from boardFetches_, which would
    // invalidate the iterator of this loop.
    std::vector<std::string> done;
    for (auto& [id, left] : boardFetches_)
        if (--left <= 0) done.push_back(id);
    FinishFetches(done);
    // Rooms are polled last, so they see a sign-in completed in this same poll.
    rooms_->Update(signedIn_);
}

// Ends the fetches of these boards with one read of the store. Each registered view of a board is
// refreshed, so an all-time and a weekly view of one id change together.
void DesktopGameService::FinishFetches(const std::vector<std::string>& ids) {
    if (ids.empty()) return;
    ServiceStore store;
    if (signedIn_) ServiceStore::Read(def_.storePath, store);
    for (const std::string& id : ids) {
        boardFetches_.erase(id);
        for (const View& v : views_) {
            if (v.id != id) continue;
            // A fetch while signed out fails: the view is gone until a later fetch succeeds.
            if (signedIn_)
                fetched_[v.Key()] = BuildView(store, v);
            else
                fetched_.erase(v.Key());
        }
    }
}

void DesktopGameService::GpgSignIn(bool) {
    // A repeated call is ignored, so it cannot restart a count that is already running.
    if (signedIn_ || authorizing_) return;
    authorizing_ = true;
    signInLeft_ = def_.signInFrames;
    Log("GameService: signing in");
}

// Also cancels a sign-in still under way. The cached results go, but the queue and the registered
// views stay for the next sign-in.
void DesktopGameService::GpgSignOut() {
    if (!signedIn_ && !authorizing_) return;
    signedIn_ = false;
    authorizing_ = false;
    achievements_.clear();
    fetched_.clear();
    Log("GameService: signed out");
}

std::optional<std::string> DesktopGameService::GetMyName() const {
    if (!signedIn_) return std::nullopt;
    return def_.playerName;
}

std::optional<std::string> DesktopGameService::GetMyPlayerId() const {
    if (!signedIn_) return std::nullopt;
    return def_.playerId;
}

void DesktopGameService::UnlockAchievement(const std::string& id) {
    if (id.empty() || id.size() > ServiceStore::kMaxIdBytes) {
        Log("GameService: UnlockAchievement refused an id that does not fit");
        return;
    }
    // isScore stays false, which is how Deliver tells an unlock from a score.
    Queued q;
    q.id = id;
    if (signedIn_) {
        Deliver({q});
    } else if (queued_.size() < def_.maxQueued) {
        queued_.push_back(q);
    } else {
        Log("GameService: too many calls wait for a sign-in; UnlockAchievement " + id + " is dropped");
    }
}

void DesktopGameService::FetchAchievements() {
    fetchingAchievements_ = -1;
    achievementsLeft_ = def_.fetchFrames;
}

void DesktopGameService::ShowAchievements() {
    Log(std::string("GameService: ShowAchievements") + (signedIn_ ? "" : " (sign-in first)"));
}

void DesktopGameService::AddLeaderboard(const std::string& id, const std::string& collection,
                                        const std::string& timeScope, const std::string& span) {
    View v{id, collection, timeScope, span};
    // The whole key is compared, so one board may have several views, but the same view is not
    // built twice per fetch.
    for (const View& w : views_)
        if (w.Key() == v.Key()) return;
    views_.push_back(v);
}

void DesktopGameService::UpdateLeaderboard(const std::string& id, bool, bool) {
    const bool registered =
        std::any_of(views_.begin(), views_.end(), [&](const View& v) { return v.id == id; });
    if (!registered) {
        Log("GameService: UpdateLeaderboard of a board with no registered view: " + id);
        return;
    }
    // Asking again while a fetch runs starts its count over.
    boardFetches_[id] = def_.fetchFrames;
    if (def_.fetchFrames == 0) FinishFetches({id});
}

std::optional<LeaderboardView> DesktopGameService::GetLeaderboard(const std::string& id,
                                                                  const std::string& collection,
                                                                  const std::string& timeScope,
                                                                  const std::string& span) const {
    auto it = fetched_.find(std::make_tuple(id, collection, timeScope, span));
    if (it == fetched_.end()) return std::nullopt;
    return it->second;
}

// Ranks one board for one view. The span picks between weekly and all-time values; collection and
// timeScope do not affect the rows and only take part in the cache key. A board without stored
// scores gives an empty view, which still counts as a successful fetch.
LeaderboardView DesktopGameService::BuildView(const ServiceStore& store, const View& v) const {
    LeaderboardView out;
    auto board = store.boards.find(v.id);
    if (board == store.boards.end()) return out;
    const bool weekly = v.span == "weekly";
    const long long week = WeekOf(Now());
    struct Row {
        std::string player;
        double score;
        std::string metadata;
    };
    std::vector<Row> rows;
    for (const auto& [player, e] : board->second) {
        if (weekly) {
            // An entry keeps one week at a time, so a player who has not scored this week is left
            // out.
            if (e.week == week) rows.push_back({player, e.weekBest, e.weekMetadata});
        } else {
            rows.push_back({player, e.best, e.metadata});
        }
    }
    const bool higher = HigherIsBetter(v.id);
    // The sort is stable, so equal scores keep the order they have in the store.
    std::stable_sort(rows.begin(), rows.end(), [higher](const Row& a, const Row& b) {
        return higher ? a.score > b.score : a.score < b.score;
    });
    // The loop runs past the page limit to find the player's own rank: in 40th place they are
    // missing from the 25 listed scores but still get rank 40.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (static_cast<int>(i) < kPageSize) out.scores.push_back({rows[i].score, rows[i].metadata});
        if (rows[i].player == def_.playerId)
            out.currentScore = {rows[i].score, rows[i].metadata, static_cast<int>(i) + 1};
    }
    return out;
}

void DesktopGameService::SubmitScore(const std::string& id, double score, const std::string& metadata) {
    // NaN compares false with everything and would upset the sorting and the best-score tests, so
    // non-finite scores stop here.
    if (!std::isfinite(score) || id.empty() || id.size() > ServiceStore::kMaxIdBytes) {
        Log("GameService: SubmitScore refused (board \"" + id.substr(0, ServiceStore::kMaxIdBytes) +
            "\", score " + FormatNumber(score) + ")");
        return;
    }
    // The metadata is shortened before queueing, so a waiting item is already in the form that
    // gets stored.
    Queued q{true, id, score, ScoreMetadata::PlainText(metadata, ServiceStore::kMaxMetadataBytes)};
    if (signedIn_) {
        Deliver({q});
    } else if (queued_.size() < def_.maxQueued) {
        queued_.push_back(q);
    } else {
        Log("GameService: too many calls wait for a sign-in; the score for " + id + " is dropped");
    }
}

// Applies a batch as one read, change and write of the whole store, so the entries of other
// players are carried along. Items are handled in order, and a queued score is assigned to the
// week of its delivery.
void DesktopGameService::Deliver(const std::vector<Queued>& items) {
    if (items.empty()) return;
    // Read afresh: another game on this machine may have written since.
    ServiceStore store;
    ServiceStore::Read(def_.storePath, store);
    const long long week = WeekOf(Now());
    for (const Queued& q : items) {
        if (!q.isScore) {
            store.achievements[def_.playerId].insert(q.id);
            Log("GameService: achievement unlocked " + q.id);
            continue;
        }
        auto& entries = store.boards[q.id];
        const bool higher = HigherIsBetter(q.id);
        auto better = [higher](double a, double b) { return higher ? a > b : a < b; };
        auto it = entries.find(def_.playerId);
        if (it == entries.end()) {
            // A full board refuses new players only; those already on it can still improve.
            if (entries.size() >= ServiceStore::kMaxEntriesPerBoard) {
                Log("GameService: board " + q.id + " is full; the score is dropped");
                continue;
            }
            entries[def_.playerId] = {q.score, q.metadata, week, q.score, q.metadata};
        } else {
            ServiceStore::Entry& e = it->second;
            if (better(q.score, e.best)) {
                e.best = q.score;
                e.metadata = q.metadata;
            }
            // A new week replaces the weekly best even with a worse score. Where lower is better,
            // a best of 50 and a week 10 best of 60 meeting a 55 in week 11 keep 50 overall and
            // store 55 for week 11.
            if (e.week != week || better(q.score, e.weekBest)) {
                e.week = week;
                e.weekBest = q.score;
                e.weekMetadata = q.metadata;
            }
        }
        Log("GameService: score " + FormatNumber(q.score) + " submitted to " + q.id);
    }
    ServiceStore::Write(def_.storePath, store);
}

void DesktopGameService::ShowLeaderboard(const std::string& id) {
    Log("GameService: ShowLeaderboard " + id);
}

void DesktopGameService::ShowLeaderboards() {
    Log("GameService: ShowLeaderboards");
}

}  // namespace Vesk
