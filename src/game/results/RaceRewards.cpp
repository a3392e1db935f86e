/*
 * Turns one race's result into save data: medal counters, achievement steps, the ball prize and
 * the ingredient balance. FromOutcome fills the score and medal flags, the caller adds the track's
 * facts, and Grant does the rest in one pass. Counters live under the save data's "guids" table,
 * keyed by what GuidKey finds in the identifier table. Grant adds to stored values each time it
 * runs, so it must run once per race, and data_ must not be null.
 */
#include "game/results/RaceRewards.h"

#include <algorithm>

#include "engine/system/Util.h"
#include "game/progression/AchievementManager.h"
#include "game/save/DataTable.h"
#include "platform/Log.h"

namespace Vesk {

RewardInput RewardInput::FromOutcome(const RaceOutcome& outcome) {
    RewardInput input;
    // The medal holders in an outcome default to index 0, so they mean nothing until a player
    // index exists to compare them with.
    if (!outcome.player) return input;
    std::size_t player = *outcome.player;
    input.score = outcome.playerFinalScore;
    input.timeMedal = outcome.timeMedal == player;
    input.ingredientMedal = outcome.ingredientMedal == player;
    input.winner = outcome.winner == player;
    return input;
}

RaceRewards::RaceRewards(TablePtr data, TablePtr guids, AchievementManager* achievements,
                         std::function<int(int, int)> random)
    : data_(std::move(data)),
      guids_(std::move(guids)),
      achievements_(achievements),
      random_(std::move(random)) {}

int RaceRewards::Random(int lo, int hi) const {
    return random_ ? random_(lo, hi) : Util::RandomInt(lo, hi);
}

void RaceRewards::Step(const std::string& first, const std::string& second,
                       std::optional<std::string> subKey) {
    if (achievements_) achievements_->IncrementAchievementByStep(first, second, std::move(subKey));
}

// A null table, an unknown name and an empty guid all end as "", which callers must check before
// using the key.
std::string RaceRewards::GuidKey(const std::string& identifierName) const {
    TablePtr entry = guids_ ? guids_->GetTable(identifierName) : nullptr;
    std::string guid = entry ? entry->GetText("guid") : "";
    return guid.empty() ? "" : "guid_" + guid;
}

double RaceRewards::Count(const std::string& map, const std::string& identifierName) {
    std::string key = GuidKey(identifierName);
    if (key.empty()) {
        Log("RaceRewards: no identifier " + identifierName + ", its " + map + " counter is not kept");
        return 0;
    }
    // Ensure creates missing tables, so a fresh save starts counting from 0.
    TablePtr counters = data_->Ensure("guids")->Ensure(map);
    double before = counters->GetNumber(key, 0);
    counters->Set(key, before + 1);
    return before;
}

RewardGrant RaceRewards::Grant(const RewardInput& in) {
    RewardGrant g;
    const std::string track = in.areaUid + "_" + in.trackUid;
    const std::string medal = "medal_" + track + "_";
    const int scale = in.isLong ? 2 : 1;

    if (in.timeMedal) {
        g.timeBonus = 15 * scale;
        if (!in.trackLocked) {
            Count("medals", medal + "time");
            Step("gotMedal", "time");
        }
    }
    if (in.ingredientMedal) {
        g.ingredientBonus = 15 * scale;
        if (!in.trackLocked) {
            Count("medals", medal + "ingredients");
            Step("gotMedal", "ingredients");
        }
    }
    // A locked track skips only the counter here; the victory and run steps still go out.
    if (in.winner) {
        g.winBonus = 20 * scale;
        if (!in.trackLocked) Count("medals", medal + "win");
        Step("gotMedal", "victory");
        Step("winRun", "all");
        Step("winRun", "track", track);
    }
    if (in.timeMedal && in.ingredientMedal && in.winner) Step("gotMedal", "all");
    // Winning with neither medal is possible because the final score mixes both. With times 50000,
    // 55000 and 60000 ms and scores 10, 90 and 100, the finals are 16, 113 and 100, so the middle
    // runner wins.
    if (!in.timeMedal && !in.ingredientMedal && in.winner) Step("worst", "winner");

    TablePtr player = data_->Ensure("player");
    if (in.ballModeEnding) {
        const int d = std::clamp(in.ballDifficulty, 1, 4);
        g.ballPrize = true;
        // A roll of 4 or 5 gives jam, anything lower gives ingredients. The first ball medal
        // overrides the roll with 5, so it brings jam.
        int r = Random(1, 5);
        std::string key = GuidKey(medal + "ball");
        TablePtr medals = data_->Ensure("guids")->Ensure("medals");
        if (key.empty() || medals->GetNumber(key, 0) <= 0) {
            Step("ballmedal", "all");
            r = 5;
            g.firstBallPrize = true;
            if (!key.empty()) medals->Set(key, 1);
        } else {
            Count("medals", medal + "ball");
        }
        // Difficulty 3 offers 300 ingredients, or on a jam prize 3 jam the first time and 1 to 3
        // later. Jam replaces the ingredients, hence the reset to 0 before the bonus is summed.
        g.ballIngredients = d * 100;
        if (r >= 4) {
            g.jamPrize = true;
            g.jam = g.firstBallPrize ? d : Random(1, d);
            g.ballIngredients = 0;
            for (const char* k : {"jam", "boughtJam", "totalJam"})
                player->Set(k, player->GetNumber(k, 0) + g.jam);
        }
    }

    g.race = in.score;
    g.bonus = g.timeBonus + g.ingredientBonus + g.winBonus + g.ballIngredients;
    long long gained = g.race + g.bonus;
    // Only the race score is doubled, not the bonuses. Score 120 with a time medal and a win on a
    // long track has bonus 30 + 40 = 70, so 190 is gained, or 310 when doubled.
    if (in.doubleScore) {
        g.doubled = true;
        gained += g.race;
    }
    g.ingredientsBefore = static_cast<long long>(player->GetNumber("ingredients", 0));
    g.ingredientsAfter = g.ingredientsBefore + gained;
    player->Set("ingredients", g.ingredientsAfter);
    // A save without a running total is seeded with the new balance, which already holds this
    // race's gain; adding the gain again would count it twice.
    if (player->Has("totalIngredients"))
        player->Set("totalIngredients",
                    player->GetNumber("totalIngredients", 0) + static_cast<double>(gained));
    else
        player->Set("totalIngredients", g.ingredientsAfter);

    Count("finished", track);
    // Written last so that the finish counter is in the same save. A failed write is only reported
    // in the grant; the changes in memory stay.
    g.written = WriteSaveData(data_);
    return g;
}

}  // namespace Vesk
