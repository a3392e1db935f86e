/*
 * Answers the achievement questions by passing them to the online sharing service, which each
 * method looks up again through Service() and tests for null. The service may therefore appear or
 * go away between calls. While it is absent the player counts as signed out, there is no list and
 * no id, and requests do nothing.
 */
#include "game/progression/GameServiceAchievements.h"

#include "game/online/GameSharingService.h"
#include "platform/Log.h"

namespace Vesk {

GameServiceAchievements::GameServiceAchievements(std::function<GameSharingService*()> service)
    : service_(std::move(service)) {}

bool GameServiceAchievements::SignedIn() const {
    GameSharingService* s = Service();
    return s && s->SignedIn();
}

void GameServiceAchievements::FetchAchievements() {
    if (GameSharingService* s = Service()) s->FetchAchievements();
}

int GameServiceAchievements::FetchingAchievements() const {
    GameSharingService* s = Service();
    // 0 is neither busy nor ready, so a caller waiting for the fetch doesn't wait for a service
    // that isn't there.
    return s ? s->FetchingAchievements() : 0;
}

TablePtr GameServiceAchievements::GetAchievements() const {
    GameSharingService* s = Service();
    // Null means no service; a service without achievements gives an empty table instead.
    if (!s) return nullptr;
    TablePtr list = Table::Make();
    // Each state is reduced to its `unlocked` flag in a newly made table, so changes to the result
    // don't reach the service.
    for (const auto& [id, state] : s->GetAchievements()) list->Set(id, Table::Make({{"unlocked", state.unlocked}}));
    return list;
}

std::optional<std::string> GameServiceAchievements::GetAchievementId(const std::string& guid) const {
    GameSharingService* s = Service();
    return s ? s->GetAchievementId(guid) : std::nullopt;
}

bool GameServiceAchievements::UnlockAchievementByGuid(const std::string& guid) {
    GameSharingService* s = Service();
    if (!s) {
        Log("GameSharingService: not in place, no unlock sent for " + guid);
        return false;
    }
    return s->UnlockAchievementByGuid(guid);
}

void GameServiceAchievements::ShowAchievements() {
    if (GameSharingService* s = Service()) s->ShowAchievements();
}

}  // namespace Vesk
