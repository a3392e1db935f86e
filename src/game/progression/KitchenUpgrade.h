#pragma once

#include <functional>
#include <string>

#include "engine/core/Task.h"
#include "engine/core/TaskTable.h"
#include "engine/core/Value.h"
#include "game/progression/KitchenPot.h"

namespace Vesk {

// What the upgrade shows on the kitchen screen and its foreground; empty defaults.
class KitchenUpgradeView {
public:
    virtual ~KitchenUpgradeView() = default;
    // The foreground's "jam" and "eme" counters during the pay count-down.
    virtual void ShowPayCount(double /*jam*/, double /*emerald*/) {}
    virtual void PlaySound(const std::string& /*file*/, bool /*loop*/) {}
    virtual void StopSounds() {}
    // The new pot is in place: the pot's look and label (the screen's SetCurrentPot).
    virtual void SetCurrentPot(const std::string& /*pot*/) {}
    virtual void UpdateLabels() {}
    // The banner slides out; true once it is away.
    virtual void HideBanner() {}
};

// The banner's texts and the state of its buttons.
struct KettleOffer {
    bool canUpgrade = false;  // not the large pot
    bool jamShort = false;
    bool emeraldShort = false;
    bool canPay = false;                 // "yes" shows
    std::string oldText, newText;        // "0/500", "0/800"
    std::string oldBoiling, newBoiling;  // the banner's two pots
    double jamPrice = 0, emeraldPrice = 0;
};

// The upgrade of the pot to the next size for jam and emeralds.
class KitchenUpgrade {
public:
    struct Def {
        TablePtr data;               // the save data (required)
        TaskTable* tasks = nullptr;  // the hub's task table (required)
        KitchenUpgradeView* view = nullptr;
        std::function<bool(const TablePtr&)> write;  // empty: WriteSaveData
    };
    static constexpr const char* kTask = "UpdateKettle";
    static constexpr double kPayMs = 400;

    explicit KitchenUpgrade(Def def);
    ~KitchenUpgrade();
    KitchenUpgrade(const KitchenUpgrade&) = delete;
    KitchenUpgrade& operator=(const KitchenUpgrade&) = delete;

    // The current pot as saved ("small" when absent or unknown).
    std::string CurrentPotName() const;
    // The offer for the current pot and what is held now (OpenKettleInterface, UpdateLabels).
    KettleOffer Offer() const;
    // The button "yes": starts the upgrade; false when it is refused (running already, the large
    // pot, or the price not held).
    bool UpdateKettle();

private:
    Task UpgradeTask();
    TablePtr Player() const;
    bool Write();

    Def def_;
};

}  // namespace Vesk
