/*
 * Compares changedRegions with rectangles worked out by hand, for cells set on a blank grid, then
 * checks on random pairs of grids that copying the regions over the old grid gives the new one.
 */
#include "console/cell_regions.hpp"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "support/random_grid.hpp"

namespace velmorantis {
namespace {

struct Change {
  int row;
  int column;
};

// Each listed cell differs from a default Grid by its glyph alone; rows and columns are 1-based,
// as cellIndex takes them.
Grid changed(std::initializer_list<Change> changes) {
  Grid grid{};
  for (const Change& change : changes) grid[cellIndex(change.row, change.column)].glyph = U'x';
  return grid;
}

TEST(CellRegions, RunsOfChangedRowsBecomeOneRegionEach) {
  struct Case {
    const char* name;
    Grid grid;
    std::vector<CellRegion> regions;
  };
  const Case cases[] = {
      {"nothing changed", Grid{}, {}},
      {"one cell", changed({{5, 7}}), {{5, 5, 7, 7}}},
      {"the corners of the grid",
       changed({{1, 1}, {kRows, kColumns}}),
       {{1, 1, 1, 1}, {kRows, kRows, kColumns, kColumns}}},
      {"two cells of a row", changed({{3, 2}, {3, 79}}), {{3, 3, 2, 79}}},
      {"rows next to each other: their columns joined",
       changed({{10, 40}, {11, 5}, {12, 60}}),
       {{10, 12, 5, 60}}},
      {"an unchanged row between",
       changed({{10, 40}, {12, 41}}),
       {{10, 10, 40, 40}, {12, 12, 41, 41}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(changedRegions(Grid{}, c.grid), c.regions);
  }
}

// A colour alone is a change: the console shows the attribute.
TEST(CellRegions, AColourAloneIsAChange) {
  Grid grid{};
  // The glyph stays a space, so only the colour in Cell's comparison can tell the two grids apart.
  grid[cellIndex(7, 9)].colour = 14;
  EXPECT_EQ(changedRegions(Grid{}, grid), (std::vector<CellRegion>{{7, 7, 9, 9}}));
}

// Written over what was shown, the regions make it the grid, and hold no
// row that did not change.
TEST(CellRegions, WrittenOverTheShownGridTheyMakeTheNewOne) {
  std::mt19937 random(33);
  // seed does not seed the engine, which is seeded once before the loop; it is randomGrid's last
  // argument and names the round in a failure.
  for (int seed = 1; seed <= 50; ++seed) {
    const Grid shown = support::randomGrid(random, Grid{}, 400);
    const Grid grid = support::randomGrid(random, shown, seed);
    // Starting from the old grid, a changed cell that no region covers keeps its old value and
    // fails the comparison below.
    Grid result = shown;
    for (const CellRegion& region : changedRegions(shown, grid)) {
      for (int row = region.top; row <= region.bottom; ++row) {
        bool rowChanged = false;
        for (int column = 1; column <= kColumns; ++column)
          rowChanged |= shown[cellIndex(row, column)] != grid[cellIndex(row, column)];
        EXPECT_TRUE(rowChanged) << "seed " << seed << ", row " << row;
        for (int column = region.left; column <= region.right; ++column)
          result[cellIndex(row, column)] = grid[cellIndex(row, column)];
      }
    }
    EXPECT_EQ(result, grid) << "seed " << seed;
  }
}

}  // namespace
}  // namespace velmorantis
