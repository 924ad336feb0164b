#include "console/renderer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <string>
#include <string_view>

#include "support/random_grid.hpp"
#include "text/utf8.hpp"

namespace velmorantis {
namespace {

using support::randomGrid;

// A terminal that knows, besides each cell's glyph, which cells another
// cell's glyph has reached into since they were last painted. Like the
// emulators, it draws each run of characters between two controls over
// its background in one go, so every glyph's edge reaches into its
// neighbours in the run. A clipping terminal cuts glyphs off at the run's
// ends; in one that does not, a block or box-drawing glyph also reaches
// into the cell after the run.
struct SmudgingTerminal {
  bool clipping = true;
  int row = 1;
  int column = 1;
  std::array<char32_t, kRows * kColumns> glyphs{};
  std::array<bool, kRows * kColumns> smudged{};
  int runEnd = 0;  // column after the current run's last cell; 0 = no run
  char32_t last = U' ';

  SmudgingTerminal() { glyphs.fill(U' '); }

  void feed(std::string_view bytes) {
    while (!bytes.empty()) {
      const auto c = static_cast<unsigned char>(bytes[0]);
      if (c == 0x1B) {
        endRun();
        std::size_t end = 2;
        while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
        control(bytes.substr(2, end - 2), bytes[end]);
        bytes.remove_prefix(end + 1);
      } else if (c < 0x20) {
        endRun();
        if (c == '\n') ++row;
        if (c == '\r') column = 1;
        if (c == '\b' && column > 1) --column;
        bytes.remove_prefix(1);
      } else {
        const Utf8Sequence glyph = frontUtf8(bytes);
        put(glyph.codePoint);
        bytes.remove_prefix(glyph.length);
      }
    }
    endRun();
  }

  void control(std::string_view parameters, char final) {
    int numbers[2] = {0, 0};
    int which = 0;
    for (char c : parameters) {
      if (c == ';') which = 1;
      if (c >= '0' && c <= '9') numbers[which] = numbers[which] * 10 + (c - '0');
    }
    const int count = numbers[0] == 0 ? 1 : numbers[0];
    switch (final) {
      case 'H':
        row = count;
        column = numbers[1] == 0 ? 1 : numbers[1];
        break;
      case 'G': column = count; break;
      case 'A': row -= count; break;
      case 'B': row += count; break;
      case 'C': column += count; break;
      case 'D': column -= count; break;
      case 'J':
        glyphs.fill(U' ');
        smudged.fill(false);
        break;
      default: break;  // colours and modes
    }
  }

  std::size_t at(int c) const { return cellIndex(row, c); }

  void put(char32_t glyph) {
    ASSERT_TRUE(row >= 1 && row <= kRows && column >= 1 && column <= kColumns)
        << row << "," << column;
    const bool inRun = runEnd == column && column > 1;
    glyphs[at(column)] = glyph;
    smudged[at(column)] = inRun && last != U' ';
    if (inRun && glyph != U' ') smudged[at(column - 1)] = true;
    last = glyph;
    runEnd = column + 1;
    if (column < kColumns) ++column;  // autowrap is off
  }

