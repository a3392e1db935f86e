#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Task.h"
#include "engine/core/TaskTable.h"
#include "engine/core/Value.h"
#include "engine/system/Util.h"
#include "game/online/NativeGameService.h"
#include "game/online/RecordsTable.h"
#include "game/online/rooms/RaceDataService.h"

namespace Vesk {

class Node;

struct GameSharingServiceDef {
    // The identifier files: which service id stands for which achievement and board guid.
    std::string achievementsXml;
    std::string leaderboardsXml;
    // The service underneath; none: the desktop service with this process's environment.
    std::shared_ptr<NativeGameService> native;
    // The following default to the run's own: network time cache, the store's version, the
    // localizer, the save data and its writer.
    std::function<double()> networkTimeMs;
    Util::StoreVersionSource storeVersion;
    std::function<std::string(const std::string&)> translate;
    TablePtr data;
    TablePtr guids;
    std::function<bool(const TablePtr&)> writeSaveData;
    // When the store's version cannot be fetched a screen's sign-in still signs in: a desktop
    // build has no store to ask, and no answer is no reason to keep the player signed out.
    bool signInWithoutStoreVersion = true;
};

// The one layer between the game and the game service: it turns the game's guids into the
// service's ids, signs the player in and out, keeps the player's name in step with the service,
// unlocks achievements, and registers, refreshes, reads, submits to and shows the boards. The
// service's own operations stay reachable through it.
class GameSharingService : public std::enable_shared_from_this<GameSharingService>, public RaceDataService {
public:
    static constexpr const char* kInitializeTask = "CreateGpgsLeaderboardsUpdateCoroutine";
    static constexpr const char* kMostJam = "most_jam";
    static constexpr std::size_t kMaxNameBytes = 15;

    explicit GameSharingService(GameSharingServiceDef def = {});
    virtual ~GameSharingService();
    GameSharingService(const GameSharingService&) = delete;
    GameSharingService& operator=(const GameSharingService&) = delete;

    // Once per frame: the service moves on (sign-in, fetches, rooms).
    virtual void Update();

    // Sign-in as the service reports it.
    virtual bool Authorizing() const { return native_->Authorizing(); }
    virtual bool SignedIn() const { return native_->SignedIn(); }
    bool NewInvitationsWating() const { return native_->Rooms().NewInvitationsWating(); }
    void GpgSignIn(bool silent) { native_->GpgSignIn(silent); }
    void GpgSignOut() { native_->GpgSignOut(); }
    std::optional<std::string> GetMyName() const { return native_->GetMyName(); }

    // Signs in; with a dialog and a task table, only when the store has no newer version (else
    // the dialog slides in instead).
    virtual void SignIn(std::shared_ptr<Node> updateDialog = nullptr, TaskTable* tasks = nullptr);
    virtual void SignOut();
    // Adds to `tasks` the task that waits for the sign-in to end (and then, with `updateName`,
    // takes the player's name from the service); answers its name. `reserved` is not used.
    std::string Initialize(TaskTable& tasks, bool reserved = false, bool updateName = false);
    // Takes the player's name from the service (or `name`): its first word, cut to 15 bytes at a
    // character's start, becomes the saved `player.name`; an empty result changes nothing.
    void UpdatePlayerName(std::optional<std::string> name = std::nullopt);

    // Achievements.
    bool UnlockAchievementByGuid(const std::string& guid);
    std::optional<std::string> GetAchievementId(const std::string& guid) const;
    void UnlockAchievement(const std::string& id) { native_->UnlockAchievement(id); }
    void FetchAchievements() { native_->FetchAchievements(); }
    int FetchingAchievements() const { return native_->FetchingAchievements(); }
    std::map<std::string, AchievementState> GetAchievements() const { return native_->GetAchievements(); }
    void ShowAchievements() { native_->ShowAchievements(); }

    // Boards.
    virtual RecordsTable GetLeaderboardByTrackGuid(const std::string& guid = "", int count = 5,
                                                   const std::string& view = "social") const;
    virtual MostJamTable GetLeaderboardForMostJam(int count = 10, const std::string& view = "social") const;
    virtual void UpdateLeaderboardByTrackGuid(const std::string& guid, bool flag = false,
                                              bool reload = false);
    // Nothing for a board that is not listed (readers take it as not updating).
    virtual std::optional<bool> IsLeaderboardUpdatingByTrackGuid(const std::string& guid) const;
    virtual void ShowLeaderboardByTrackGuid(const std::string& guid);
    void ShowLeaderboards() { native_->ShowLeaderboards(); }
    // False when the board is not listed or the score or metadata is missing.
    virtual bool SubmitScoreByTrackGuid(const std::string& guid, std::optional<double> score,
                                        std::optional<std::string> metadata);

