#pragma once

#include <optional>
#include <string>
#include <vector>

#include "game/ui/Rect.h"

namespace Vesk::datacheck {

// A sheet whose pictures sit in equal cells: how many across and down.
struct SheetGrid {
    std::string texture;
    int columns = 1;
    int rows = 1;
};

// The sheets the game cuts by cell, with their grids.
const std::vector<SheetGrid>& SheetGrids();
const SheetGrid* FindSheetGrid(const std::string& texture);

// What is wrong with cutting `cell` (fractions of the sheet) from `texture`: its edges must lie on
// the sheet's grid lines and it must cover at least one cell. Nothing when it fits, or when the
// texture is no sheet of the table.
std::optional<std::string> CheckCellOnGrid(const std::string& texture, const Rect& cell);

// What is wrong with the sheet's picture of `width` by `height` pixels: its grid must divide it
// into whole pixels. Nothing when it does or the texture is no sheet.
std::optional<std::string> CheckSheetSize(const std::string& texture, int width, int height);

// The cells that the game's code cuts from sheets, each with the place that names it.
struct CodeCell {
    std::string where;
    std::string texture;
    Rect cell;
};
std::vector<CodeCell> CodeCells();

}  // namespace Vesk::datacheck
