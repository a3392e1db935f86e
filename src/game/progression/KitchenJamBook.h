#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Value.h"

namespace Vesk {

// One most-jam board as the game service gives it.
struct MostJamBoard {
    struct Row {
        std::string name;
        double totalJam = 0;
    };
    std::string label;
    std::vector<Row> rows;
    int rank = 0;      // the player's place; 0: none
    double score = 0;  // the player's score on the board
};

// The book's texts, ready for its labels.
struct JamBookPage {
    std::string head;
    std::vector<std::string> holders;  // "<i>. <name>", at most ten
    std::vector<std::string> jams;
    int highlightRow = 0;  // 1-based row drawn in the player's colour; 0: none
    std::string you, yourJam;
    bool showNoData = false;
    bool showLogin = false;
    std::string noData;
};

// The jar-count hint and its reward offer.
struct MammaHint {
    std::string current;  // "<n>/100", or n from 100 on
    bool reached = false;
    std::string rewardCharacter;  // the character offered; "" when no offer is made
    std::string offerKey;         // the reward's guid
};

// What the most-jam book shows, without a screen: its board type, the fetch with its at most two
// refreshes, the page texts and the jar-count hint.
class KitchenJamBook {
public:
    static constexpr double kMammaUnlockCost = 100;
    static constexpr std::size_t kMaxNameBytes = 24;
    static constexpr int kRows = 10;

    // The saved board type: "social" or "public" (absent or anything else: "public").
    static std::string BoardType(const TablePtr& data);
    // Keeps the type under guids.leaderboardType.guid_TotalJam; the caller writes the save data.
    static void SaveBoardType(const TablePtr& data, const std::string& type);

    // The board to show: fetched, and fetched again after a refresh while it has at most one row
    // and the player's score on it is below `cooked`; at most two refreshes, the first with the
    // flags false and true, the second with none.
    static MostJamBoard Fetch(const std::function<MostJamBoard()>& fetch,
                              const std::function<void(bool, bool)>& refresh, double cooked);

    // The page for a board. `yourBest` is the caption of the player's own line; `toSeeTop` and
    // `notTopScore` the messages of a board without rows, signed out and signed in.
    static JamBookPage Page(const MostJamBoard& board, bool signedIn, const std::string& yourBest,
                            const std::string& toSeeTop, const std::string& notTopScore);

    // A player's name as plain text for a label: no control characters or broken UTF-8, at most
    // `maxBytes` bytes, cut between characters.
    static std::string PlainName(const std::string& raw, std::size_t maxBytes = kMaxNameBytes);

    // The hint for the jam cooked so far (totalJam - boughtJam). `reward(name)` gives the reward
    // of an achievement definition (nothing: no definition or no reward); `built` says whether
    // the achievement manager is in place.
    static MammaHint Hint(const TablePtr& data, const TablePtr& guids, bool built,
                          const std::function<std::optional<std::string>(const std::string&)>& reward);
};

}  // namespace Vesk
