#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "game/ui/ButtonLibrary.h"
#include "game/ui/Interface.h"
#include "game/ui/Rect.h"

namespace Vesk {

// The character unlock pop-up's widgets: a shade over the whole screen, a band that keeps touches
// from it, the large character image, the two buy buttons with their price labels on them, and the
// banner with its action and close buttons. The character panel drives it.
class BuyCharacterInterface : public Interface {
public:
    static constexpr const char* kIconTexture = "kitchen-items.png";
    // Cells of the icon sheet.
    static constexpr Rect kPayIcon{0.3125, 0.714285714, 0.0625, 0.142857143};
    static constexpr Rect kJamIcon{0.9375, 0, 0.0625, 0.142857143};
    static constexpr Rect kIngredientIcon{0.9375, 0.142857143, 0.0625, 0.142857143};
    static constexpr Rect kRubyIcon{0.9375, 0.857142858, 0.0625, 0.142857143};
    static constexpr Rect kMapIcon{0.8125, 0.857142857, 0.0625, 0.142857143};
    static constexpr Rect kAchievementsIcon{0.75, 0.857142857, 0.0625, 0.142857143};
    static constexpr Rect kHatIcon{0.875, 0.857142857, 0.0625, 0.142857143};
    static constexpr Rect kCrossIcon{0.3125, 0.857142857, 0.0625, 0.142857143};
    static constexpr Rect kActionBackground{0.75, 0.714285714, 0.1875, 0.142857143};
    static constexpr Rect kCloseBackground{0.25, 0.857142857, 0.0625, 0.142857143};
    static constexpr Rect kNoIcon{0, 0, 0, 0};

    BuyCharacterInterface();
    // Builds the screen from its description and lays out what the description cannot say: the
    // shade to the whole screen, the guard band, the price labels onto their buttons, the banner's
    // line width. The banner and the pop-up start hidden.
    static std::shared_ptr<BuyCharacterInterface> Create(const InterfaceParams& params);

    // The large image of a character from the button library, replacing any shown before.
    void ShowImage(const ButtonLibrary& library, const std::string& characterId);
    void RemoveImage();
    std::shared_ptr<Button> GetImage() const;

    struct BannerButtons {
        Rect leftIcon = kPayIcon;
        Rect rightIcon = kNoIcon;
        std::string title;
        double titleAnchorX = 0.5;
        bool japanese = false;
        bool finger = false;  // the character-bought lesson's finger on the action button
        std::function<void()> onAction, onClose;
    };
    // The action button "button1" and the close button "button2" on the banner, made anew.
    void MakeBannerButtons(const BannerButtons& def);
    // Removes both when they are there.
    void RemoveBannerButtons();
    std::shared_ptr<Button> GetBannerButton(const std::string& id) const;

    // The banner with its two lines (hidden: their icons too).
    void ShowBanner(bool shown);
    // The banner's label "banner" or "banner2", wrapped at the banner's line width when longer.
    void SetBannerLine(const std::string& id, const std::string& text);
    double GetLineWidth() const { return lineWidth_; }

    // Shows `sprite` right after the end of `label`, at its height.
    static void PlaceAfter(const std::shared_ptr<Sprite>& sprite, const std::shared_ptr<Label>& label);
    // Shows the icon cell in the sprite.
    static void ShowIcon(const std::shared_ptr<Sprite>& sprite, const Rect& cell);

private:
    double lineWidth_ = 0;  // design pixels
};

}  // namespace Vesk
