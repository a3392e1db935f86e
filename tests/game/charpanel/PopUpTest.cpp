// The unlock pop-up: opening, the buy buttons, the jam and ingredient purchases with their count
// sounds and their one write, a balance spent meanwhile, the ruby, and the lock's way out.
#include "CharPanelSupport.h"
#include "game/menus/screens/HatInterface.h"
#include "game/ui/Sprite.h"

namespace Vesk::testing {
namespace {

using PopUpTest = CharPanelTest;

constexpr const char* kCount = "data/game/sounds/count-score-menu.mp3";

std::string ForegroundJam(states::MenuState& hub) {
    return hub.GetForeground()->GetLabelByName("jam")->GetString();
}

TEST_F(PopUpTest, OpensWithTheCharactersImageNameAndPrices) {
    Player()->Set("jam", 2);
    Player()->Set("ingredients", 1500);
    OpenPanel();
    ASSERT_TRUE(Tap(*Panel().GetHoverButton("pirra")));
    EXPECT_TRUE(PopUp().IsVisible());
    EXPECT_EQ(Panel().GetCurrentBuyCharacter(), "pirra");
    EXPECT_EQ(PopUp().GetLabelByName("unlock")->GetString(), "Pirra");
    EXPECT_EQ(PopUp().GetLabelByName("jam")->GetString(), "3");
    EXPECT_EQ(PopUp().GetLabelByName("ingredients")->GetString(), "1500");
    EXPECT_TRUE(PopUp().GetButtonByName("jam")->IsVisible());
    EXPECT_TRUE(PopUp().GetButtonByName("ingredients")->IsVisible());
    EXPECT_FALSE(PopUp().GetSpriteByName("banner")->IsVisible());
    // Only what the player can pay with is active.
    EXPECT_FALSE(PopUp().GetButtonByName("jam")->IsActivated());
    EXPECT_TRUE(PopUp().GetButtonByName("ingredients")->IsActivated());
    // The price labels ride on their buttons.
    EXPECT_EQ(PopUp().GetLabelByName("jam")->GetParent(), PopUp().GetButtonByName("jam")->GetSprite());
    ASSERT_TRUE(PopUp().GetImage());
    EXPECT_TRUE(PopUp().GetImage()->GetChildByName("buttonImage"));
    EXPECT_EQ(
        std::static_pointer_cast<Sprite>(PopUp().GetImage()->GetChildByName("buttonImage"))->GetTextureName(),
        "stamps/pirra.png");
    EXPECT_EQ(Played(CharacterSelectionInterface::kButtonSound), 1);
    // More jam: the jam button wakes with the hub's next count.
    Player()->Set("jam", 3);
    Hub().UpdateLabels();
    EXPECT_TRUE(PopUp().GetButtonByName("jam")->IsActivated());

    // Closed on the shade; a second character then shows its own image alone.
    ASSERT_TRUE(Tap(*PopUp().GetButtonByName("background")));
    EXPECT_FALSE(PopUp().IsVisible());
    EXPECT_FALSE(PopUp().GetImage());
    EXPECT_EQ(Panel().GetCurrentBuyCharacter(), "pirra") << "the last one shown stays current";
    ASSERT_TRUE(Tap(*Panel().GetHoverButton("sulo")));
    int images = 0;
    for (const auto& child : PopUp().GetChildren()) images += child->GetId() == "image";
    EXPECT_EQ(images, 1);
    EXPECT_EQ(PopUp().GetLabelByName("jam")->GetString(), "12");
    EXPECT_EQ(PopUp().GetLabelByName("ingredients")->GetString(), "6000");
    // The panel closed by others: the hub's next count hides the pop-up.
    Panel().SetY(Units::GetTop());
    Hub().UpdateLabels();
    EXPECT_FALSE(PopUp().IsVisible());
}

// The banner over each currency: the price after the unlock word, what remains after the remaining
// word, the currency's icons after both lines, and the pay button's title.
TEST_F(PopUpTest, BuyBannersShowThePriceAndWhatRemains) {
    struct Case {
        const char* button;
        double jam, ingredients;
        std::string banner, banner2, title;
        Rect icon;
    };
    const Case cases[] = {
        {"jam", 10, 0, T("ykaocj") + ":   3", T("u0emoq") + ": 7", "3", BuyCharacterInterface::kJamIcon},
        {"jam", 3, 0, T("ykaocj") + ":   3", T("u0emoq") + ": 0", "3", BuyCharacterInterface::kJamIcon},
        {"ingredients", 0, 2000, T("ykaocj") + ": 1500", T("u0emoq") + ": 500", "1500",
         BuyCharacterInterface::kIngredientIcon},
    };
    G().data->Ensure("player")->Ensure("tutorials")->Set("characterBought", false);
    OpenPanel();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " " + c.banner2);
        Player()->Set("jam", c.jam);
        Player()->Set("ingredients", c.ingredients);
        Panel().OpenBuyCharacter("pirra");
        ASSERT_TRUE(Tap(*PopUp().GetButtonByName(c.button)));
        EXPECT_EQ(Panel().GetCurrentUnlockMethod(), c.button);
        EXPECT_TRUE(PopUp().GetSpriteByName("banner")->IsVisible());
        EXPECT_FALSE(PopUp().GetButtonByName("jam")->IsVisible());
        EXPECT_EQ(PopUp().GetLabelByName("banner")->GetString(), c.banner);
        EXPECT_EQ(PopUp().GetLabelByName("banner2")->GetString(), c.banner2);
        for (const char* id : {"banner-image1", "banner-image2"}) {
            auto icon = PopUp().GetSpriteByName(id);
            EXPECT_TRUE(icon->IsVisible()) << id;
            EXPECT_EQ(icon->GetRect(), c.icon) << id;
        }
        auto action = PopUp().GetBannerButton("button1");
        ASSERT_TRUE(action);
        ASSERT_TRUE(PopUp().GetBannerButton("button2"));
        auto title =
            std::dynamic_pointer_cast<Label>(action->GetChildByName("image")->GetChildByName("title"));
        ASSERT_TRUE(title);
        EXPECT_EQ(title->GetString(), c.title);
        EXPECT_EQ(std::static_pointer_cast<Sprite>(action->GetChildByName("image2"))->GetRect(), c.icon);
        // Back: the buy buttons again, the banner and its buttons gone, the pop-up stays.
        ASSERT_TRUE(Tap(*PopUp().GetBannerButton("button2")));
        EXPECT_TRUE(PopUp().IsVisible());
        EXPECT_TRUE(PopUp().GetButtonByName("jam")->IsVisible());
        EXPECT_FALSE(PopUp().GetSpriteByName("banner")->IsVisible());
        EXPECT_FALSE(PopUp().GetBannerButton("button1"));
    }
    EXPECT_TRUE(writes_.empty()) << "looking costs nothing";
}

