#include "screen/renderer.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/random_grid.hpp"

namespace velmorantis {
namespace {

using support::randomGrid;

TEST(Renderer, FlushingTwiceWritesNothingTheSecondTime) {
  std::mt19937 random(7);
  const Grid grid = randomGrid(random, Grid{}, 500);
  RenderState state;
  std::string out;
  renderFrame(grid, state, out);
  EXPECT_FALSE(out.empty());
  out.clear();
  renderFrame(grid, state, out);
  EXPECT_EQ(out, "");
}

TEST(Renderer, AnIsolatedChangedCellCostsAtMostSixteenBytes) {
  RenderState state;
  std::string out;
  Grid grid{};
  renderFrame(grid, state, out);
  for (int row : {1, 9, 43}) {
    for (int column : {1, 42, 80}) {
      grid[cellIndex(row, column)] = Cell{U'█', 15};
      out.clear();
      renderFrame(grid, state, out);
      EXPECT_LE(out.size(), 16u) << row << "," << column;
      grid[cellIndex(row, column)] = Cell{};
      renderFrame(grid, state, out);
    }
  }
}

TEST(Renderer, ColoursMapByColourNotByNumber) {
  const int expected[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(ansiForeground(pc), expected[pc]) << pc;
}

TEST(Renderer, WithoutUtf8GlyphsGoOutAsAsciiStandIns) {
  std::string out;
  for (char32_t glyph : {U'─', U'│', U'┼', U'═', U'█', U'à', U'é', U'x'})
    appendGlyph(out, glyph, false);
  EXPECT_EQ(out, "-|+=#aex");
}

}  // namespace
}  // namespace velmorantis
