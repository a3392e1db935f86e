#pragma once

// The data check: reads every table and screen description of the game with the game's own readers
// and resolves every identifier name, file, texture (and the cells cut from it), animation name and
// translation key that the code names or the tables refer to, over the hand-written data of one
// folder together with what the build generated.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace Vesk::datacheck {

// One thing found: where (a data file, relative to the data folder, and the place in it) and what.
struct Finding {
    std::string where;
    std::string what;
    std::string Line() const { return where + ": " + what; }
};

struct Report {
    // Dangling references and broken rules, in the order the check met them; the first one is the
    // one to fix first.
    std::vector<Finding> problems;
    // Files the code names for parts of the game that are not built yet.
    std::vector<Finding> warnings;
    // What was looked at ("tables", "screens", "textures", ...) and how many, in check order.
    std::vector<std::pair<std::string, int>> counts;

    bool Ok() const { return problems.empty(); }
    int Count(const std::string& what) const;
    // "<n> tables, <n> screens, ..." from the counts.
    std::string Summary() const;
};

struct CheckOptions {
    // The hand-written data: a folder laid out like data/game.
    std::filesystem::path dataDir = "data/game";
    // Data roots (each holding data/game/...) that hold what the build generated; empty: those of
    // the game's default search roots ($FENNOK_DATA_ROOT, the working folder, the source and the
    // build folder) that hold generated data.
    std::vector<std::string> generatedRoots;
};

// Runs the whole check. The game's search paths, scene services and log sink are restored before
// it returns, so it can run inside another program (the tests).
Report CheckGameData(const CheckOptions& options);

// The default search roots that hold generated data (a marked texture set).
std::vector<std::string> GeneratedDataRoots();

// The names the game's code looks up, the same list for the check and its tests.
const std::vector<std::string>& CharacterAnimations();  // every runner's skeleton has these
const std::vector<std::string>& TextureSets();          // "540", "720", "1080"

}  // namespace Vesk::datacheck
