/*
 * Connects the game, which names achievements and boards by guid, to a native service that has its
 * own ids. The constructor reads the guid-to-id maps from XML and registers two views for each
 * board; later calls translate the guid and forward to native_. Update has to be called regularly,
 * since it is what polls the native service. Results are turned into display tables with
 * translated labels, and player names and score metadata pass through ScoreMetadata to become
 * plain text. Data, texts and clock come from the definition when given, otherwise from the
 * globals.
 */
#include "game/online/GameSharingService.h"

#include <pugixml.hpp>

#include "engine/core/Error.h"
#include "engine/core/Frame.h"
#include "engine/localizer/Localizer.h"
#include "engine/meta/Units.h"
#include "engine/tween/Transition.h"
#include "engine/xml/DataConverter.h"
#include "game/Globals.h"
#include "game/online/DesktopGameService.h"
#include "game/online/ScoreMetadata.h"
#include "game/save/DataTable.h"
#include "game/ui/Node.h"
#include "platform/Log.h"
#include "platform/analytics/Analytics.h"
#include "platform/net/NtpClient.h"
#include "platform/web/WebTools.h"

namespace Vesk {

namespace {

std::string Flag(bool b) {
    return b ? "true" : "false";
}

// Scores on the track boards are in milliseconds, so 61500 is formatted as 61.5 seconds.
std::string TimeText(double ms) {
    return Util::SecondsToTimeString(ms / 1000);
}

}  // namespace

GameSharingService::GameSharingService(GameSharingServiceDef def) : def_(std::move(def)) {
    Log("GameSharingService.__init");
    // The native service has to exist before the identifiers are read, because reading the
    // leaderboards registers views on it.
    native_ = def_.native ? def_.native : std::make_shared<DesktopGameService>();
    Log("GameSharingService.__constructor");
    networkTimeMs_ = def_.networkTimeMs;
    // The global client is looked up on each call, so one created after this service is still
    // picked up; until then the time is 0.
    if (!networkTimeMs_) networkTimeMs_ = [] { return G().ntpClient ? G().ntpClient->GetCachedMs() : 0.0; };
    ReadIdentifiers(def_.achievementsXml, "achievement", achievements_, false);
    ReadIdentifiers(def_.leaderboardsXml, "leaderboard", leaderboards_, true);
    // Needs networkTimeMs_ from above, so it cannot move ahead of it.
    setDataTimer_ = GetTimeNowCacheMilliseconds();
    allFullyConnected_ = false;
    roomReady_ = false;
    roomErrorType_ = "unknown";
}

GameSharingService::~GameSharingService() {
    Log("~~~~~~~~~ GameSharingService.__destructor ~~~~~~~~~");
}

// Fills `out` from the children of the root element: one with guid "a" and gpgsId "b" becomes
// out["a"] = "b". The element's name serves the log only. A file that cannot be read is logged and
// leaves the map as it was, so later lookups fail one by one instead of stopping the game.
void GameSharingService::ReadIdentifiers(const std::string& path, const char* word,
                                         std::map<std::string, std::string>& out, bool registerBoards) {
    pugi::xml_document doc;
    std::string error;
    if (path.empty() || !ReadXmlFile(path, doc, &error)) {
        Log(std::string("GameSharingService: no ") + word + " identifiers read from \"" + path + "\"" +
            (error.empty() ? "" : ": " + error));
        return;
    }
    for (pugi::xml_node e : doc.document_element().children()) {
        // Comments and text between the elements are children too and carry no attributes.
        if (e.type() != pugi::node_element) continue;
        const std::string guid = e.attribute("guid").value();
        const std::string id = e.attribute("gpgsId").value();
        Log(std::string("GameSharingService:_constructor(...)") + word + " " + e.name() + " " + guid + " " +
            id);
        // pugixml gives an empty string for a missing attribute, so this catches absent and blank
        // ones alike.
        if (guid.empty() || id.empty()) {
            Log(std::string("GameSharingService: the ") + word + " element <" + e.name() +
                "> lacks its guid or gpgsId and is skipped");
            continue;
        }
        // emplace does not overwrite, and the skip also keeps the second id from being registered
        // as a board.
        if (!out.emplace(guid, id).second) {
            Log(std::string("GameSharingService: the ") + word + " guid " + guid +
                " stands twice; the first stays");
            continue;
        }
        if (registerBoards) {
            // ReadView asks for exactly these strings. They form the lookup key of a view, so a
            // change here has to be made there as well.
            native_->AddLeaderboard(id, "social", "topScores", "allTime");
            native_->AddLeaderboard(id, "public", "topScores", "weekly");
        }
    }
}

void GameSharingService::Update() {
    native_->Update();
}

// The definition's translator goes first, then the global localizer; without either, the key
// itself is shown.
std::string GameSharingService::Translate(const std::string& key) const {
    if (def_.translate) return def_.translate(key);
    return G().localizer ? G().localizer->GetString(key) : key;
}

// Fetched anew on each call, so the service follows a global data table that is replaced later.
TablePtr GameSharingService::Data() const {
    return def_.data ? def_.data : G().data;
}

// Signs in, but checks the app version first when there is a dialog to show the result in. A newer
// store version opens the update dialog and no sign-in starts. An unknown store version signs in
// only if signInWithoutStoreVersion allows it; otherwise the call does nothing.
void GameSharingService::SignIn(std::shared_ptr<Node> updateDialog, TaskTable* tasks) {
    if (!updateDialog || !tasks) {
        native_->GpgSignIn(false);
        return;
    }
    Util::StoreVersionSource store = def_.storeVersion;
    if (!store) store = [] { return platform::GetWebTools().GetStoreVersion(); };
    const TablePtr data = Data();
    // Without save data the installed version counts as 0.
    const double installed = data ? data->GetNumber("fennokVersion") : 0;
    const Util::AppVersionCheck check = Util::IsLatestAppVersion(store, installed);
    if (check.storeKnown && !check.isLatest) {
        updateDialog->SetVisible(true);
        // The starting position has to be set before the transition, which moves the dialog from 2
        // to 0.
        updateDialog->SetY(2);
        Transition::EaseInOutQuad(*tasks, "showUpdateInterface", updateDialog, "y", 0, 300);
        platform::GetAnalytics().ScreenName("UpdateDialog");
        return;
    }
    if (check.storeKnown || def_.signInWithoutStoreVersion) {
        if (!check.storeKnown) Log("GameSharingService:SignIn the store's version is unknown; signing in");
        native_->GpgSignIn(false);
    }
}

void GameSharingService::SignOut() {
    native_->GpgSignOut();
}

std::string GameSharingService::Initialize(TaskTable& tasks, bool, bool updateName) {
    // One task at a time: while it is running, another call starts nothing and its updateName has
    // no effect. The task's name is returned either way.
    if (!tasks.Has(kInitializeTask))
        tasks.Start(kInitializeTask, InitializeTask(weak_from_this(), &tasks, updateName));
    return kInitializeTask;
}

Task GameSharingService::InitializeTask(std::weak_ptr<GameSharingService> weak, TaskTable* tasks,
                                        bool updateName) {
    for (;;) {
        auto self = weak.lock();
        if (!self || !self->Authorizing()) break;
        // Locals of a coroutine live on while it is suspended, so the strong pointer is released
        // before the yield and taken again afterwards.
        self.reset();
        co_await Yield();
    }
    // Authorizing also ends when a sign-in is refused, so SignedIn is asked separately.
    if (auto self = weak.lock(); self && self->SignedIn() && updateName) self->UpdatePlayerName();
    tasks->Remove(kInitializeTask);
}

// Stores the player's first name in the save data and writes the save. The name comes from the
// argument, else from the native service, else from the save itself.
void GameSharingService::UpdatePlayerName(std::optional<std::string> name) {
    const TablePtr data = Data();
    if (!name) name = native_->GetMyName();
    if (!name && data)
        if (TablePtr player = data->GetTable("player"); player && player->Get("name").IsText())
            name = player->GetText("name");
    // The service's name is another player's text as much as ours: plain text only.
    const std::string plain = ScoreMetadata::PlainText(name.value_or(""), 256);
    const std::vector<std::string> words = Split(plain, " ");
    // Only the first word is kept, so "Ann Lee" becomes "Ann", and it is cut to kMaxNameBytes.
    const std::string first = words.empty() ? "" : ScoreMetadata::CutUtf8(words.front(), kMaxNameBytes);
    // With no usable name the stored one stays and no save is written.
    if (first.empty() || !data) return;
    data->Ensure("player")->Set("name", first);
    if (def_.writeSaveData)
        def_.writeSaveData(data);
    else
        WriteSaveData(data);
}

// True means that the guid was known and the call was passed on. The native service may still hold
// the unlock until a sign-in.
bool GameSharingService::UnlockAchievementByGuid(const std::string& guid) {
    auto it = achievements_.find(guid);
    if (it == achievements_.end()) {
        Log("GameSharingService:UnlockAchievementByGuid Failed to unlock achievement. " + guid);
        return false;
    }
    Log("GameSharingService:UnlockAchievementByGuid " + guid + " " + it->second);
    native_->UnlockAchievement(it->second);
    return true;
}

std::optional<std::string> GameSharingService::GetAchievementId(const std::string& guid) const {
    auto it = achievements_.find(guid);
    if (it == achievements_.end()) {
        Log("GameSharingService:GetAchievementId Failed to get id. " + guid);
        return std::nullopt;
    }
    return it->second;
}

std::optional<std::string> GameSharingService::BoardId(const std::string& guid) const {
    auto it = leaderboards_.find(guid);
    if (it == leaderboards_.end()) return std::nullopt;
    return it->second;
}

// Maps the short view names to the registered views: "social" is the all-time board, "public" the
// weekly one. Another name gives nothing, just like a view that has not been fetched yet.
std::optional<LeaderboardView> GameSharingService::ReadView(const std::string& id,
                                                            const std::string& view) const {
    if (view == "social") return native_->GetLeaderboard(id, "social", "topScores", "allTime");
    if (view == "public") return native_->GetLeaderboard(id, "public", "topScores", "weekly");
    return std::nullopt;
}

// Builds the table for one track from the cached view; it starts no fetch, so
// UpdateLeaderboardByTrackGuid has to run first. An unknown guid gives an empty table without a
// label, while a view that is not available gives a label of its own.
RecordsTable GameSharingService::GetLeaderboardByTrackGuid(const std::string& guid, int count,
                                                           const std::string& view) const {
    RecordsTable table;
    const auto id = BoardId(guid);
    if (!id) return table;
    if (view == "social")
        table.label = Translate("ovgjba") + " " + std::to_string(count) + ":";
    else if (view == "public")
        table.label = Translate("p08m2o") + ":";
    const auto read = ReadView(*id, view);
    if (!read) {
        table.label = Translate("mpnfjh");
        return table;
    }
    for (const LeaderboardScore& s : read->scores) {
        // The size is cast to int so that a count of 0 or below gives no rows; compared as
        // unsigned, a negative count would become huge.
        if (static_cast<int>(table.rows.size()) >= count) break;
        // The first metadata field fills the first column and the second the last one, with the
        // time between them. Missing fields stay blank.
        const auto fields = ScoreMetadata::Fields(ScoreMetadata::PlainText(s.metadata));
        table.rows.push_back(
            {fields.size() > 0 ? fields[0] : "", TimeText(s.score), fields.size() > 1 ? fields[1] : ""});
    }
    const auto own = ScoreMetadata::Fields(ScoreMetadata::PlainText(read->currentScore.metadata));
    table.currentGpgs.time = TimeText(read->currentScore.score);
    // The player's own score falls back to "0" when the metadata has no second field, unlike the
    // blank in the rows above.
    table.currentGpgs.score = own.size() > 1 ? own[1] : "0";
    table.currentGpgs.rank = read->currentScore.rank;
    return table;
}

// Works like the track table, except that the score is an amount of jam, not a time, and the whole
// metadata text is the name. The board's guid is found through the GUIDS table.
MostJamTable GameSharingService::GetLeaderboardForMostJam(int count, const std::string& view) const {
    MostJamTable table;
    const TablePtr guids = def_.guids ? def_.guids : G().GUIDS;
    const TablePtr entry = guids ? guids->GetTable(kMostJam) : nullptr;
    const auto id = BoardId(entry ? entry->GetText("guid") : "");
    if (!id) return table;
    if (view == "social")
        table.label = Translate("ovgjba") + " " + std::to_string(count) + ":";
    else if (view == "public")
        table.label = Translate("0euudb");
    const auto read = ReadView(*id, view);
    // The label set above stays when the view is not available, where the track table would
    // replace it.
    if (!read) return table;
    for (const LeaderboardScore& s : read->scores) {
        if (static_cast<int>(table.rows.size()) >= count) break;
        MostJamTable::Row row{ScoreMetadata::PlainText(s.metadata), s.score};
        Log(row.name + "  " + FormatNumber(row.totalJam));
        table.rows.push_back(row);
    }
    table.currentGpgs.score = read->currentScore.score;
    table.currentGpgs.rank = read->currentScore.rank;
    return table;
}

void GameSharingService::UpdateLeaderboardByTrackGuid(const std::string& guid, bool flag, bool reload) {
    const auto id = BoardId(guid);
    if (!id) {
        Log("GameSharingService:UpdateLeaderboardByTrackGuid Failed to update leaderboard. " + guid + " " +
            Flag(flag) + " " + Flag(reload));
        return;
    }
    native_->UpdateLeaderboard(*id, flag, reload);
}

// An empty result means an unknown guid, which a caller can tell apart from false, a known board
// with no fetch running.
std::optional<bool> GameSharingService::IsLeaderboardUpdatingByTrackGuid(const std::string& guid) const {
    const auto id = BoardId(guid);
    if (!id) {
        Log("GameSharingService:IsLeaderboardUpdatingByTrackGuid Failed to get leaderboard. " + guid);
        return std::nullopt;
    }
    return native_->IsLeaderboardUpdating(*id);
}

void GameSharingService::ShowLeaderboardByTrackGuid(const std::string& guid) {
    const auto id = BoardId(guid);
    if (!id) {
        Log("GameSharingService:ShowLeaderboardByTrackGuid Failed to show leaderboard. " + guid);
        return;
    }
    native_->ShowLeaderboard(*id);
}

// Needs a known guid, a score and metadata together. True says that the score was handed over, not
// that it was stored: the native service may queue, refuse or drop it.
bool GameSharingService::SubmitScoreByTrackGuid(const std::string& guid, std::optional<double> score,
                                                std::optional<std::string> metadata) {
    const auto id = BoardId(guid);
    if (!id || !score || !metadata) {
        Log("GameSharingService:SubmitScoreByTrackGuid Failed to submit score. " + guid + " " +
            (score ? FormatNumber(*score) : "nil") + " " + metadata.value_or("nil"));
        return false;
    }
    native_->SubmitScore(*id, *score, ScoreMetadata::PlainText(*metadata));
    return true;
}

void GameSharingService::QuickGame(int maximumPlayers, double variant) {
    // Tested before anything is stored or sent, so a refused variant changes no settings and
    // starts no match.
    if (variant > 2147483647.0)
        throw Error("GameSharingService:QuickGame variant(" + FormatNumber(variant) +
                    ") is bigger than max of int(2147483647).");
    maximumPlayers_ = maximumPlayers;
    variant_ = variant;
    NativeRoomService& rooms = native_->Rooms();
    rooms.SetMinRealtimePlayers(1);
    // One less than the total, which leaves a place for the local player: 4 players give limits of
    // 1 and 3.
    rooms.SetMaxRealtimePlayers(maximumPlayers - 1);
    const TablePtr data = Data();
    rooms.SetOwnCharacter(data ? data->GetText("selectedCharacterId") : "");
    // Comes last so that the limits and the character are set when matching starts. The cast drops
    // a fraction, while variant_ keeps the number as given.
    rooms.QuickMatch(static_cast<long long>(variant));
}

void GameSharingService::UpdateInRaceData(RealTimeParticipant& participant, double x, double y, double timeMs,
                                          int animation, double animationFactor) {
    // Both coordinates are scaled by the same coefficient; time and animation values pass through
    // unchanged.
    const double a = Units::GetAspectCoefficient();
    participant.SetInRaceData(x * a, y * a, timeMs, animation, animationFactor);
    ++updates_;
}

}  // namespace Vesk
