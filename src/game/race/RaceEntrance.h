#pragma once

#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "game/ui/Rect.h"

namespace Vesk {

class CharacterData;

// The planning behind the runners' entrance and start: where they stand, which characters the
// bots take, how long the waits are, and where finishers line up.
class RaceEntrance {
public:
    // A runner's colour: the name its marker, progress dot and HUD name label go by, and the
    // marker's cell in "items.png".
    struct RunnerColour {
        std::string color;
        Rect rect;
    };
    // Where runners appear before they walk in, in normalized units.
    struct Point {
        double x = 0;
        double y = 0;
    };

    // One runner of the race as the entrance sees it.
    struct Entry {
        std::string name;
        std::shared_ptr<const CharacterData> character;
        bool bot = false;
        bool remote = false;  // has a game-service participant id
    };

    // Entrance places for `count` runners, bottom of the stack first: start x - d(n-1), ..., start x
    // with d = 20/(n+1); the player takes the top (start x), opponents the next ones down.
    static std::vector<double> EntrancePlaces(double startX, int count);
    // Finish line-up slots: finish x + k*s for k = 1..n, s = 40/(3n) + 1.
    static std::vector<double> FinishSlots(double finishX, int count);
    // Fills the players list with bots from the shuffled characters (not taken, allowed to run
    // as bots) up to `participantCount`, first lowered to players + runs; answers the count of
    // runners there will be.
    static int AddBots(std::vector<Entry>& players,
                       const std::vector<std::shared_ptr<const CharacterData>>& characters,
                       int participantCount, int runCount, bool botsAllowed);
    // How long to wait before the next opponent walks in, in ms: 1000 to 2000.
    static double NextArrivalWait(std::mt19937& random);
    // Takes a run out of the list at random; -1 when none is left.
    static int DrawRun(std::mt19937& random, std::size_t runCount);
    // Walk-in time of an opponent: 2000 ms, 800 while skip is set; the walk to the start: 2000, 500.
    static double WalkInMs(bool skip) { return skip ? 800 : 2000; }
    static double WalkToStartMs(bool skip) { return skip ? 500 : 2000; }
    // Vertical offset of the k-th opponent (k from 1) from the player.
    static double OpponentYOffset(int opponentsSoFar) { return 0.1 * (opponentsSoFar + 1); }
    // The colour of the k-th runner (k from 1; the player is 1): green, red, blue, yellow. Any
    // other k gets the yellow one.
    static const RunnerColour& Colour(int k);
    // The spawn point of the selected-track record (`selectedTrack` of the run-time table): its
    // track's `spawn` x (default 0) and y (default 20), divided by the aspect coefficient `a`.
    static Point SpawnPoint(const TablePtr& selectedTrack, double a);
    // Up to `places` characters for bots, in the shuffled order: none that is `taken` (the ids of
    // the players' characters) or that may not run as a bot.
    static std::vector<std::shared_ptr<const CharacterData>> PickBotCharacters(
        const std::vector<std::shared_ptr<const CharacterData>>& shuffled, const std::set<std::string>& taken,
        int places);
    // The shuffles of the character list before a race: 2, 3 or 4.
    static void ShuffleCharacters(std::vector<std::shared_ptr<const CharacterData>>& characters,
                                  std::mt19937& random);
};

}  // namespace Vesk
