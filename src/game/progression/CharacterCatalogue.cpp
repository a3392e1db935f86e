/*
 * Indexes shared character records by id and offers a lenient lookup, Find, and a strict one, At,
 * which turns Find's null into an error; CheckButtons runs the strict one over a whole list.
 */
#include "game/progression/CharacterCatalogue.h"

#include "engine/core/Error.h"
#include "game/progression/CharacterData.h"

namespace Vesk {

CharacterCatalogue::CharacterCatalogue(const std::vector<std::shared_ptr<CharacterData>>& characters) {
    // Null records are skipped, and a later record replaces an earlier one with the same id.
    for (const auto& c : characters)
        if (c) byId_[c->GetId()] = c;
}

std::shared_ptr<CharacterData> CharacterCatalogue::Find(const std::string& id) const {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
}

std::shared_ptr<CharacterData> CharacterCatalogue::At(const std::string& id) const {
    if (auto c = Find(id)) return c;
    throw Error("Character button " + id + " names no character of the catalogue");
}

void CharacterCatalogue::CheckButtons(const std::vector<std::string>& buttonIds) const {
    for (const std::string& id : buttonIds) At(id);
}

}  // namespace Vesk
