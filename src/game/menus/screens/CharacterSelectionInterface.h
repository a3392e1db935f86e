#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Task.h"
#include "game/menus/screens/MenuScreen.h"
#include "game/progression/CharacterPurchase.h"
#include "game/ui/ButtonLibrary.h"

namespace Vesk {

class BuyCharacterInterface;
class CharacterData;

struct CharacterSelectionParams : MenuScreenParams {
    // Map character id -> catalogue record (required).
    std::map<std::string, std::shared_ptr<const CharacterData>> characterData;
};

// The character panel: a horizontal row of one stamp button per character, scrollable. A tap on an
// owned character makes it the player's and closes the panel; a locked one carries the badge and
// lock of how it is won, and a tap on it opens the unlock pop-up over the panel (buy with jam or
// ingredients, or a banner that leads to where the character is won). Open at y 0, closed at
// y = top; the foreground slides it.
class CharacterSelectionInterface : public MenuScreen {
public:
    static constexpr const char* kDescription = "data/game/res/menuItems/character-selection-interface.xml";
    static constexpr const char* kBuyDescription = "data/game/res/menuItems/buy-character-interface.xml";
    static constexpr const char* kSelectionTexture = "character-selection.png";
    static constexpr const char* kButtonSound = "data/game/sounds/menu-button.mp3";
    static constexpr const char* kCountSound = "data/game/sounds/count-score-menu.mp3";
    static constexpr const char* kJamSound = "data/game/sounds/jam.mp3";
    static constexpr const char* kScaleSound = "data/game/sounds/scale-label.mp3";
    // Task names; while the first two run, the pop-up's buttons do nothing.
    static constexpr const char* kBuyLabelTask = "Animate-character-Buy-label";
    static constexpr const char* kRemoveLockTask = "remove-character-lock";
    static constexpr const char* kStartToggleTask = "startToggle";
    static constexpr const char* kToggleTask = "toggle-characterScrollView";

    CharacterSelectionInterface();
    ~CharacterSelectionInterface() override;
    // Raises when the hub, the catalogue or a widget is missing, and for a character button whose
    // id the catalogue lacks.
    static std::shared_ptr<CharacterSelectionInterface> Create(const CharacterSelectionParams& params);

    // Makes the button's character the selected one, saves, and closes the panel 200 ms later.
    void SelectCharacter(const std::shared_ptr<Button>& button);
    // Scrolls the row so that the character's button (default: the selected one) comes into view.
    void MoveToSelected(std::optional<std::string> characterId = std::nullopt, double seconds = 2.5);
    // Marks the character owned, writes the save data and animates its lock away.
    void UnlockCharacter(const std::string& characterId);
    // The hub's form: the button id is the character id.
    void UnlockCharacter(const std::string& buttonId, const std::string& characterId);
    // Hides the pop-up while the panel is closed, then refreshes the buy buttons.
    void UpdateLabels();
    std::shared_ptr<Interface> GetBuyCharacterInterface() const;
    // The character shown in the pop-up ("" before the first opening).
    const std::string& GetCurrentBuyCharacter() const;

    // The character button of an id in the row; null when there is none.
    std::shared_ptr<Button> GetCharacterButton(const std::string& characterId) const;
    // The hover button over a locked character; null once unlocked (or never locked).
    std::shared_ptr<Button> GetHoverButton(const std::string& characterId) const;
    // How far the player is towards a character won by an achievement or by finding.
    std::string ProgressHint(const CharacterData& character) const;
    const std::string& GetCurrentUnlockMethod() const { return currentUnlockMethod_; }
    const std::shared_ptr<ScrollView>& GetRow() const { return scrollView_; }
    bool IsOpen() const;
    // Whether the player has the character (bought, won, or free from the start).
    bool IsOwned(const std::string& characterId) const;
    // What a tap on a character's hover button does: the pop-up for that character.
    void OpenBuyCharacter(const std::string& characterId);

private:
    using Currency = CharacterPurchase::Currency;

    void BuildRow();
    void AddLock(const std::shared_ptr<Button>& button, const CharacterData& character);
    void InitBuyCharacter();
    void ShowBanner(const std::string& method);
    void PressBuy(Currency currency);
    void Confirm();
    void Back();
    void CloseBanner();
    void BannerAction(const std::string& method);
    void MakeBannerButtons(const std::string& method);
    void RemoveBannerButtons();
    void SetBannerLabels();
    void UpdateBuyButtons();
    void AnimateCharacterBought(const std::string& labelId, Currency currency);
    // The lock's way out once the character is owned (already written).
    void ShowUnlocked(const std::string& characterId);
    std::shared_ptr<const CharacterData> Find(const std::string& characterId) const;
    std::optional<CharacterPurchase> PurchaseOf(const std::string& characterId) const;
    bool Busy() const;
    bool WriteSave() const;
    void SlideClosed(const std::string& taskName);

    static Task StartToggleTask(std::weak_ptr<CharacterSelectionInterface> weak);
    static Task BuyLabelTask(std::weak_ptr<CharacterSelectionInterface> weak, std::string characterId,
                             std::string labelId, Currency currency);
    static Task RemoveLockTask(std::weak_ptr<CharacterSelectionInterface> weak, std::string characterId);

    std::map<std::string, std::shared_ptr<const CharacterData>> characterData_;
    ButtonLibrary characterButtons_;
    std::shared_ptr<ScrollView> scrollView_;
    std::shared_ptr<BuyCharacterInterface> buyCharacter_;
    std::shared_ptr<pugi::xml_document> buyDescription_;
    std::string currentBuyCharacter_;
    std::string currentUnlockMethod_;
    const double ingredientJamMultiplier_ = CharacterPurchase::kIngredientJamMultiplier;
    std::string unlockText_, remainingText_, foundText_, cookedText_;
};

}  // namespace Vesk
