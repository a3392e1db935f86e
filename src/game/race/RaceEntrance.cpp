/*
 * Works out positions, waits, colours and bot choices for the start and finish of a race. Every
 * function is static and keeps no race state; random ones draw from the caller's generator, so the
 * order of calls affects later draws. AddBots and PickBotCharacters both take the first eligible
 * characters in list order, so the variety of bots comes from shuffling the list beforehand.
 */
#include "game/race/RaceEntrance.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "game/progression/CharacterData.h"

namespace Vesk {

std::vector<double> RaceEntrance::EntrancePlaces(double startX, int count) {
    std::vector<double> places;
    if (count < 1) return places;
    const double d = 20.0 / (count + 1);
    // Counts down so that the last place is startX itself: for 4 runners d is 4, giving startX -
    // 12, - 8, - 4 and startX.
    for (int k = count - 1; k >= 0; --k) places.push_back(startX - d * k);
    return places;
}

std::vector<double> RaceEntrance::FinishSlots(double finishX, int count) {
    std::vector<double> slots;
    if (count < 1) return slots;
    // The extra 1 keeps neighbours more than one unit apart however many finish; the last slot
    // lies 13.33 + count past the finish.
    const double s = 13.333333333333334 / count + 1;
    for (int k = 1; k <= count; ++k) slots.push_back(finishX + k * s);
    return slots;
}

int RaceEntrance::AddBots(std::vector<Entry>& players,
                          const std::vector<std::shared_ptr<const CharacterData>>& characters,
                          int participantCount, int runCount, bool botsAllowed) {
    // With bots refused, the requested count comes back unchanged and the list is left alone.
    if (!botsAllowed) return participantCount;
    // Each added bot needs a run to replay: 1 player and 2 runs lower a request for 4 to 3.
    const int available = static_cast<int>(players.size()) + runCount;
    if (available < participantCount) participantCount = available;
    std::set<std::string> taken;
    for (const Entry& entry : players)
        if (entry.character) taken.insert(entry.character->GetId());
    int filled = static_cast<int>(players.size());
    while (filled < participantCount) {
        auto it = std::find_if(characters.begin(), characters.end(), [&](const auto& character) {
            return character && character->SpawnForBots() && !taken.count(character->GetId());
        });
        // Out of eligible characters: the answer is the number really filled, not the number
        // wanted.
        if (it == characters.end()) return filled;
        // The search restarts from the front each time, so the id must be marked or the same
        // character would be found again.
        taken.insert((*it)->GetId());
        players.push_back({(*it)->GetName(), *it, true, false});
        ++filled;
    }
    return participantCount;
}

double RaceEntrance::NextArrivalWait(std::mt19937& random) {
    return std::uniform_real_distribution<double>(1000.0, 2000.0)(random);
}

int RaceEntrance::DrawRun(std::mt19937& random, std::size_t runCount) {
    // The distribution needs a range that isn't empty. Otherwise the result is an index from 0 to
    // runCount - 1; removing that run is left to the caller.
    if (runCount == 0) return -1;
    return std::uniform_int_distribution<int>(0, static_cast<int>(runCount) - 1)(random);
}

const RaceEntrance::RunnerColour& RaceEntrance::Colour(int k) {
    static const RunnerColour colours[] = {{"green", {0.375, 0.25, 0.125, 0.125}},
                                           {"red", {0.5, 0.375, 0.125, 0.125}},
                                           {"blue", {0.375, 0.375, 0.125, 0.125}},
                                           {"yellow", {0.5, 0.25, 0.125, 0.125}}};
    if (k < 1 || k > 4) return colours[3];
    return colours[k - 1];
}

RaceEntrance::Point RaceEntrance::SpawnPoint(const TablePtr& selectedTrack, double a) {
    Point p{0, 20};
    TablePtr track = selectedTrack ? selectedTrack->GetTable("track") : nullptr;
    TablePtr spawn = track ? track->GetTable("spawn") : nullptr;
    // The catalogue may keep its numbers as texts; anything else is no position.
    auto read = [&spawn](const char* key, double& out) {
        if (!spawn) return;
        const Value v = spawn->Get(key);
        double n = 0;
        if (v.IsNumber() && std::isfinite(v.AsNumber()))
            out = v.AsNumber();
        else if (v.IsText() && ParseNumber(v.AsText(), n) && std::isfinite(n))
            out = n;
    };
    read("x", p.x);
    read("y", p.y);
    // The defaults are scaled as well, so a of 2 turns the default y of 20 into 10. Zero, negative
    // or non-finite a leaves the point undivided.
    if (a > 0 && std::isfinite(a)) {
        p.x /= a;
        p.y /= a;
    }
    return p;
}

std::vector<std::shared_ptr<const CharacterData>> RaceEntrance::PickBotCharacters(
    const std::vector<std::shared_ptr<const CharacterData>>& shuffled, const std::set<std::string>& taken,
    int places) {
    std::vector<std::shared_ptr<const CharacterData>> picked;
    std::set<std::string> used = taken;
    for (const auto& character : shuffled) {
        // Compared as int so that zero or negative places pick nobody.
        if (static_cast<int>(picked.size()) >= places) break;
        // The insert both tests and reserves the id, which keeps duplicates in the list from being
        // picked twice.
        if (!character || !character->SpawnForBots() || !used.insert(character->GetId()).second) continue;
        picked.push_back(character);
    }
    return picked;
}

void RaceEntrance::ShuffleCharacters(std::vector<std::shared_ptr<const CharacterData>>& characters,
                                     std::mt19937& random) {
    const int times = std::uniform_int_distribution<int>(2, 4)(random);
    for (int i = 0; i < times; ++i) std::shuffle(characters.begin(), characters.end(), random);
}

}  // namespace Vesk
