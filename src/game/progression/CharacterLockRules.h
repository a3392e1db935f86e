#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/core/Value.h"

namespace Vesk {

class CharacterData;

// A texture rectangle as fractions of its texture.
struct TextureCell {
    double x = 0, y = 0, width = 0, height = 0;
    bool operator==(const TextureCell&) const = default;
};

// How the character panel draws and explains a character: whether its button is locked, the
// badge and lock of its unlock method, the progress hint of characters won by finding or counting,
// and where the row scrolls to show a button.
class CharacterLockRules {
public:
    enum class State { Locked, Available, Selected };

    struct LockLook {
        TextureCell badge;  // sprite "unlock"
        TextureCell lock;   // sprite "lock"
    };

    // Translated text of a key.
    using Translate = std::function<std::string(const std::string&)>;

    // Whether `data.guids.pc` holds the character as owned.
    static bool IsOwned(const CharacterData& character, const TablePtr& data);
    // Locked when not owned and it has an unlock method; selected when it is `selectedCharacterId`.
    static State StateOf(const CharacterData& character, const TablePtr& data);
    // The badge and lock of one of the five unlock methods; nothing for any other.
    static std::optional<LockLook> LookFor(const std::string& method);
    // The hint shown for a character won by an achievement or by finding: its price key
    // translated, and for four characters a second line with how far the player is.
    static std::string ProgressHint(const CharacterData& character, const TablePtr& data,
                                    const TablePtr& guids, const Translate& translate);
    // Percent of the row to scroll to so that the button at `buttonX` (width `buttonWidth`, both
    // in screen widths) comes into view, among `count` buttons; kept within 0..100, and 0 when
    // the row has no length to scroll over.
    static double ScrollPercent(double buttonX, double buttonWidth, double aspectCoefficient, int count);
};

}  // namespace Vesk
