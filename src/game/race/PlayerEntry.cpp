/*
 * Builds and trims the list of race participants. Entries share character records by pointer, and
 * a bot is told apart only by its unset room id. Filter belongs before AppendBots, because
 * AppendBots counts every entry already in the list as a filled place.
 */
#include "game/race/PlayerEntry.h"

#include <algorithm>

namespace Vesk {

PlayerEntry PlayerEntry::Local(std::string name, std::shared_ptr<const CharacterData> character) {
    PlayerEntry e;
    e.name = std::move(name);
    e.character = std::move(character);
    e.connected = true;
    e.gssId = "";
    return e;
}

PlayerEntry PlayerEntry::Bot(std::shared_ptr<const CharacterData> character) {
    PlayerEntry e;
    // Read before the move below, which leaves the parameter null.
    if (character) e.name = character->GetName();
    e.character = std::move(character);
    e.connected = true;
    return e;
}

std::shared_ptr<const CharacterData> PlayerEntry::FindCharacter(
    const std::vector<std::shared_ptr<const CharacterData>>& characters, const std::string& id) {
    for (const auto& c : characters)
        if (c && c->GetId() == id) return c;
    return nullptr;
}

void PlayerEntry::Filter(std::vector<PlayerEntry>& players) {
    std::erase_if(players, [](const PlayerEntry& e) { return !e.character || e.declined || e.disconnected; });
}

int PlayerEntry::AppendBots(std::vector<PlayerEntry>& players,
                            const std::vector<std::shared_ptr<const CharacterData>>& shuffled,
                            int participantCount, std::size_t runsAvailable) {
    // With 2 players, 3 runs and 8 places asked for, the count shrinks to 5.
    const std::size_t possible = players.size() + runsAvailable;
    // The clamp to 0 keeps a negative count from turning into a huge unsigned value in the cast.
    if (possible < static_cast<std::size_t>(std::max(participantCount, 0)))
        participantCount = static_cast<int>(possible);
    std::set<std::string> taken;
    for (const auto& p : players)
        if (p.character) taken.insert(p.character->GetId());
    auto next = shuffled.begin();
    while (static_cast<int>(players.size()) < participantCount) {
        // The iterator never goes back: a skipped character stays unusable, since `taken` only
        // grows.
        while (next != shuffled.end() &&
               (!*next || taken.count((*next)->GetId()) || !(*next)->SpawnForBots()))
            ++next;
        if (next == shuffled.end()) {
            participantCount = static_cast<int>(players.size());
            break;
        }
        taken.insert((*next)->GetId());
        players.push_back(Bot(*next));
        ++next;
    }
    return participantCount;
}

}  // namespace Vesk
