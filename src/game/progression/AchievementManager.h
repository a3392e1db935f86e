#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Task.h"
#include "engine/core/TaskTable.h"
#include "engine/core/Value.h"

namespace Vesk {

class AchievementService;

// Where the achievement progress lives; the previous file is kept as ".bak".
inline constexpr const char* kAchievementProgressFile = ":achievements.xml";
// The name of the sync's task in the task table it is started in.
inline constexpr const char* kAchievementSyncTask = "TestForNotUnlockedAchievements";

struct AchievementManagerDef {
    // The definitions file (XML table format); empty: no definitions, every step is ignored.
    std::string achievementsFile;
    // The identifier table (name to {guid}).
    TablePtr guids;
    // The game service, or null while there is none (the start-up placeholder, a headless run).
    std::function<AchievementService*()> service;
    // The save data that the sync reads its totals from; null: no totals.
    std::function<TablePtr()> saveData;
    std::string progressFile = kAchievementProgressFile;
    // Whether the manager is in place for the game (the start-up state puts it there); while this
    // answers false, steps, totals and unlocks are not counted. Null: always in place.
    std::function<bool()> inPlace;
};

// Counts the player's progress towards the achievements: the definitions are read once, the
// progress is kept in its own file, steps reported by the race and the menus are counted and an
// achievement whose count is reached is unlocked, on the game service too when signed in.
class AchievementManager {
public:
    explicit AchievementManager(AchievementManagerDef def = {});
    virtual ~AchievementManager();
    AchievementManager(const AchievementManager&) = delete;
    AchievementManager& operator=(const AchievementManager&) = delete;

    // The definition of the achievement with that identifier name; null when there is none.
    TablePtr GetAchievement(const std::string& name) const;
    // Every definition by guid.
    const std::map<std::string, TablePtr>& GetAchievements() const { return achievements_; }

    // One step on one achievement (with a sub-key: on that sub-key's own count). True when its
    // count is reached, false when not, nothing when the step was not counted.
    std::optional<bool> IncrementAchievementByGuid(const std::string& guid,
                                                   const std::optional<std::string>& subKey = {});
    // One step, without sub-key, on the achievement of that identifier name.
    virtual std::optional<bool> IncrementAchievementByName(const std::string& name);
    // One step on every achievement that carries the step key "<first>_<second>"; answers those
    // whose count is now reached (completed before included), by guid.
    virtual std::map<std::string, TablePtr> IncrementAchievementByStep(
        const std::string& first, const std::string& second, std::optional<std::string> subKey = {});
    // Overwrites the count of an achievement counted as one number; as the step's answer.
    std::optional<bool> SetTotalStepsTakenByGuid(const std::string& guid, std::optional<double> total);
    void SetTotalStepsTakenByName(const std::string& name, std::optional<double> total);

    // Fetches the service's list when signed in and starts the sync in `tasks` unless it runs.
    void TestForNotUnlockedAchievements(TaskTable& tasks);

    // Unlocks one achievement; true only when the game service took the unlock.
    bool UnlockAchievementByGuid(const std::string& guid);
    void UnlockAchievementByName(const std::string& name);

    // The progress records by guid key "guid_<guid>".
    const TablePtr& GetProgress() const { return achievementProgress_; }
    // The record of one guid, or null.
    TablePtr GetProgressRecord(const std::string& guid) const;
    // Whether this run has compared the service's list already.
    bool TestedFromGooglePlay() const { return testedFromGooglePlay_; }

    // The identifier names whose totals the sync sets.
    static const std::vector<std::string>& BallTotalNames();
    static const std::vector<std::string>& JarTotalNames();

private:
    void ReadDefinitions(const std::string& file);
    void ReadProgress();
    bool WriteProgress();
    std::optional<std::string> GuidOf(const std::string& name) const;
    std::string NameOf(const std::string& guid) const;
    static std::optional<double> CountOf(const TablePtr& definition);
    // Marks the record unlocked and sends it; writes only when asked (callers that write anyway).
    bool Unlock(const std::string& guid, bool write);
    AchievementService* Service() const;
    bool InPlace() const { return !def_.inPlace || def_.inPlace(); }
    // How many ball-mode tracks hold a ball medal.
    int BallMedalCount(const TablePtr& medals) const;
    Task Sync(TaskTable* tasks);

    AchievementManagerDef def_;
    std::map<std::string, TablePtr> achievements_;
    std::map<std::string, std::set<std::string>> guidsBySteps_;
    TablePtr achievementProgress_;
    bool testedFromGooglePlay_ = false;
};

}  // namespace Vesk
