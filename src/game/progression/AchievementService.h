#pragma once

#include <optional>
#include <string>

#include "engine/core/Value.h"

namespace Vesk {

// What the achievements need of the phone's game service. The game-service layer implements it;
// tests hand in a scripted one.
class AchievementService {
public:
    virtual ~AchievementService() = default;

    // Whether the player is signed in; asked afresh at every use.
    virtual bool SignedIn() const = 0;
    // Starts a fetch of the signed-in player's achievements.
    virtual void FetchAchievements() = 0;
    // The fetch state: -1 while busy, 1 when a list is available; anything else means no list.
    virtual int FetchingAchievements() const = 0;
    // The fetched list: service achievement id to a table with a boolean `unlocked` (null: none).
    virtual TablePtr GetAchievements() const = 0;
    // The service's id of an achievement guid; nothing when the service has none for it.
    virtual std::optional<std::string> GetAchievementId(const std::string& guid) const = 0;
    // Sends one unlock; true when the service has an id for the guid.
    virtual bool UnlockAchievementByGuid(const std::string& guid) = 0;
    // Opens the service's own achievements screen.
    virtual void ShowAchievements() = 0;
};

}  // namespace Vesk
