#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Vesk {

class CharacterData;

// The playable characters by id, as the character panel and its pop-up look them up. A screen
// button that names no character is a data error found when the panel is built, not at a tap.
class CharacterCatalogue {
public:
    explicit CharacterCatalogue(const std::vector<std::shared_ptr<CharacterData>>& characters);

    // The character with that id, or null.
    std::shared_ptr<CharacterData> Find(const std::string& id) const;
    // The character with that id; raises "Character button <id> names no character of the catalogue".
    std::shared_ptr<CharacterData> At(const std::string& id) const;
    // Raises as At for the first id of `buttonIds` that the catalogue lacks.
    void CheckButtons(const std::vector<std::string>& buttonIds) const;
    std::size_t Size() const { return byId_.size(); }

private:
    std::map<std::string, std::shared_ptr<CharacterData>> byId_;
};

}  // namespace Vesk
