/*
 * Scans both grids once, row by row, and reduces each row to its first and last changed column,
 * which widens the open region or starts another.
 */
#include "console/cell_regions.hpp"

namespace velmorantis {

std::vector<CellRegion> changedRegions(const Grid& shown, const Grid& grid) {
  std::vector<CellRegion> regions;
  bool open = false;  // the last region takes the next changed row
  for (int row = 1; row <= kRows; ++row) {
    // 0 stands for no change found yet, as columns start at 1.
    int left = 0;
    int right = 0;
    for (int column = 1; column <= kColumns; ++column) {
      if (shown[cellIndex(row, column)] == grid[cellIndex(row, column)]) continue;
      if (left == 0) left = column;
      right = column;
    }
    if (left == 0) {
      open = false;
      continue;
    }
    if (open) {
      CellRegion& region = regions.back();
      region.bottom = row;
      // Changes at columns 40, 5 and 60 in rows 10 to 12 end as columns 5 to 60.
      if (left < region.left) region.left = left;
      if (right > region.right) region.right = right;
    } else {
      regions.push_back({row, row, left, right});
      open = true;
    }
  }
  return regions;
}

}  // namespace velmorantis
