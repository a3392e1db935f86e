/*
 * Gives the achievement tests a service they can steer and a manager with a save folder of its
 * own. The manager reaches the service, the save data and the in-place switch through callbacks
 * that read the fixture's fields when called, so a test can change them after Make. The sync does
 * not run by itself: it moves only when tasks is resumed.
 */
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/TaskTable.h"
#include "engine/core/Value.h"
#include "game/progression/AchievementManager.h"
#include "game/progression/AchievementService.h"
#include "platform/files/FileUtils.h"
#include "support/TestSupport.h"

namespace Vesk::testing {

// A game service whose answers the test sets and whose calls it reads back.
class FakeAchievementService : public AchievementService {
public:
    bool signedIn = false;
    // At -1 a signed-in sync waits; 0, 1 and 2 let it go on. The tests pair 1 with a list to
    // compare.
    int fetchState = 0;
    TablePtr list;
    std::map<std::string, std::string> ids;  // guid to service id
    int fetches = 0;
    std::vector<std::string> unlocks;  // guids, in order
    int shown = 0;

    bool SignedIn() const override { return signedIn; }
    // Only counts the call; fetchState stays as the test set it.
    void FetchAchievements() override { ++fetches; }
    int FetchingAchievements() const override { return fetchState; }
    TablePtr GetAchievements() const override { return list; }
    std::optional<std::string> GetAchievementId(const std::string& guid) const override {
        auto it = ids.find(guid);
        if (it == ids.end()) return std::nullopt;
        return it->second;
    }
    // Notes the guid before answering, so a refused unlock is listed too. It is refused when ids
    // has no entry for the guid.
    bool UnlockAchievementByGuid(const std::string& guid) override {
        unlocks.push_back(guid);
        return ids.count(guid) != 0;
    }
    void ShowAchievements() override { ++shown; }
};

// The identifier table of the fixture definitions.
inline TablePtr FixtureGuids() {
    auto g = Table::Make();
    auto put = [&](const char* name, const char* guid) { g->Set(name, Table::Make({{"guid", guid}})); };
    put("achievement_win", "aWin");
    put("achievement_track", "aTrack");
    put("achievement_also_win", "aAlsoWin");
    put("achievement_first_jar_of_jam", "aJar1");
    put("achievement_100_jars_of_jam", "aJar100");
    put("achievement_beach_ball_1x", "aBall1");
    put("achievement_beach_ball_5x", "aBall5");
    put("achievement_collect_tent", "aTent");
    put("achievement_no_count", "aNoCount");
    put("achievement_undefined", "aUndefined");
    // For i = 2 this adds mBall2 and mWin2, so ball counts have win medals on the same tracks to
    // leave out.
    for (int i = 1; i <= 6; ++i) {
        const std::string n = std::to_string(i);
        g->Set("medal_Beach_Track" + n + "_ball", Table::Make({{"guid", "mBall" + n}}));
        g->Set("medal_Beach_Track" + n + "_win", Table::Make({{"guid", "mWin" + n}}));
    }
    g->Set("achievement_guidless", Table::Make());
    return g;
}

// A save folder of its own and a manager over the fixture definitions.
class AchievementFixture {
public:
    AchievementFixture() {
        platform::SetWritablePath(dir_.Path().string());
        data = Table::Make(
            {{"player", Table::Make({{"totalJam", 0}, {"boughtJam", 0}})}, {"guids", Table::Make()}});
    }
    ~AchievementFixture() {
        // An unfinished sync still works on the manager, so the tasks go first.
        tasks.Clear();
        manager.reset();
        platform::SetWritablePath("");
    }

    // The old manager is gone before the new one reads the progress file, and references to the
    // old one are no longer valid.
    AchievementManager& Make() {
        tasks.Clear();
        manager.reset();
        AchievementManagerDef def;
        def.achievementsFile = SourcePath("tests/game/progression/fixtures/achievements.xml");
        def.guids = FixtureGuids();
        def.service = [this]() -> AchievementService* { return withService ? &service : nullptr; };
        def.saveData = [this] { return data; };
        def.inPlace = [this] { return inPlace; };
        manager = std::make_unique<AchievementManager>(std::move(def));
        return *manager;
    }

    // Starts the sync and runs frames until it ends; answers the frames it took.
    int RunSync(int limit = 1000) {
        manager->TestForNotUnlockedAchievements(tasks);
        int frames = 0;
        // The limit stops a sync that would wait for a fetch without end; the answer is then the
        // limit itself and the task is still in the table.
        while (tasks.Has(kAchievementSyncTask) && frames < limit) {
            tasks.ResumeAll();
            ++frames;
        }
        return frames;
    }

    std::filesystem::path File(const std::string& name = "achievements.xml") const {
        return dir_.Path() / name;
    }
    std::string Read(const std::string& name = "achievements.xml") const {
        std::string bytes;
        platform::ReadFile(File(name).string(), bytes);
        return bytes;
    }
    // The -1 tells a missing record from a count of 0.
    double Taken(const std::string& guid) const {
        TablePtr r = manager->GetProgressRecord(guid);
        return r ? r->GetNumber("takenSteps", -1) : -1;
    }
    // False also when there is no record, so a false answer alone does not show that one exists.
    bool Flag(const std::string& guid, const char* flag) const {
        TablePtr r = manager->GetProgressRecord(guid);
        return r && r->GetBool(flag);
    }

    TempDir dir_;
    FakeAchievementService service;
    bool withService = true;
    bool inPlace = true;
    TablePtr data;
    std::unique_ptr<AchievementManager> manager;
    TaskTable tasks;
};

}  // namespace Vesk::testing
