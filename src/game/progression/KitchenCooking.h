#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/core/Task.h"
#include "engine/core/TaskTable.h"
#include "engine/core/Value.h"
#include "game/progression/KitchenPot.h"
#include "game/progression/KitchenView.h"

namespace Vesk {

class AchievementManager;
class GameSharingService;

// The kitchen's cooking: ingredients go into the pot, every 100 make a jar, and the jars come out
// one by one over a count-down. The batch's start and end are saved in network time, so cooking
// goes on while the game is closed; while it runs, the count-down is stepped by the monotonic
// clock. A screen drives it through the operations below and shows it through KitchenView.
class KitchenCooking {
public:
    struct Def {
        TablePtr data;                               // the save data (required)
        TablePtr guids;                              // GUIDS (for the most-jam board)
        TaskTable* tasks = nullptr;                  // the hub's task table (required)
        KitchenView* view = nullptr;                 // null: nothing shown
        GameSharingService* leaderboards = nullptr;  // null: no scores sent
        AchievementManager* achievements = nullptr;  // null: not built yet, no jar steps
        // Asked at every jar when `achievements` is null: the hub's screens are built before the
        // achievement manager, so a pointer taken then would stay null for the whole run.
        std::function<AchievementManager*()> findAchievements;
        std::function<double()> networkTime;                       // seconds; 0: not known (required)
        std::function<double()> monotonicMs;                       // empty: the platform's monotonic clock
        std::function<std::string(const std::string&)> translate;  // empty: keys themselves
        std::function<bool(const TablePtr&)> write;                // empty: WriteSaveData
    };

    static constexpr int kJamConversionRatio = 100;
    static constexpr double kFillMs = 2000;
    static constexpr const char* kCookingTask = "cooking";
    static constexpr const char* kWaitTask = "waitingForTheInternet";
    static constexpr const char* kCountSound = "data/game/sounds/count-score-menu.mp3";

    explicit KitchenCooking(Def def);
    ~KitchenCooking();
    KitchenCooking(const KitchenCooking&) = delete;
    KitchenCooking& operator=(const KitchenCooking&) = delete;

    // The restart point of the kitchen clock: the hub's Start, Resume and return to the foreground.
    void SetCurrentTime();
    // The cook button follows the ingredients held.
    void SetIngredients();
    // A touch ended on the cook button.
    void PressCook();
    // Starts a new batch or resumes the saved one.
    void Cook(bool fromButton = false);

    // Network time in whole seconds, or nothing while it is not known.
    std::optional<double> GetServerTime();
    // The monotonic clock in whole seconds.
    double GetMonotonicTime() const;
    void NoInternet(bool noRetry);
    void SetTimers(double amount, double startTime);
    void ResetTimers();
    // The remaining part (0 to 1) of the batch for `remainingSeconds`; sets the loading bar.
    double AnimateLoading(double remainingSeconds);

    // The ingredients a new batch takes from what is held.
    static int Amount(double ingredients, const KitchenPot& pot);

    const KitchenPot& CurrentPot() const;
    // After an upgrade: the pot texts use the new size from then on.
    void SetCurrentPot(const std::string& name);
    // A batch is saved (its start is neither 0 nor absent).
    bool HasBatch() const;

    // Loading bar texture rect.
    static constexpr double kBarX = 0.02197265625, kBarY = 0.88504464285, kBarHeight = 0.08705357142,
                            kBarFullWidth = 0.20556640625;

private:
    Task CookTask(bool fromButton);
    Task WaitForTheInternet();
    void DeliverJar();
    void EndCooking();
    void SubmitScore();
    AchievementManager* Achievements() const;
    bool DropDamagedBatch();
    void ShowIdle();
    std::string PotText(double ingredients) const;
    std::string TimeText(double seconds) const;
    std::string Text(const std::string& key) const;
    TablePtr Player() const;
    TablePtr Kitchen() const;
    double Held() const;
    bool Write();

    Def def_;
    std::string potName_ = "small";
    std::string cookingText_, doneText_, nSlashAText_;
};

}  // namespace Vesk
