// The parts of the grid that changed since a device was last shown, as
// rectangles of whole rows' changed columns: a device that writes cells
// (the Windows console's cell interface) writes each rectangle at once.
#pragma once

#include <vector>

#include "console/console_types.hpp"

namespace velmorantis {

// Rows top..bottom and columns left..right, 1-based and inclusive.
struct CellRegion {
  int top = 1;
  int bottom = kRows;
  int left = 1;
  int right = kColumns;
  bool operator==(const CellRegion&) const = default;
};

// A run of rows that each changed becomes one region spanning the columns
// any of them changed in; an unchanged row ends the run. Fewer, larger
// writes cost less than one per cell, and the unchanged cells a region
// holds are written as they already show.
std::vector<CellRegion> changedRegions(const Grid& shown, const Grid& grid);

}  // namespace velmorantis