// The jam purchase: the foreground's counter counts the price down over 800 ms with one count
// sound per unit for small prices and one every 70 ms for larger ones; then the price and the
// character reach the save file in one write, the jar sound plays and the lock scales away.
TEST_F(PopUpTest, JamPurchaseCountsDownAndWritesOnce) {
    struct Case {
        const char* id;
        double price;
        int sounds;
    };
    const Case cases[] = {{"pirra", 3, 3}, {"sulo", 12, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        TearDown();
        writes_.clear();
        SetUp();
        G().data->Ensure("player")->Ensure("tutorials")->Set("characterBought", false);
        Player()->Set("jam", 20);
        OpenPanel();
        Panel().OpenBuyCharacter(c.id);
        ASSERT_TRUE(Tap(*PopUp().GetButtonByName("jam")));
        G().audioEngine->ClearCalls();
        ASSERT_TRUE(Tap(*PopUp().GetBannerButton("button1")));
        ASSERT_TRUE(Hub().GetTasks().Has(CharacterSelectionInterface::kBuyLabelTask));
        // Halfway through: the counter shows part of the price taken, nothing is paid yet.
        Frames(16);
        EXPECT_EQ(ForegroundJam(Hub()), FormatNumber(20 - std::floor(c.price * 400 / 800)));
        EXPECT_EQ(Player()->GetNumber("jam"), 20);
        EXPECT_TRUE(writes_.empty());
        // A second confirm during the count-down pays nothing more.
        if (auto action = PopUp().GetBannerButton("button1")) Tap(*action);
        Frames(16);
        EXPECT_EQ(Played(kCount), c.sounds);
        EXPECT_EQ(G().audioEngine->CountCalls("StopAllEffects"), 1);
        EXPECT_EQ(Played(CharacterSelectionInterface::kJamSound), 1);
        ASSERT_EQ(writes_.size(), 1u) << "the payment and the character in one write";
        EXPECT_EQ(writes_[0].jam, 20 - c.price);
        EXPECT_TRUE(writes_[0].owned.count(GuidKey(c.id)));
        EXPECT_EQ(ForegroundJam(Hub()), FormatNumber(20 - c.price));
        FramesWhile(CharacterSelectionInterface::kBuyLabelTask);
        EXPECT_EQ(writes_.size(), 1u);
        EXPECT_FALSE(PopUp().IsVisible());
        // The lock's way out: scrolled to, button awake, hover gone, lock and badge scaled to nothing.
        ASSERT_TRUE(Hub().GetTasks().Has(CharacterSelectionInterface::kRemoveLockTask));
        auto button = Panel().GetCharacterButton(c.id);
        auto image = button->GetChildByName(c.id);
        FramesWhile(CharacterSelectionInterface::kRemoveLockTask);
        EXPECT_TRUE(button->IsActivated());
        EXPECT_FALSE(Panel().GetHoverButton(c.id));
        EXPECT_FALSE(image->GetChildByName("lock")->IsVisible());
        EXPECT_DOUBLE_EQ(image->GetChildByName("lock")->GetScale(), 0);
        EXPECT_DOUBLE_EQ(image->GetChildByName("unlock")->GetScale(), 0);
        EXPECT_EQ(Played(CharacterSelectionInterface::kScaleSound), 1);
        EXPECT_EQ(Player()->GetNumber("jam"), 20 - c.price) << "paid once";
        EXPECT_NE(G().data->GetText("selectedCharacterId"), c.id) << "unlocking does not select";
    }
}

// Jam spent elsewhere during the count-down: the price is checked again at the payment, nothing is
// paid or given or written, and the counter shows the real balance again.
TEST_F(PopUpTest, ABalanceSpentDuringTheCountDownCallsThePurchaseOff) {
    G().data->Ensure("player")->Ensure("tutorials")->Set("characterBought", false);
    Player()->Set("jam", 12);
    OpenPanel();
    Panel().OpenBuyCharacter("sulo");
    ASSERT_TRUE(Tap(*PopUp().GetButtonByName("jam")));
    ASSERT_TRUE(Tap(*PopUp().GetBannerButton("button1")));
    Frames(10);
    Player()->Set("jam", 5);  // the hat took some meanwhile
    LogCapture log;
    FramesWhile(CharacterSelectionInterface::kBuyLabelTask);
    EXPECT_TRUE(log.Contains("CharacterSelection: the purchase of sulo is called off")) << log.Lines().size();
    EXPECT_TRUE(writes_.empty());
    EXPECT_EQ(Player()->GetNumber("jam"), 5);
    EXPECT_FALSE(Owns("sulo"));
    EXPECT_EQ(ForegroundJam(Hub()), "5");
    EXPECT_FALSE(Hub().GetTasks().Has(CharacterSelectionInterface::kRemoveLockTask));
    EXPECT_TRUE(Panel().GetHoverButton("sulo"));
    // Back at the buy buttons, the jam one asleep now.
    EXPECT_TRUE(PopUp().GetButtonByName("jam")->IsVisible());
    EXPECT_FALSE(PopUp().GetButtonByName("jam")->IsActivated());
    EXPECT_FALSE(PopUp().GetSpriteByName("banner")->IsVisible());
}

TEST_F(PopUpTest, IngredientPurchasePaysFiveHundredAJar) {
    G().data->Ensure("player")->Ensure("tutorials")->Set("characterBought", false);
    Player()->Set("ingredients", 1600);
    OpenPanel();
    Panel().OpenBuyCharacter("pirra");
    ASSERT_TRUE(Tap(*PopUp().GetButtonByName("ingredients")));
    ASSERT_TRUE(Tap(*PopUp().GetBannerButton("button1")));
    FramesWhile(CharacterSelectionInterface::kBuyLabelTask);
    ASSERT_EQ(writes_.size(), 1u);
    EXPECT_EQ(writes_[0].ingredients, 100);
    EXPECT_TRUE(writes_[0].owned.count(GuidKey("pirra")));
    EXPECT_EQ(Hub().GetForeground()->GetLabelByName("ing")->GetString(), "100");
    EXPECT_EQ(Played(kCount), 11) << "1500 units: a sound every 70 ms";
}

// The character-bought lesson: its finger points at the pay button and goes with the first pay.
TEST_F(PopUpTest, TheLessonsFingerLeavesWithThePayment) {
    Player()->Set("jam", 5);
    OpenPanel();
    Panel().OpenBuyCharacter("pirra");
    ASSERT_TRUE(Tap(*PopUp().GetButtonByName("jam")));
    auto action = PopUp().GetBannerButton("button1");
    ASSERT_TRUE(action->GetChildByName("character-bought-tutorial"));
    ASSERT_TRUE(Tap(*action));
    EXPECT_FALSE(action->GetChildByName("character-bought-tutorial"));
    EXPECT_FALSE(Player()->GetTable("tutorials")->GetBool("characterBought"));
    FramesWhile(CharacterSelectionInterface::kBuyLabelTask);
    EXPECT_TRUE(Owns("pirra"));
}

// The banners of the other methods: their texts, icons and titles, and where their buttons lead.
TEST_F(PopUpTest, RubyBannerWithAndWithoutTheRuby) {
    OpenPanel();
    Panel().OpenBuyCharacter("magrel");
    EXPECT_FALSE(PopUp().GetButtonByName("jam")->IsVisible());
    EXPECT_TRUE(PopUp().GetSpriteByName("banner")->IsVisible());
    EXPECT_EQ(PopUp().GetLabelByName("banner")->GetString(), T("bdvrpc"));
    EXPECT_EQ(PopUp().GetLabelByName("banner2")->GetString(), "0/1");
    EXPECT_TRUE(PopUp().GetSpriteByName("banner-image2")->IsVisible());
    EXPECT_EQ(PopUp().GetSpriteByName("banner-image2")->GetRect(), BuyCharacterInterface::kRubyIcon);
    EXPECT_FALSE(PopUp().GetSpriteByName("banner-image1")->IsVisible());
    auto action = PopUp().GetBannerButton("button1");
    ASSERT_TRUE(action);
    auto title = std::dynamic_pointer_cast<Label>(action->GetChildByName("image")->GetChildByName("title"));
    EXPECT_EQ(title->GetString(), T("ykps6d"));
    EXPECT_EQ(std::static_pointer_cast<Sprite>(action->GetChildByName("image"))->GetRect(),
              BuyCharacterInterface::kHatIcon);
    // Without a ruby the button leads to the hat.
    ASSERT_TRUE(Tap(*action));
    Frames(20);
    EXPECT_LT(Hub().GetHatInterface()->GetY(), 0.1) << "the hat panel slides open";
    EXPECT_FALSE(Owns("magrel"));

    // With one: the pay button, and the tap unlocks the character, spends the ruby, in one write.
    Player()->Set("ruby", 1);
    OpenPanel();
    Panel().OpenBuyCharacter("magrel");
    EXPECT_EQ(PopUp().GetLabelByName("banner2")->GetString(), "1/1");
    action = PopUp().GetBannerButton("button1");
    title = std::dynamic_pointer_cast<Label>(action->GetChildByName("image")->GetChildByName("title"));
    EXPECT_EQ(title->GetString(), T("5ff667"));
    EXPECT_EQ(std::static_pointer_cast<Sprite>(action->GetChildByName("image2"))->GetRect(),
              BuyCharacterInterface::kRubyIcon);
    ASSERT_TRUE(Tap(*action));
    ASSERT_EQ(writes_.size(), 1u);
    EXPECT_EQ(writes_[0].ruby, 0);
    EXPECT_TRUE(writes_[0].rubyEarned);
    EXPECT_TRUE(writes_[0].owned.count(GuidKey("magrel")));
    EXPECT_FALSE(PopUp().IsVisible());
    FramesWhile(CharacterSelectionInterface::kRemoveLockTask);
    EXPECT_TRUE(Panel().GetCharacterButton("magrel")->IsActivated());
}

TEST_F(PopUpTest, HatFoundAndAchievementBanners) {
    struct Case {
        const char* id;
        Rect icon;
        std::string title;
        double anchorX;
    };
    const Case cases[] = {
        {"kipuna", BuyCharacterInterface::kHatIcon, T("ykps6d"), 0.5},
        {"wandrel", BuyCharacterInterface::kMapIcon, T("8dc905"), 0.5},
        {"whimpet", BuyCharacterInterface::kAchievementsIcon, T("zzk6zf"), 0.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        OpenPanel();
        Panel().OpenBuyCharacter(c.id);
        auto action = PopUp().GetBannerButton("button1");
        ASSERT_TRUE(action);
        EXPECT_EQ(std::static_pointer_cast<Sprite>(action->GetChildByName("image"))->GetRect(), c.icon);
        EXPECT_FALSE(action->GetChildByName("image2")->IsVisible());
        auto title =
            std::dynamic_pointer_cast<Label>(action->GetChildByName("image")->GetChildByName("title"));
        EXPECT_EQ(title->GetString(), c.title);
        EXPECT_DOUBLE_EQ(title->GetAnchor().x, c.anchorX);
        if (std::string(c.id) == "kipuna") {
            EXPECT_EQ(PopUp().GetLabelByName("banner")->GetString(), T("34506e"));
        }
        // The cross closes banner and pop-up.
        ASSERT_TRUE(Tap(*PopUp().GetBannerButton("button2")));
        EXPECT_FALSE(PopUp().IsVisible());
        EXPECT_FALSE(PopUp().GetSpriteByName("banner")->IsVisible());
        EXPECT_FALSE(PopUp().GetBannerButton("button1"));
    }
    // The map button closes the panel towards the map.
    OpenPanel();
    Panel().OpenBuyCharacter("wandrel");
    ASSERT_TRUE(Tap(*PopUp().GetBannerButton("button1")));
    EXPECT_FALSE(PopUp().IsVisible());
    EXPECT_TRUE(Hub().GetTasks().Has("wandrel-close-from-map"));
    FramesWhile("wandrel-close-from-map");
    EXPECT_NEAR(Panel().GetY(), Units::GetTop(), 1e-9);
}

// Unlocking from the hub's pop-up while the panel is still closed waits a second before the row
// scrolls to the character; with the panel open it scrolls at once.
TEST_F(PopUpTest, UnlockingWhileClosedWaitsASecondBeforeScrolling) {
    for (bool open : {false, true}) {
        SCOPED_TRACE(open ? "open" : "closed");
        Panel().SetY(open ? 0 : Units::GetTop());
        Panel().GetRow()->JumpToPercentHorizontal(0);
        const char* id = open ? "kipuna" : "nuppu";
        Panel().UnlockCharacter(id);
        EXPECT_TRUE(Owns(id));
        Frames(1);
        EXPECT_EQ(Panel().GetRow()->GetPercentHorizontal() > 0, open);
        Frames(44);  // past 1000 ms
        EXPECT_GT(Panel().GetRow()->GetPercentHorizontal(), 0);
        FramesWhile(CharacterSelectionInterface::kRemoveLockTask);
        EXPECT_TRUE(Panel().GetCharacterButton(id)->IsActivated());
    }
    EXPECT_EQ(writes_.size(), 2u);
}

}  // namespace
}  // namespace Vesk::testing
