/*
 * Binds the hub's questions to the live game objects. The functions look the globals up when they
 * are called, so a service or manager that replaces its placeholder later is picked up without
 * rebuilding the struct. While an object is absent or a placeholder, questions answer false, empty
 * or 0 and commands do nothing.
 */
#include "game/menus/hub/HubServices.h"

#include "game/Globals.h"
#include "game/online/GameSharingService.h"
#include "game/progression/AchievementManager.h"
#include "game/runs/DiskRunStore.h"
#include "game/runs/SavedRun.h"
#include "game/save/DataTable.h"
#include "platform/analytics/Analytics.h"
#include "platform/net/NtpClient.h"

namespace Vesk {

namespace {
// Gives null for a placeholder as well as for no service, so callers need a single check. The
// pointer is borrowed from the globals and must not be kept by them across calls.
GameSharingService* Service() {
    Globals& g = G();
    return g.gssServiceIsPlaceholder ? nullptr : g.gssService.get();
}
}  // namespace

HubServices HubServices::FromGlobals() {
    HubServices s;
    s.authorizing = [] {
        GameSharingService* service = Service();
        return service && service->Authorizing();
    };
    s.signedIn = [] {
        GameSharingService* service = Service();
        return service && service->SignedIn();
    };
    s.newInvitationsWaiting = [] {
        GameSharingService* service = Service();
        return service && service->NewInvitationsWating();
    };
    s.myName = [] {
        GameSharingService* service = Service();
        return service ? service->GetMyName().value_or("") : std::string();
    };
    s.updatePlayerName = [](const std::string& name) {
        if (GameSharingService* service = Service()) service->UpdatePlayerName(name);
    };
    s.initialize = [](TaskTable& tasks) {
        if (GameSharingService* service = Service()) service->Initialize(tasks);
    };
    s.setNotRace = [] {
        if (GameSharingService* service = Service()) service->SetNotRace();
    };
    // The cached time is in milliseconds. It is read only once the client has a time, so 0 stands
    // for "not known yet".
    s.networkSeconds = [] {
        const auto& ntp = G().ntpClient;
        return ntp && ntp->HasTime() ? ntp->GetCachedMs() / 1000 : 0.0;
    };
    // Unlike the functions around it, this pointer is taken once: it keeps what Service() returned
    // at the time of this call.
    s.leaderboards = Service();
    s.achievementsReady = [] { return !G().achievementManagerIsPlaceholder && G().achievements != nullptr; };
    // An unready manager, an unknown achievement and an empty reward text all give nothing, so a
    // returned reward is never empty.
    s.achievementReward = [](const std::string& name) -> std::optional<std::string> {
        if (G().achievementManagerIsPlaceholder || !G().achievements) return std::nullopt;
        TablePtr achievement = G().achievements->GetAchievement(name);
        const std::string reward = achievement ? achievement->GetText("reward") : "";
        if (reward.empty()) return std::nullopt;
        return reward;
    };
    s.testForNotUnlockedAchievements = [](TaskTable& tasks) {
        if (!G().achievementManagerIsPlaceholder && G().achievements)
            G().achievements->TestForNotUnlockedAchievements(tasks);
    };
    // Opens its own run store for each call, so no store is shared between two lookups.
    s.localRecord = [](const std::string& key) {
        DiskRunStore store;
        RecordText r = SavedRun::GetRecordBySelectedTrack(store, key);
        return std::pair<std::string, std::string>{r.time, r.score};
    };
    s.writeSaveData = [](const TablePtr& data) { return WriteSaveData(data); };
    s.analyticsEvent = [](const std::string& category, const std::string& action, const std::string& label,
                          const std::string&) { platform::GetAnalytics().Event(category, action, label); };
    return s;
}

}  // namespace Vesk
