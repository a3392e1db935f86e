#pragma once

#include <functional>

#include "game/progression/AchievementService.h"

namespace Vesk {

class GameServiceStandIn;

// The achievement side of today's game-service object. That service signs nobody in, so there is
// never a list, no achievement has a service id and every unlock is answered false; the sync keeps
// the unlocks on the device and sends them once a real service answers.
class GameServiceAchievements : public AchievementService {
public:
    // `service` gives the game-service object, or null while it is not in place.
    explicit GameServiceAchievements(std::function<GameServiceStandIn*()> service);

    bool SignedIn() const override;
    void FetchAchievements() override {}
    int FetchingAchievements() const override { return 0; }
    TablePtr GetAchievements() const override { return nullptr; }
    std::optional<std::string> GetAchievementId(const std::string&) const override { return std::nullopt; }
    bool UnlockAchievementByGuid(const std::string& guid) override;
    void ShowAchievements() override;

private:
    std::function<GameServiceStandIn*()> service_;
};

}  // namespace Vesk
