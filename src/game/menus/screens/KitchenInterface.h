#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/core/Task.h"
#include "engine/core/TaskTable.h"
#include "game/menus/screens/MenuScreen.h"
#include "game/ui/Rect.h"

namespace Vesk {

class KitchenCooking;
class KitchenUpgrade;
class SkeletonAnimation;
class GameSharingService;
struct KettleOffer;

// The kitchen: ingredients go into the pot and come out as jam over a count-down in network time,
// the pot can be upgraded for jam and emeralds, and the most-jam book shows the board of cooked
// jam. Closed at y = top; the foreground slides it open. Cooking and the upgrade live in
// KitchenCooking and KitchenUpgrade; this screen shows them.
class KitchenInterface : public MenuScreen {
public:
    static constexpr const char* kDescription = "data/game/res/menuItems/kitchen-interface.xml";
    static constexpr const char* kPotSkeleton = "data/game/res/menuItems/kitchen/pot.json";
    static constexpr const char* kAtlas = "kitchen-animations.atlas";
    static constexpr const char* kRecordsTask = "KitchenInterface:SetTotalJamRecords";
    static constexpr const char* kJamLabelTask = "Animate-jam-label";
    static constexpr const char* kLoadingPulseTask = "Animate-loading";
    static constexpr const char* kOpenWatchTask = "kitchen-open-watch";
    static constexpr double kPotIngredients = 100;
    static constexpr double kBookOpenX = 0.01, kBookClosedX = 0.9, kBookCountsClosedX = 0.8;
    static constexpr platform::Color kOwnColor{129, 174, 205, 255};
    static constexpr platform::Color kShortColor{209, 57, 55, 255};

    KitchenInterface();
    ~KitchenInterface() override;
    static std::shared_ptr<KitchenInterface> Create(const MenuScreenParams& params);

    // The upgrade's "yes", the cook button and the cost display follow what is held; with
    // `sendAnalytics` (the panel opening) the screen name goes out too.
    void UpdateLabels(bool sendAnalytics = false);
    // The restart point of the kitchen clock (the hub's start, resume and return to the foreground).
    void SetCurrentTime();
    // "cook" is active exactly when the ingredients fill a jar.
    void SetIngredients();
    // The upgrade's "yes".
    void UpdateKettle();

    // The table of the screen's tasks (cooking, the upgrade, the book, the tweens).
    TaskTable& GetTasks() { return tasks_; }
    KitchenCooking& GetCooking() { return *cooking_; }
    KitchenUpgrade& GetUpgrade() { return *upgrade_; }
    const std::shared_ptr<SkeletonAnimation>& GetPot() const { return pot_; }
    bool IsBookOpen() const;

private:
    class CookingView;
    class UpgradeView;

    void Construct(const MenuScreenParams& params);
    void OpenKettleInterface();
    void SetCurrentPot();
    void SetTotalJamRecords(std::optional<std::string> type = std::nullopt);
    void SetMammaLabel();
    void AnimateJamLabel();
    void ShowOffer(const KettleOffer& offer);
    void SetImagesForButton(const std::shared_ptr<Node>& target, bool jamShort, bool emeraldShort,
                            double jamPrice, double emeraldPrice);
    void PressToggle();
    void PressScore();
    void PressToggleType(bool toggled);
    void PressNo();
    std::shared_ptr<Label> ForegroundLabel(const std::string& id) const;
    std::shared_ptr<Button> ForegroundButton(const std::string& id) const;
    GameSharingService* Service() const;
    std::string MostJamGuid() const;
    static Task RecordsTask(std::weak_ptr<KitchenInterface> self, std::string type);
    static Task JamLabelTask(std::weak_ptr<KitchenInterface> self, bool kitchenButton, double kitchenScale);
    static Task OpenWatch(std::weak_ptr<KitchenInterface> self);
    static Task PulseLoading(std::weak_ptr<KitchenInterface> self);

    static constexpr const char* kDriverTask = "KitchenInterface:tasks";

    // Before the models: they remove their tasks from it when they go.
    TaskTable tasks_;
    std::shared_ptr<SkeletonAnimation> pot_, oldPot_, updatePot_;
    std::unique_ptr<CookingView> cookingView_;
    std::unique_ptr<UpgradeView> upgradeView_;
    std::unique_ptr<KitchenCooking> cooking_;
    std::unique_ptr<KitchenUpgrade> upgrade_;
    std::shared_ptr<Node> priceTag_;  // the cost display alone, in the place of "yes"
    std::string yourBestText_, toSeeTopText_, notTopScoreText_, mammaUnlocked_;
    bool wasOpen_ = false;
};

}  // namespace Vesk
