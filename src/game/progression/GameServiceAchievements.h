#pragma once

#include <functional>

#include "game/progression/AchievementService.h"

namespace Vesk {

class GameSharingService;

// The achievement side of the game-service layer, as the achievement sync asks for it.
class GameServiceAchievements : public AchievementService {
public:
    // `service` gives the game-service layer, or null while it is not in place.
    explicit GameServiceAchievements(std::function<GameSharingService*()> service);

    bool SignedIn() const override;
    void FetchAchievements() override;
    int FetchingAchievements() const override;
    TablePtr GetAchievements() const override;
    std::optional<std::string> GetAchievementId(const std::string& guid) const override;
    bool UnlockAchievementByGuid(const std::string& guid) override;
    void ShowAchievements() override;

private:
    std::function<GameSharingService*()> service_;
    GameSharingService* Service() const { return service_ ? service_() : nullptr; }
};

}  // namespace Vesk