  void endRun() {
    if (!clipping && runEnd != 0 && mayOverhang(last) && runEnd <= kColumns) {
      smudged[at(runEnd)] = true;
    }
    runEnd = 0;
    last = U' ';
  }
};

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

TEST(Renderer, NoCellKeepsAnythingOfAGlyphBesideIt) {
  for (bool clipping : {true, false}) {
    SCOPED_TRACE(clipping ? "clipping" : "not clipping");
    std::mt19937 random(3);
    SmudgingTerminal terminal;
    terminal.clipping = clipping;
    RenderState state;
    state.solidBlocks = false;  // blocks as glyphs, the ones that reach beyond their cells
    Grid grid{};
    for (int frame = 0; frame < 300; ++frame) {
      grid = randomGrid(random, grid, static_cast<int>(random() % 40));
      std::string out;
      renderFrame(grid, state, out);
      terminal.feed(out);
      for (int row = 1; row <= kRows; ++row) {
        for (int column = 1; column <= kColumns; ++column) {
          const std::size_t i = cellIndex(row, column);
          ASSERT_EQ(terminal.glyphs[i], grid[i].glyph) << frame << ": " << row << "," << column;
          // No blank shows anything of a glyph beside it, but where the
          // terminal lets the glyph now on its left reach beyond its run.
          const bool byItsNeighbour = column > 1 && mayOverhang(grid[i - 1].glyph);
          if (grid[i].glyph != U' ') continue;
          ASSERT_TRUE(!terminal.smudged[i] || (!clipping && byItsNeighbour))
              << frame << ": " << row << "," << column;
        }
      }
    }
  }
}

TEST(Renderer, AFullRepaintBeginsWithARealEraseOnBlack) {
  const std::pair<ColourDepth, const char*> depths[] = {
      {ColourDepth::k16, "\x1b[0m\x1b[40m\x1b[2J"},
      {ColourDepth::k256, "\x1b[0m\x1b[48;5;16m\x1b[2J"},
      {ColourDepth::k24Bit, "\x1b[0m\x1b[48;2;0;0;0m\x1b[2J"}};
  for (const auto& [depth, erase] : depths) {
    RenderState state;
    state.depth = depth;
    std::string out;
    renderFrame(Grid{}, state, out);
    EXPECT_EQ(out.rfind(erase, 0), 0u);
  }
}

// The byte goals of the two changes the program makes most: one cell,
// and the focus moving from one box of the form to the next.
TEST(Renderer, ChangesCostFewBytes) {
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

  for (ColourDepth depth : {ColourDepth::k16, ColourDepth::k256, ColourDepth::k24Bit}) {
    SCOPED_TRACE(static_cast<int>(depth));
    const bool trueColour = depth == ColourDepth::k24Bit;
    RenderState form;
    form.depth = depth;
    Grid boxes{};
    const auto box = [&](int row, int colour, char32_t mark) {
      const auto c = static_cast<std::uint8_t>(colour);
      boxes[cellIndex(row, 22)] = {U'[', c};
      boxes[cellIndex(row, 23)] = {mark, c};
      boxes[cellIndex(row, 24)] = {U']', c};
    };
    box(12, 14, U'X');
    box(13, 15, U' ');
    renderFrame(boxes, form, out);
    for (int move = 0; move < 4; ++move) {
      const bool down = move % 2 == 0;
      box(12, down ? 15 : 14, U'X');
      box(13, down ? 14 : 15, U' ');
      out.clear();
      renderFrame(boxes, form, out);
      EXPECT_LE(out.size(), trueColour ? 64u : 40u) << move;
    }
  }
}

TEST(Renderer, ColoursMapByColourNotByNumber) {
  const int expected[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(ansiForeground(pc), expected[pc]) << pc;
  std::string out;
  appendForeground(out, 6, ColourDepth::k24Bit);
  appendForeground(out, 7, ColourDepth::k24Bit);
  appendForeground(out, 12, ColourDepth::k16);
  appendForeground(out, 7, ColourDepth::k256);
  appendBackground(out, 12, ColourDepth::k16);
  appendBackground(out, 4, ColourDepth::k16);
  appendBackground(out, 9, ColourDepth::k256);
  EXPECT_EQ(out,
            "\x1b[38;2;170;85;0m\x1b[38;2;170;170;170m\x1b[91m\x1b[38;5;248m\x1b[101m\x1b[41m"
            "\x1b[48;5;63m");
}

// The 256-colour table is the nearest entry of the cube and the ramp to
// each PC shade, as computed here, with its distance.
TEST(Renderer, The256ColourEntriesAreTheNearest) {
  std::vector<std::uint32_t> entries;
  constexpr int kLevels[] = {0, 95, 135, 175, 215, 255};
  for (int r : kLevels)
    for (int g : kLevels)
      for (int b : kLevels) entries.push_back(static_cast<std::uint32_t>(r << 16 | g << 8 | b));
  for (int i = 0; i < 24; ++i) {
    const int v = 8 + 10 * i;
    entries.push_back(static_cast<std::uint32_t>(v << 16 | v << 8 | v));
  }
  const auto distance = [](std::uint32_t a, std::uint32_t b) {
    double sum = 0;
    for (int shift : {16, 8, 0}) {
      const double d =
          static_cast<double>((a >> shift) & 255) - static_cast<double>((b >> shift) & 255);
      sum += d * d;
    }
    return std::sqrt(sum);
  };
  for (std::size_t pc = 0; pc < 16; ++pc) {
    std::size_t nearest = 0;
    for (std::size_t i = 1; i < entries.size(); ++i) {
      if (distance(entries[i], kPcPalette[pc]) < distance(entries[nearest], kPcPalette[pc]))
        nearest = i;
    }
    EXPECT_EQ(k256Palette[pc].index, static_cast<int>(nearest) + 16) << pc;
    EXPECT_EQ(k256Palette[pc].rgb, entries[nearest]) << pc;
    EXPECT_NEAR(k256Palette[pc].distance, distance(entries[nearest], kPcPalette[pc]), 0.05) << pc;
  }
}

TEST(Renderer, WithoutUtf8GlyphsGoOutAsAsciiStandIns) {
  std::string out;
  for (char32_t glyph : {U'─', U'│', U'┼', U'═', U'█', U'à', U'é', U'x'})
    appendGlyph(out, glyph, false);
  EXPECT_EQ(out, "-|+=#aex");
}

}  // namespace
}  // namespace velmorantis