    // The network time in ms of the last pre-race send of the player's data.
    double GetSetDataTimer() const override { return setDataTimer_; }
    void SetSetDataTimer(double ms) override { setDataTimer_ = ms; }
    double GetTimeNowCacheMilliseconds() const override { return networkTimeMs_ ? networkTimeMs_() : 0; }

    // Room state flags: reading asks whether the real-time race is in that state; writing true
    // enters it, false does nothing.
    bool NotRace() const { return GetRoomState() == RoomState::NotRace; }
    bool CreatingRace() const { return GetRoomState() == RoomState::CreatingRace; }
    bool FailedCreatingRace() const { return GetRoomState() == RoomState::FailedCreatingRace; }
    bool PreRace() const { return GetRoomState() == RoomState::PreRace; }
    bool InRace() const { return GetRoomState() == RoomState::InRace; }
    bool PostRace() const { return GetRoomState() == RoomState::PostRace; }
    bool LeavingRace() const { return GetRoomState() == RoomState::LeavingRace; }
    RoomState GetRoomState() const { return native_->Rooms().GetRoomState(); }
    void SetRoomState(RoomState state, bool value = true) {
        if (value) native_->Rooms().SetRoomState(state);
    }
    void SetNotRace() { SetRoomState(RoomState::NotRace); }
    // "unknown", "host_disconnected" or "not_enough_players".
    std::string LastError() const { return native_->Rooms().LastError(); }

    // Automatic matching for up to `maximumPlayers` players; a variant above 2147483647 raises
    // "GameSharingService:QuickGame variant(<variant>) is bigger than max of int(2147483647).".
    virtual void QuickGame(int maximumPlayers = 2, double variant = 1);
    void LeaveRoom() { native_->Rooms().LeaveRoom(); }
    bool IsConnectedSetReady() const { return native_->Rooms().IsConnectedSetReady(); }
    std::shared_ptr<RealTimeParticipant> OwnRealTimeParticipant() const {
        return native_->Rooms().OwnRealTimeParticipant();
    }
    std::map<std::string, std::shared_ptr<RealTimeParticipant>> RealTimeParticipants() const {
        return native_->Rooms().RealTimeParticipants();
    }
    // Hands the player's frame to its participant record, positions multiplied by the aspect
    // coefficient as every peer expects them.
    void UpdateInRaceData(RealTimeParticipant& participant, double x, double y, double timeMs, int animation,
                          double animationFactor) override;
    // How many frames UpdateInRaceData has handed over.
    int GetUpdateCount() const { return updates_; }
    // What the last quick game asked for.
    int MaximumPlayers() const { return maximumPlayers_; }
    double Variant() const { return variant_; }

    // The room handshake's own fields.
    bool allFullyConnected_ = false;
    bool roomReady_ = false;
    std::string roomErrorType_ = "unknown";

    NativeGameService& Native() { return *native_; }
    const NativeGameService& Native() const { return *native_; }
    // guid -> service id, as read from the identifier files.
    const std::map<std::string, std::string>& Achievements() const { return achievements_; }
    const std::map<std::string, std::string>& Leaderboards() const { return leaderboards_; }

private:
    static Task InitializeTask(std::weak_ptr<GameSharingService> self, TaskTable* tasks, bool updateName);
    void ReadIdentifiers(const std::string& path, const char* word, std::map<std::string, std::string>& out,
                         bool registerBoards);
    std::optional<std::string> BoardId(const std::string& guid) const;
    std::string Translate(const std::string& key) const;
    TablePtr Data() const;
    std::optional<LeaderboardView> ReadView(const std::string& id, const std::string& view) const;

    GameSharingServiceDef def_;
    std::shared_ptr<NativeGameService> native_;
    std::map<std::string, std::string> achievements_;
    std::map<std::string, std::string> leaderboards_;
    std::function<double()> networkTimeMs_;
    double setDataTimer_ = 0;
    int updates_ = 0;
    int maximumPlayers_ = 0;
    double variant_ = 0;
};

}  // namespace Vesk
