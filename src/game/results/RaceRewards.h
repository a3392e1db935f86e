#pragma once

#include <functional>
#include <string>

#include "engine/core/Value.h"
#include "game/results/Scoring.h"

namespace Vesk {

class AchievementManager;

// What one race hands to its rewards. The medal flags say whether the local player's runner holds
// each medal; they come from runner identity (see FromOutcome), never from names.
struct RewardInput {
    long long score = 0;  // the player's final score
    bool timeMedal = false;
    bool ingredientMedal = false;
    bool winner = false;
    bool trackLocked = false;  // a locked track counts no time, ingredient or win medal
    bool isLong = false;       // a long track doubles the medal bonuses
    int ballDifficulty = 2;    // 1 to 4
    bool ballModeEnding = false;
    bool doubleScore = false;  // a video watched before the race doubles the score
    std::string areaUid;
    std::string trackUid;

    // The player's final score and medal flags from a scored race; no player: nothing held.
    static RewardInput FromOutcome(const RaceOutcome& outcome);
};

// What was granted, for the total-score board to show.
struct RewardGrant {
    int timeBonus = 0;
    int ingredientBonus = 0;
    int winBonus = 0;
    bool ballPrize = false;
    bool firstBallPrize = false;
    bool jamPrize = false;
    int ballIngredients = 0;  // B
    int jam = 0;              // J
    long long bonus = 0;      // T + I + W + B
    long long race = 0;       // S
    bool doubled = false;
    long long ingredientsBefore = 0;
    long long ingredientsAfter = 0;  // every ingredient of this race included, the doubled S too
    bool written = false;            // the save data reached the disk
};

// Grants a race's rewards into the save data and writes the whole save data at once, so leaving
// the race early loses nothing already earned.
class RaceRewards {
public:
    // `achievements` null: the achievement manager is not in place yet and steps are skipped.
    // `random(lo, hi)` gives a uniform whole number; empty: the game's generator.
    RaceRewards(TablePtr data, TablePtr guids, AchievementManager* achievements,
                std::function<int(int, int)> random = {});

    RewardGrant Grant(const RewardInput& input);

    // "guid_" followed by the identifier's guid; "" when GUIDS has no such name.
    std::string GuidKey(const std::string& identifierName) const;

    // Texture cells of the ball prize in the reward sprite's sheet.
    static constexpr double kPrizeCellX = 0.9375, kPrizeCellWidth = 0.0625, kPrizeCellHeight = 0.142857143;
    static constexpr double kIngredientCellY = 0.142857143, kJamCellY = 0;

private:
    void Step(const std::string& first, const std::string& second, std::optional<std::string> subKey = {});
    // +1 on the counter of the identifier in the map `guids.<map>`; answers the value before.
    double Count(const std::string& map, const std::string& identifierName);
    int Random(int lo, int hi) const;

    TablePtr data_;
    TablePtr guids_;
    AchievementManager* achievements_;
    std::function<int(int, int)> random_;
};

}  // namespace Vesk
