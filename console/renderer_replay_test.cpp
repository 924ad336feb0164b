#include "console/renderer.hpp"

#include <gtest/gtest.h>
#include <vterm.h>

#include <memory>
#include <random>
#include <string>

#include "support/random_grid.hpp"
#include "text/utf8.hpp"

namespace velmorantis {
namespace {

using support::randomGrid;

// A real terminal emulator the bytes are replayed through.
struct Emulator {
  std::unique_ptr<VTerm, void (*)(VTerm*)> vt{vterm_new(kRows, kColumns), vterm_free};
  VTermScreen* screen = nullptr;

  Emulator() {
    vterm_set_utf8(vt.get(), 1);
    screen = vterm_obtain_screen(vt.get());
    vterm_screen_reset(screen, 1);
  }
  void feed(const std::string& bytes) { vterm_input_write(vt.get(), bytes.data(), bytes.size()); }
  VTermScreenCell cell(int row, int column) const {
    VTermScreenCell c{};
    vterm_screen_get_cell(screen, VTermPos{row - 1, column - 1}, &c);
    return c;
  }
};

// A colour as the emulator holds it: the ANSI number's index with 16
// colours, the cube or ramp entry with 256, the PC shade in 24 bits.
void expectColour(const VTermColor& got, int pc, ColourDepth depth, int row, int column) {
  switch (depth) {
    case ColourDepth::k16: {
      ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&got)) << row << "," << column;
      const int ansi = ansiForeground(pc);
      ASSERT_EQ(got.indexed.idx, ansi >= 90 ? ansi - 90 + 8 : ansi - 30) << row << "," << column;
      break;
    }
    case ColourDepth::k256:
      ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&got)) << row << "," << column;
      ASSERT_EQ(got.indexed.idx, k256Palette[static_cast<std::size_t>(pc)].index)
          << row << "," << column;
      break;
    case ColourDepth::k24Bit: {
      ASSERT_TRUE(VTERM_COLOR_IS_RGB(&got)) << row << "," << column;
      const std::uint32_t rgb = static_cast<std::uint32_t>(got.rgb.red) << 16 |
                                static_cast<std::uint32_t>(got.rgb.green) << 8 | got.rgb.blue;
      ASSERT_EQ(rgb, kPcPalette[static_cast<std::size_t>(pc)]) << row << "," << column;
      break;
    }
  }
}

// The grid as the emulator shows it: glyph, and colour for what is not
// blank; a block is a blank on a background of its colour, every other
// cell on black.
void expectShows(const Emulator& emulator, const Grid& grid, ColourDepth depth) {
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const Cell& want = grid[cellIndex(row, column)];
      const VTermScreenCell got = emulator.cell(row, column);
      const char32_t glyph = got.chars[0] == 0 ? U' ' : got.chars[0];
      const bool block = want.glyph == U'█';
      ASSERT_EQ(glyph, block ? U' ' : want.glyph) << row << "," << column;
      ASSERT_FALSE(VTERM_COLOR_IS_DEFAULT_BG(&got.bg)) << "background of " << row << "," << column;
      expectColour(got.bg, block ? want.colour : 0, depth, row, column);
      ASSERT_FALSE(got.attrs.bold);
      if (want.glyph != U' ' && !block) expectColour(got.fg, want.colour, depth, row, column);
    }
  }
}

TEST(Renderer, IncrementalFramesShowWhatAFullRepaintShows) {
  for (ColourDepth depth : {ColourDepth::k16, ColourDepth::k256, ColourDepth::k24Bit}) {
    SCOPED_TRACE(static_cast<int>(depth));
    std::mt19937 random(42);
    Emulator incremental;
    RenderState state;
    state.depth = depth;
    Grid grid{};
    for (int frame = 0; frame < 200; ++frame) {
      grid = randomGrid(random, grid, frame % 10 == 0 ? 400 : static_cast<int>(random() % 30));
      std::string out;
      renderFrame(grid, state, out);
      incremental.feed(out);
      if (frame % 20 == 19) expectShows(incremental, grid, depth);
    }
    expectShows(incremental, grid, depth);

    Emulator full;
    RenderState fresh;
    fresh.depth = depth;
    std::string out;
    renderFrame(grid, fresh, out);
    full.feed(out);
    expectShows(full, grid, depth);
  }
}

TEST(Renderer, ALargerTerminalIsBlackBeyondTheGrid) {
  // Within the painted margin, and a terminal larger than it, where the
  // erase alone makes it black.
  const std::pair<int, int> sizes[] = {{50, 100}, {150, 400}};
  for (const auto& [rows, columns] : sizes) {
    SCOPED_TRACE(std::to_string(rows) + " x " + std::to_string(columns));
    Emulator big;
    big.vt.reset(vterm_new(rows, columns));
    vterm_set_utf8(big.vt.get(), 1);
    big.screen = vterm_obtain_screen(big.vt.get());
    vterm_screen_reset(big.screen, 1);
    RenderState state;
    state.terminalRows = rows;
    state.terminalColumns = columns;
    std::string out = "\x1b[?7l";
    renderFrame(Grid{}, state, out);
    big.feed(out);
    for (int row : {1, 43, 44, 129, 130, rows}) {
      for (int column : {1, 80, 81, 240, 241, columns}) {
        if (row > rows || column > columns) continue;
        const VTermScreenCell cell = big.cell(row, column);
        EXPECT_FALSE(VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) << row << "," << column;
      }
    }
  }
}

TEST(Renderer, AHugeReportedSizeCostsNoMoreThanTheMargin) {
  RenderState state;
  state.terminalRows = 2000;
  state.terminalColumns = 2000;
  Grid grid{};
  grid[cellIndex(43, 80)] = {U'x', 15};
  std::string out;
  renderFrame(grid, state, out);
  // The grid and three times its size of margin each way: some 31,000
  // blanks, where every cell of the size reported would be 4 million (and
  // 400 million for the 20000 x 20000 a terminal once reported).
  EXPECT_LT(out.size(), 48'000u);
  EXPECT_NE(out.find('x'), std::string::npos);
}

}  // namespace
}  // namespace velmorantis
