/*
 * Works out what the character panel shows from a character record and the save data, keeping no
 * state and changing neither. Ownership is asked of CharacterPurchase, so the panel and the
 * payment always agree on who is locked. Missing save tables are read as nothing owned and nothing
 * found, which lets a new save show zero counts.
 */
#include "game/progression/CharacterLockRules.h"

#include <algorithm>
#include <cmath>

#include "game/progression/CharacterData.h"
#include "game/progression/CharacterPurchase.h"

namespace Vesk {

namespace {

// Null when the save data, its `guids` table or the family is missing; callers treat that as a
// count of 0.
TablePtr SavedGuids(const TablePtr& data, const char* family) {
    TablePtr guids = data ? data->GetTable("guids") : nullptr;
    return guids ? guids->GetTable(family) : nullptr;
}

std::string Count(double n) {
    return FormatNumber(n);
}

}  // namespace

bool CharacterLockRules::IsOwned(const CharacterData& character, const TablePtr& data) {
    return CharacterPurchase::IsOwnedIn(character, data);
}

CharacterLockRules::State CharacterLockRules::StateOf(const CharacterData& character, const TablePtr& data) {
    // Ownership is tested before selection, so a selected character that isn't owned still shows
    // as locked. One without an unlock method is never locked.
    if (character.GetUnlockMethod() && !IsOwned(character, data)) return State::Locked;
    if (data && data->GetText("selectedCharacterId") == character.GetId()) return State::Selected;
    return State::Available;
}

std::optional<CharacterLockRules::LockLook> CharacterLockRules::LookFor(const std::string& method) {
    if (method == "jam") return LockLook{{0.6875, 0.5, 0.124, 0.125}, {0.9375, 0.5, 0.0625, 0.0625}};
    if (method == "achievement")
        return LockLook{{0.8125, 0.5, 0.124, 0.125}, {0.9375, 0.5625, 0.0625, 0.0625}};
    if (method == "found") return LockLook{{0.5625, 0.5, 0.124, 0.125}, {0.9375, 0.625, 0.0625, 0.0625}};
    if (method == "hat") return LockLook{{0.4375, 0.5, 0.124, 0.125}, {0.875, 0.626, 0.0625, 0.062}};
    if (method == "ruby") return LockLook{{0.3135, 0.5, 0.12, 0.125}, {0.5, 0.626, 0.0625, 0.062}};
    return std::nullopt;
}

std::string CharacterLockRules::ProgressHint(const CharacterData& character, const TablePtr& data,
                                             const TablePtr& guids, const Translate& translate) {
    // Without a translator the keys themselves are shown.
    auto tr = [&](const std::string& key) { return translate ? translate(key) : key; };
    std::string hint = tr(character.GetPrice().value_or(""));
    const std::string& id = character.GetId();
    TablePtr found = SavedGuids(data, "map");
    if (id == "gorsel") {
        static const char* names[] = {"map_police",  "map_gorsel1", "map_gorsel2", "map_gorsel3",
                                      "map_gorsel4", "map_gorsel5", "map_gorsel6"};
        int count = 0;
        for (const char* name : names) {
            TablePtr entry = guids ? guids->GetTable(name) : nullptr;
            // The save keys finds by guid, so each map name goes through the identifier table
            // first. A name missing there isn't counted but stays in the total, so the hint still
            // reads "n / 7".
            if (entry && found && found->Get("guid_" + entry->GetText("guid")) == Value(true)) ++count;
        }
        return hint + "\n" + tr("eqrgqj") + ": " + Count(count) + " / " + Count(std::size(names));
    }
    if (id == "whimpet")
        return hint + "\n" + tr("eqrgqj") + ": " + Count(found ? found->Count() : 0) + " / 32";
    if (id == "fennokmamma") {
        TablePtr player = data ? data->GetTable("player") : nullptr;
        // Bought jam is taken off the total: 150 in total with 60 bought shows "90 / 100". The
        // figure isn't capped at 100.
        const double cooked = player ? player->GetNumber("totalJam") - player->GetNumber("boughtJam") : 0;
        return hint + "\n" + tr("6i9a5w") + " " + Count(cooked) + " / 100";
    }
    if (id == "tobrick") {
        TablePtr parts = SavedGuids(data, "tentParts");
        return hint + "\n" + tr("eqrgqj") + ": " + Count(parts ? parts->Count() : 0) + " / 6";
    }
    return hint;
}

double CharacterLockRules::ScrollPercent(double buttonX, double buttonWidth, double aspectCoefficient,
                                         int count) {
    // Written as a negated comparison so that a NaN coefficient is turned away too.
    if (!(aspectCoefficient > 0) || count <= 0) return 0;
    const double a = aspectCoefficient;
    const double w = buttonWidth * a;
    const double n = count;
    // With a = 1, w = 0.1 and n = 10 the span is 0.1 * (10 - 0.5) = 0.95. A button at 0.5 then has
    // offset 0.5 - (0.41 - 0.1 / 0.95), about 0.195, which is about 20.6 percent.
    const double span = w * (n - w * n / 2) / a;
    // The span is divided by twice below. It can vanish even with buttons present, as when w is 0
    // or 2.
    if (!std::isfinite(span) || std::abs(span) < 1e-9) return 0;
    const double offset = buttonX - (0.41 / a - w / span);
    const double percent = offset / span * 100;
    // A button position that isn't finite ends here, since clamping would let a NaN through.
    if (!std::isfinite(percent)) return 0;
    return std::clamp(percent, 0.0, 100.0);
}

}  // namespace Vesk
