#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/states/PlayState.h"

namespace Vesk {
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

// The character ids of the game's character list, in file order; empty when it cannot be read.
std::vector<std::string> CharacterIds();

}  // namespace Vesk
