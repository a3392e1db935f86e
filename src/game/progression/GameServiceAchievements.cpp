#include "game/progression/GameServiceAchievements.h"

#include "game/online/GameServiceStandIn.h"
#include "platform/Log.h"

namespace Vesk {

GameServiceAchievements::GameServiceAchievements(std::function<GameServiceStandIn*()> service)
    : service_(std::move(service)) {}

bool GameServiceAchievements::SignedIn() const {
    GameServiceStandIn* s = service_ ? service_() : nullptr;
    return s && s->SignedIn();
}

bool GameServiceAchievements::UnlockAchievementByGuid(const std::string& guid) {
    Log("GameSharingService: no achievement id for " + guid);
    return false;
}

void GameServiceAchievements::ShowAchievements() {
    Log("GameSharingService: achievements cannot be shown while signed out");
}

}  // namespace Vesk
