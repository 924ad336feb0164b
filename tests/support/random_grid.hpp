// Grids with random changes, for the renderer's tests.
#pragma once

#include <iterator>
#include <random>

#include "console/console_types.hpp"

namespace velmorantis::support {

// Overwrites random cells of its own copy of a grid, drawing from the caller's generator, so that
// an equal seed and grid give an equal result.
inline Grid randomGrid(std::mt19937& random, Grid grid, int changes) {
  const char32_t glyphs[] = {U' ', U'a', U'Z', U'7', U'─', U'│', U'┼', U'█', U'à', U'é', U'═'};
  for (int i = 0; i < changes; ++i) {
    // Rows and columns count from 1. Cells may repeat, so fewer than changes may differ.
    const int row = static_cast<int>(random() % kRows) + 1;
    const int column = static_cast<int>(random() % kColumns) + 1;
    grid[cellIndex(row, column)] =
        Cell{glyphs[random() % std::size(glyphs)], static_cast<std::uint8_t>(random() % 16)};
  }
  return grid;
}

}  // namespace velmorantis::support
