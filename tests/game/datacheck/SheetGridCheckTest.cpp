#include <gtest/gtest.h>

#include "game/datacheck/SheetGridCheck.h"

namespace Vesk::datacheck {
namespace {

TEST(SheetGridCheck, CellsMustLieOnTheSheetsGrid) {
    struct Case {
        const char* texture;
        Rect cell;
        const char* problem;  // a part of the problem's text; null: no problem
    } cases[] = {
        // The medal sheet is three across, four down.
        {"medals.png", {0, 0.75, 0.333333333, 0.25}, nullptr},
        {"medals.png", {0.666666667, 0, 0.333333333, 0.25}, nullptr},
        {"medals.png", {0, 0, 1, 1}, nullptr},  // the whole sheet is on its grid
        // Cut as if it were an 8 x 8 sheet: fragments.
        {"medals.png", {0.625, 0.125, 0.125, 0.125}, "does not lie on the sheet's grid"},
        {"medals.png", {0.333, 0.75, 0.333, 0.25}, "does not lie on the sheet's grid"},
        {"medals.png", {0.666666667, 0.75, 0.666666667, 0.25}, "reaches past the sheet's edge"},
        {"medals.png", {0, 0, 0, 0.25}, "covers no whole cell"},
        {"items.png", {0.375, 0.25, 0.125, 0.125}, nullptr},
        {"items.png", {0.375, 0.25, 0.1, 0.125}, "does not lie on the sheet's grid"},
        // A texture that is no sheet of the table is not judged.
        {"ui/panel.png", {0.1, 0.2, 0.3, 0.4}, nullptr},
    };
    for (const auto& c : cases) {
        auto problem = CheckCellOnGrid(c.texture, c.cell);
        if (!c.problem) {
            EXPECT_FALSE(problem) << c.texture << " " << c.cell.x << ": " << problem.value_or("");
            continue;
        }
        ASSERT_TRUE(problem) << c.texture << " " << c.cell.x;
        EXPECT_NE(problem->find(c.problem), std::string::npos) << *problem;
        EXPECT_NE(problem->find(c.texture), std::string::npos) << "names the sheet: " << *problem;
    }
}

TEST(SheetGridCheck, TheSheetsPictureDividesIntoItsCells) {
    EXPECT_FALSE(CheckSheetSize("medals.png", 288, 384));
    EXPECT_TRUE(CheckSheetSize("medals.png", 768, 766));
    EXPECT_TRUE(CheckSheetSize("medals.png", 0, 0));
    EXPECT_FALSE(CheckSheetSize("ui/panel.png", 7, 3));
}

TEST(SheetGridCheck, TheCodesCellsAreOnTheirSheets) {
    const auto cells = CodeCells();
    ASSERT_FALSE(cells.empty());
    for (const auto& c : cells) {
        ASSERT_NE(FindSheetGrid(c.texture), nullptr) << c.where;
        EXPECT_FALSE(CheckCellOnGrid(c.texture, c.cell)) << c.where;
    }
}

}  // namespace
}  // namespace Vesk::datacheck
