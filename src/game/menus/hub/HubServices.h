#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "engine/core/TaskTable.h"
#include "engine/core/Value.h"

namespace Vesk {

class GameSharingService;

// What the menu hub asks of the services around it: the game service (sign-in, invitations,
// leaderboards), network time, the achievement manager, the player's recorded runs, the save file
// and analytics. The game wires the live objects; tests script them. An empty function is a service
// that is not there (a stand-in that cannot answer): its question reads as "no".
struct HubServices {
    std::function<bool()> authorizing;
    std::function<bool()> signedIn;
    std::function<bool()> newInvitationsWaiting;
    std::function<std::string()> myName;
    std::function<void(const std::string&)> updatePlayerName;
    std::function<void(TaskTable&)> initialize;  // the service's own set-up after a sign-in
    std::function<void()> setNotRace;
    std::function<double()> networkSeconds;  // 0 while no time is known
    GameSharingService* leaderboards = nullptr;
    // Whether the achievement manager is built (the start-up state replaces its placeholder).
    std::function<bool()> achievementsReady;
    // The reward (a character id) of the achievement with that identifier name; nothing when the
    // manager does not know it or it names no reward.
    std::function<std::optional<std::string>(const std::string&)> achievementReward;
    std::function<void(TaskTable&)> testForNotUnlockedAchievements;
    // The local record of a track key "<area>_<track>": its time text and score ("" and "": none).
    std::function<std::pair<std::string, std::string>(const std::string&)> localRecord;
    std::function<bool(const TablePtr&)> writeSaveData;
    std::function<void(const std::string&, const std::string&, const std::string&, const std::string&)>
        analyticsEvent;  // category, action, label, custom dimension 2

    // The game's own services, from its globals.
    static HubServices FromGlobals();
};

}  // namespace Vesk
