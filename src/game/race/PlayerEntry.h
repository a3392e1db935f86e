#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/progression/CharacterData.h"

namespace Vesk {

// One entry of the players list handed to the race: the local player first, remote players next,
// bots appended by the race itself.
struct PlayerEntry {
    std::string name;                                // shown name; a bot's is its character's name key
    std::shared_ptr<const CharacterData> character;  // an entry without one is dropped
    bool connected = false;
    std::optional<std::string> gssId;  // "" for the local player outside a room; none for bots
    std::string image;                 // a remote player's avatar file
    bool declined = false;
    bool disconnected = false;
    double characterTryCount = 0;  // ms waited for the peer's character
    double confirmTryCount = 0;    // ms waited for its ready confirmation

    bool IsBot() const { return !gssId.has_value(); }

    // The local player: connected, no room id.
    static PlayerEntry Local(std::string name, std::shared_ptr<const CharacterData> character);
    // A bot: the character's name key as its name.
    static PlayerEntry Bot(std::shared_ptr<const CharacterData> character);

    // The first record with that id, or null.
    static std::shared_ptr<const CharacterData> FindCharacter(
        const std::vector<std::shared_ptr<const CharacterData>>& characters, const std::string& id);

    // Drops entries without a character, declined or disconnected ones, keeping the order.
    static void Filter(std::vector<PlayerEntry>& players);

    // Fills the places up to `participantCount` with bots, taking in order the characters of
    // `shuffled` that no entry has and that may run as bots. The count first shrinks to the
    // players plus the runs the bots can replay, and to the places actually filled when the
    // characters run out. Answers the new count.
    static int AppendBots(std::vector<PlayerEntry>& players,
                          const std::vector<std::shared_ptr<const CharacterData>>& shuffled,
                          int participantCount, std::size_t runsAvailable);
};

}  // namespace Vesk
