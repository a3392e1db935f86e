#pragma once

#include <map>
#include <memory>
#include <string>

#include "game/menus/screens/MenuScreen.h"
#include "game/ui/ButtonLibrary.h"

namespace Vesk {

class CharacterData;

struct CharacterSelectionParams : MenuScreenParams {
    // Map character id -> catalogue record.
    std::map<std::string, std::shared_ptr<const CharacterData>> characterData;
};

// The character panel: one stamp button per character (its picture a child with the character's
// id), enabled once the character is the player's, and the buy panel with its "jam" button. Closed
// at y = top; the foreground slides it open.
class CharacterSelectionInterface : public MenuScreen {
public:
    static constexpr const char* kDescription = "data/game/res/menuItems/character-selection-interface.xml";

    CharacterSelectionInterface();
    static std::shared_ptr<CharacterSelectionInterface> Create(const CharacterSelectionParams& params);

    // The enabled look of every character button follows ownership.
    void UpdateLabels();
    // Makes the character the player's: owned in the save data (written), jam ribbons refreshed,
    // its button enabled.
    void UnlockCharacter(const std::string& buttonId, const std::string& characterId);
    // Brings the character's button into view.
    void MoveToSelected(const std::string& characterId);
    const std::shared_ptr<Interface>& GetBuyCharacterInterface() const { return buyPanel_; }
    const std::string& GetCurrentBuyCharacter() const { return currentBuy_; }
    // Shows the buy panel for a character (empty: hides it).
    void ShowBuyCharacter(const std::string& characterId);
    bool IsOwned(const std::string& characterId) const;

private:
    std::map<std::string, std::shared_ptr<const CharacterData>> characterData_;
    ButtonLibrary library_;
    std::shared_ptr<Interface> buyPanel_;
    std::string currentBuy_;
};

}  // namespace Vesk
