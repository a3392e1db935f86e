#pragma once

#include <string>
#include <vector>

namespace Vesk {

// One records table as the records boards show it: rows best first and the player's own entry.
struct RecordsTable {
    struct Row {
        std::string name;
        std::string time;   // race time text
        std::string score;  // the ingredient score as the metadata gives it
    };
    struct Current {
        std::string time = "00:00:00";  // "00:00:00" until a board was read
        std::string score = "0";
        int rank = 0;  // 0: not on the board
    };
    std::vector<Row> rows;
    Current currentGpgs;
    std::string label;
};

// The most-jam book's table: rows best first and the player's own entry.
struct MostJamTable {
    struct Row {
        std::string name;
        double totalJam = 0;
    };
    struct Current {
        double score = 0;
        int rank = 0;
    };
    std::vector<Row> rows;
    Current currentGpgs;
    std::string label;
};

}  // namespace Vesk
