#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/states/PlayState.h"

namespace Vesk {
class CharacterData;
class Manager;
class RunStore;
}  // namespace Vesk

namespace Vesk {

// What a single race against recorded runs is made of, as the menus ask for it.
struct SingleRaceRequest {
    std::string areaUid = "Beach";
    std::string trackUid = "Track1";
    Manager* manager = nullptr;
    // The player's runs; null: the save folder's run index and run files.
    std::shared_ptr<RunStore> runStore;
    unsigned seed = 0;  // 0: drawn from the clock
    bool withInterface = true;
};

// Builds everything a single race needs from the game's globals: the track and its physics world,
// the local player from the save data, the opponents' runs (the player's own earlier runs on the
// track first, then the track's recordings), the characters free for bots, and the track's part
// of the rewards from the catalogue. Raises when the track cannot be built.
states::PlayState::Def MakeSingleRace(const SingleRaceRequest& request);

inline constexpr const char* kCharacterFile = "data/game/res/menuItems/character-data.xml";

// The character ids of the game's character list, in file order; empty when it cannot be read.
std::vector<std::string> CharacterIds();

// The game's character records, one per element of the character file, read with the identifier
// table `GUIDS` of the globals; empty (with a logged line) when the file or a record is broken.
// One list for the run: the races shuffle it in place.
using CharacterList = std::shared_ptr<std::vector<std::shared_ptr<const CharacterData>>>;
CharacterList GameCharacters();

}  // namespace Vesk
