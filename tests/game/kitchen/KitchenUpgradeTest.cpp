/*
 * Checks KitchenUpgrade, which trades held jam and emeralds for the next larger pot. Offer() reads
 * the current save data; UpdateKettle() checks the price and starts a task that counts the shown
 * amounts down, and the price is taken, the pot changed and the save written only once that is
 * over. The fixture holds the data, the task table and a recording view, and RunOut() steps the
 * task to its end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Frame.h"
#include "engine/core/TaskTable.h"
#include "game/progression/KitchenUpgrade.h"
#include "support/TestSupport.h"

namespace Vesk::testing {
namespace {

struct UpgradeView : KitchenUpgradeView {
    std::vector<std::pair<double, double>> counts;
    std::vector<std::string> sounds;
    std::string pot;
    int labelUpdates = 0, bannerHides = 0, stops = 0;
    void ShowPayCount(double jam, double emerald) override { counts.emplace_back(jam, emerald); }
    void PlaySound(const std::string& f, bool loop) override {
        sounds.push_back(f + (loop ? " looped" : ""));
    }
    void StopSounds() override { ++stops; }
    void SetCurrentPot(const std::string& p) override { pot = p; }
    void UpdateLabels() override { ++labelUpdates; }
    void HideBanner() override { ++bannerHides; }
};

class KitchenUpgradeTest : public ::testing::Test {
protected:
    KitchenUpgradeTest() {
        data_ = Table::Make();
        // Exactly the price of an upgrade, so a test that changes nothing can pay and ends at
        // zero.
        Set("small", 80, 4);
    }
    ~KitchenUpgradeTest() override { SetDelta(0); }
    void Set(const std::string& pot, double jam, double emerald) {
        auto p = data_->Ensure("player");
        p->Ensure("kitchen")->Set("currentPot", pot);
        p->Set("jam", jam);
        p->Set("emerald", emerald);
    }
    std::unique_ptr<KitchenUpgrade> Make() {
        KitchenUpgrade::Def def;
        def.data = data_;
        def.tasks = &tasks_;
        def.view = &view_;
        def.write = [this](const TablePtr& d) {
            // A deep copy, so later changes to data_ do not show in it; disk_ stays null until
            // something is written.
            disk_ = d->DeepCopy();
            return true;
        };
        return std::make_unique<KitchenUpgrade>(std::move(def));
    }
    // 130 ms does not divide the 400 ms count-down: frames end at 130, 260, 390 and 520, so the
    // last one overshoots. The limit of 200 turns stops a task that never ends, and the assertion
    // then reports it.
    void RunOut(double ms = 130) {
        SetDelta(ms);
        for (int i = 0; i < 200 && tasks_.Has(KitchenUpgrade::kTask); ++i) tasks_.ResumeAll();
        ASSERT_FALSE(tasks_.Has(KitchenUpgrade::kTask));
    }
    TablePtr Player() { return data_->GetTable("player"); }

    LogCapture log_;
    TablePtr data_, disk_;
    TaskTable tasks_;
    UpgradeView view_;
};

TEST_F(KitchenUpgradeTest, OffersForEveryPot) {
    struct Case {
        std::string pot;
        double jam, emerald;
        bool canUpgrade, jamShort, emeraldShort, canPay;
        std::string oldText, newText, oldBoiling, newBoiling;
    };
    // The price is 80 jam and 4 emeralds from either smaller pot, and holding exactly that is
    // enough. The large pot has no offer, so its shortage flags stay false. An unknown pot name is
    // treated as the small one.
    const std::vector<Case> cases = {
        {"small", 80, 4, true, false, false, true, "0/500", "0/800", "boilingSmall", "boilingMedium"},
        {"small", 79, 10, true, true, false, false, "0/500", "0/800", "boilingSmall", "boilingMedium"},
        {"small", 200, 3, true, false, true, false, "0/500", "0/800", "boilingSmall", "boilingMedium"},
        {"medium", 80, 4, true, false, false, true, "0/800", "0/1200", "boilingMedium", "boilingLarge"},
        {"large", 999, 99, false, false, false, false, "0/1200", "", "boilingLarge", ""},
        {"cauldron", 80, 4, true, false, false, true, "0/500", "0/800", "boilingSmall", "boilingMedium"},
    };
    // One object serves all cases, which works because Offer() reads the save data on each call.
    auto upgrade = Make();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pot + " " + std::to_string(c.jam));
        Set(c.pot, c.jam, c.emerald);
        const KettleOffer o = upgrade->Offer();
        EXPECT_EQ(o.canUpgrade, c.canUpgrade);
        EXPECT_EQ(o.jamShort, c.jamShort);
        EXPECT_EQ(o.emeraldShort, c.emeraldShort);
        EXPECT_EQ(o.canPay, c.canPay);
        EXPECT_EQ(o.oldText, c.oldText);
        EXPECT_EQ(o.newText, c.newText);
        EXPECT_EQ(o.oldBoiling, c.oldBoiling);
        EXPECT_EQ(o.newBoiling, c.newBoiling);
    }
}

TEST_F(KitchenUpgradeTest, SmallToMediumPaysEverything) {
    auto upgrade = Make();
    ASSERT_TRUE(upgrade->UpdateKettle());
    EXPECT_FALSE(upgrade->UpdateKettle()) << "a second start is ignored while it runs";
    RunOut();
    EXPECT_EQ(Player()->GetTable("kitchen")->GetText("currentPot"), "medium");
    EXPECT_EQ(Player()->GetNumber("jam"), 0);
    EXPECT_EQ(Player()->GetNumber("emerald"), 0);
    // Ends the test when nothing was written, as the next line dereferences the copy.
    ASSERT_TRUE(disk_);
    EXPECT_EQ(disk_->GetTable("player")->GetTable("kitchen")->GetText("currentPot"), "medium");
    EXPECT_EQ(view_.pot, "medium");
    EXPECT_EQ(view_.bannerHides, 1);
    EXPECT_EQ(view_.sounds,
              (std::vector<std::string>{"data/game/sounds/count-score-menu.mp3 looped",
                                        "data/game/sounds/jam.mp3", "data/game/sounds/scale-label.mp3"}));
    // The counters count down and never below the price, even when a frame ends past 400 ms.
    ASSERT_FALSE(view_.counts.empty());
    for (const auto& [jam, emerald] : view_.counts) {
        EXPECT_GE(jam, 0);
        EXPECT_GE(emerald, 0);
    }
    EXPECT_EQ(view_.counts.back(), std::make_pair(0.0, 0.0));
    // The first frame stands at 130 of 400 ms: 80 * 130 / 400 = 26 leaves 54 jam, and 4 * 130 /
    // 400 = 1.3 rounds down to 1 and leaves 3 emeralds.
    EXPECT_EQ(view_.counts.front(),
              std::make_pair(80 - std::floor(80 * 130 / 400.0), 4 - std::floor(4 * 130 / 400.0)));
}

TEST_F(KitchenUpgradeTest, ShortOfThePriceNothingStarts) {
    Set("small", 79, 10);
    auto upgrade = Make();
    EXPECT_FALSE(upgrade->UpdateKettle());
    EXPECT_FALSE(tasks_.Has(KitchenUpgrade::kTask));
    EXPECT_TRUE(log_.Contains("KitchenInterface: upgrade refused, the price is not held"));
    // With plenty of both held, the refusal now comes from the pot and not from the price.
    Set("large", 500, 50);
    EXPECT_FALSE(upgrade->UpdateKettle());
    EXPECT_TRUE(log_.Contains("KitchenInterface: upgrade refused, the pot is the largest"));
    EXPECT_EQ(Player()->GetNumber("jam"), 500);
}

TEST_F(KitchenUpgradeTest, ThePriceIsCheckedAgainWhenPaid) {
    auto upgrade = Make();
    ASSERT_TRUE(upgrade->UpdateKettle());
    // One frame of 100 ms leaves the count-down unfinished, so the jam drops after the first check
    // and before the payment.
    SetDelta(100);
    tasks_.ResumeAll();
    Player()->Set("jam", 30);  // spent elsewhere while the counters ran
    RunOut();
    EXPECT_EQ(Player()->GetTable("kitchen")->GetText("currentPot"), "small");
    EXPECT_EQ(Player()->GetNumber("jam"), 30);
    // The 4 emeralds would cover their part, yet they stay too: the payment is all or nothing.
    EXPECT_EQ(Player()->GetNumber("emerald"), 4);
    EXPECT_FALSE(disk_) << "nothing written";
    EXPECT_TRUE(log_.Contains("KitchenInterface: upgrade refused, the price is no longer held"));
    EXPECT_EQ(view_.pot, "");
    EXPECT_GE(view_.labelUpdates, 1) << "the counters show what is held again";
}

TEST_F(KitchenUpgradeTest, MediumToLarge) {
    Set("medium", 100, 5);
    auto upgrade = Make();
    ASSERT_TRUE(upgrade->UpdateKettle());
    RunOut();
    EXPECT_EQ(Player()->GetTable("kitchen")->GetText("currentPot"), "large");
    // The price from the medium pot is the same: 100 - 80 = 20 jam and 5 - 4 = 1 emerald are left.
    EXPECT_EQ(Player()->GetNumber("jam"), 20);
    EXPECT_EQ(Player()->GetNumber("emerald"), 1);
    EXPECT_FALSE(upgrade->Offer().canUpgrade);
}

}  // namespace
}  // namespace Vesk::testing
