/*
 * Checks that rectangles cut from picture sheets match the sheets' cells, using a fixed table of
 * column and row counts. Both checks look the texture up with FindSheetGrid and return nothing for
 * a texture outside the table, so no result means either a fit or an unknown sheet. CodeCells
 * supplies the rectangles that come from code, in a form that can be passed on to CheckCellOnGrid.
 */
#include "game/datacheck/SheetGridCheck.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Value.h"
#include "game/results/GameInterfaceScore.h"

namespace Vesk::datacheck {

namespace {

// Rectangles are written with nine digits; an edge this close to a grid line is on it.
constexpr double kTolerance = 1e-4;

// How many grid steps `fraction` is, or -1 when it lies between grid lines.
int Steps(double fraction, int count) {
    // With 8 columns, 0.25 gives step 2, while 0.3 gives 2.4 and so -1. The tolerance is meant for
    // the fraction, so it is multiplied by the count just as the fraction is.
    const double steps = fraction * count;
    const double whole = std::round(steps);
    return std::abs(steps - whole) <= kTolerance * count ? static_cast<int>(whole) : -1;
}

std::string Quote(const std::string& s) {
    return "\"" + s + "\"";
}

std::string Cell(const Rect& c) {
    return FormatNumber(c.x) + " " + FormatNumber(c.y) + " " + FormatNumber(c.width) + " " +
           FormatNumber(c.height);
}

}  // namespace

const std::vector<SheetGrid>& SheetGrids() {
    // Built on first use and never changed afterwards, so the pointers FindSheetGrid returns into
    // it stay valid; callers do not own them.
    static const std::vector<SheetGrid> grids = {
        {"medals.png", 3, 4},         {"items.png", 8, 8},          {"menu-items.png", 8, 8},
        {"kitchen-items.png", 16, 7}, {"tutorial-items.png", 7, 1},
    };
    return grids;
}

const SheetGrid* FindSheetGrid(const std::string& texture) {
    const auto& grids = SheetGrids();
    auto it =
        std::find_if(grids.begin(), grids.end(), [&](const SheetGrid& g) { return g.texture == texture; });
    return it == grids.end() ? nullptr : &*it;
}

std::optional<std::string> CheckCellOnGrid(const std::string& texture, const Rect& cell) {
    const SheetGrid* grid = FindSheetGrid(texture);
    if (!grid) return std::nullopt;
    const int x = Steps(cell.x, grid->columns), w = Steps(cell.width, grid->columns);
    const int y = Steps(cell.y, grid->rows), h = Steps(cell.height, grid->rows);
    const std::string what = "cell " + Cell(cell) + " of " + Quote(texture) + " (a sheet of " +
                             std::to_string(grid->columns) + " x " + std::to_string(grid->rows) + " cells)";
    // Comes before the test for whole cells, since -1 would also be below 1 and give the wrong
    // message. A negative edge ends up here too.
    if (x < 0 || w < 0 || y < 0 || h < 0) return what + " does not lie on the sheet's grid";
    if (w < 1 || h < 1) return what + " covers no whole cell";
    // Adds whole steps and not fractions, so rounding cannot push a cell over the edge: in 3
    // columns, start 1 and width 2 fit, start 2 and width 2 do not.
    if (x + w > grid->columns || y + h > grid->rows) return what + " reaches past the sheet's edge";
    return std::nullopt;
}

std::optional<std::string> CheckSheetSize(const std::string& texture, int width, int height) {
    const SheetGrid* grid = FindSheetGrid(texture);
    if (!grid) return std::nullopt;
    // Zero leaves no remainder, so the sizes are first required to be positive. For the 3 x 4
    // medals, 300 x 400 divides evenly but 300 x 402 leaves 2 rows of pixels over.
    if (width > 0 && height > 0 && width % grid->columns == 0 && height % grid->rows == 0)
        return std::nullopt;
    return "sheet " + Quote(texture) + " of " + std::to_string(width) + " x " + std::to_string(height) +
           " pixels does not divide into " + std::to_string(grid->columns) + " x " +
           std::to_string(grid->rows) + " cells";
}

std::vector<CodeCell> CodeCells() {
    std::vector<CodeCell> cells;
    // The rectangles are asked of GameInterfaceScore instead of being repeated, so a change there
    // reaches this list by itself.
    for (const char* medal : {"time", "ingredients", "win"})
        cells.push_back({std::string("result card ") + medal + " medal", "medals.png",
                         GameInterfaceScore::MedalCell(medal)});
    return cells;
}

}  // namespace Vesk::datacheck
