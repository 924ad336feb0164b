/*
 * Checks the bytes the renderer sends for a grid: that they paint the right picture, and that they
 * are few. The picture is judged by feeding them to a small terminal model, which tracks the
 * cursor, the glyphs and what a wide block glyph has spilled, and comparing it with the grid cell
 * by cell. The other tests look at the bytes themselves: their number, the opening of a full
 * repaint, and the colour and ASCII tables. A RenderState carries what was sent from one frame to
 * the next, so a test that wants a full repaint starts a new one, and one that measures a change
 * first draws a frame with the same state.
 */
#include "screen/renderer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "screen/utf8.hpp"
#include "support/random_grid.hpp"

namespace velmorantis {
namespace {

using support::randomGrid;

// A terminal that knows, besides each cell's glyph, which cells a block or
// box-drawing glyph painted on their left has reached into since they were
// last painted themselves, as in fonts whose such glyphs are a pixel wide
// too. It takes the sequences the renderer sends.
struct SmudgingTerminal {
  // Row and column count from 1, as in the cursor sequences, and cellIndex turns them into an
  // index of both arrays.
  int row = 1;
  int column = 1;
  std::array<char32_t, kRows * kColumns> glyphs{};
  std::array<bool, kRows * kColumns> smudged{};

  SmudgingTerminal() { glyphs.fill(U' '); }

  // Splits the bytes into control sequences, single control characters and UTF-8 glyphs. Nothing
  // is kept between calls but the screen and cursor, so a sequence must be whole within one call.
  void feed(std::string_view bytes) {
    while (!bytes.empty()) {
      if (bytes[0] == '\x1b') {
        // The search for the final byte starts behind ESC and the bracket: the bracket, 0x5B,
        // itself lies in the range of final bytes and would end the sequence at once.
        std::size_t end = 2;
        while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
        control(bytes.substr(2, end - 2), bytes[end]);
        bytes.remove_prefix(end + 1);
        continue;
      }
      // A line feed moves down and keeps the column, as a terminal does with its output processing
      // off; a backspace stops at column 1.
      if (bytes[0] == '\n') row = row + 1;
      if (bytes[0] == '\r') column = 1;
      if (bytes[0] == '\b') column = column > 1 ? column - 1 : 1;
      if (bytes[0] == '\n' || bytes[0] == '\r' || bytes[0] == '\b' || bytes[0] == '\a') {
        bytes.remove_prefix(1);
        continue;
      }
      const Utf8Sequence glyph = frontUtf8(bytes);
      put(glyph.codePoint);
      bytes.remove_prefix(glyph.length);
    }
  }

  void control(std::string_view parameters, char final) {
    int first = 0;
    int second = 0;
    bool afterSemicolon = false;
    for (char c : parameters) {
      if (c == ';') afterSemicolon = true;
      if (c >= '0' && c <= '9')
        (afterSemicolon ? second : first) = (afterSemicolon ? second : first) * 10 + (c - '0');
    }
    // A missing or zero parameter counts as 1: "H" alone goes to 1,1 and "C" moves one column,
    // while "12;5H" gives row 12, column 5.
    const int count = first == 0 ? 1 : first;
    switch (final) {
      case 'H':
        row = count;
        column = second == 0 ? 1 : second;
        break;
      case 'G': column = count; break;
      case 'A': row -= count; break;
      case 'B': row += count; break;
      case 'C': column += count; break;
      case 'D': column -= count; break;
      // Whatever its parameter, an erase clears the whole screen and all smudges, and leaves the
      // cursor where it is.
      case 'J':
        glyphs.fill(U' ');
        smudged.fill(false);
        break;
      default: break;  // colours and modes
    }
  }

  void put(char32_t glyph) {
    // The moves above are not clamped, so a cursor sent off the screen shows up here, at the next
    // glyph, and that glyph is dropped.
    ASSERT_TRUE(row >= 1 && row <= kRows && column >= 1 && column <= kColumns)
        << row << "," << column;
    glyphs[cellIndex(row, column)] = glyph;
    // Painting a cell removes what had reached into it, so a block glyph's right neighbour has to
    // be painted after it, not before.
    smudged[cellIndex(row, column)] = false;
    // In the last column the cursor stays put and there is no neighbour to smudge; a further glyph
    // without a move would overwrite the same cell.
    if (column < kColumns) {
      if (mayOverhang(glyph)) smudged[cellIndex(row, column + 1)] = true;
      ++column;
    }
  }
};

TEST(Renderer, FlushingTwiceWritesNothingTheSecondTime) {
  std::mt19937 random(7);
  const Grid grid = randomGrid(random, Grid{}, 500);
  RenderState state;
  std::string out;
  renderFrame(grid, state, out);
  EXPECT_FALSE(out.empty());
  // Emptied so that the comparison below sees the second frame's bytes alone.
  out.clear();
  renderFrame(grid, state, out);
  EXPECT_EQ(out, "");
}

TEST(Renderer, NoCellKeepsAnythingOfAGlyphBesideIt) {
  // The fixed seed gives the same frames in each run, so a failure can be repeated.
  std::mt19937 random(3);
  SmudgingTerminal terminal;
  RenderState state;
  Grid grid{};
  for (int frame = 0; frame < 300; ++frame) {
    // Each grid is made from the one before, with 0 to 39 as the last argument, and terminal and
    // state live through all 300 frames: a cell left wrong by one frame is still there to be found
    // in the next.
    grid = randomGrid(random, grid, static_cast<int>(random() % 40));
    std::string out;
    renderFrame(grid, state, out);
    terminal.feed(out);
    for (int row = 1; row <= kRows; ++row) {
      for (int column = 1; column <= kColumns; ++column) {
        ASSERT_EQ(terminal.glyphs[cellIndex(row, column)], grid[cellIndex(row, column)].glyph)
            << "frame " << frame << ", " << row << "," << column;
        ASSERT_FALSE(terminal.smudged[cellIndex(row, column)])
            << "frame " << frame << ", " << row << "," << column;
      }
    }
  }
}

TEST(Renderer, AFullRepaintBeginsWithARealEraseOnBlack) {
  // The background is set before the erase because many terminals fill erased cells with the
  // current background colour. The search from position 0 only matches at the very start, so
  // nothing may precede the reset.
  for (bool trueColour : {false, true}) {
    RenderState state;
    state.trueColour = trueColour;
    std::string out;
    renderFrame(Grid{}, state, out);
    EXPECT_EQ(
        out.rfind(trueColour ? "\x1b[0m\x1b[48;2;0;0;0m\x1b[2J" : "\x1b[0m\x1b[40m\x1b[2J", 0), 0u);
  }
}

// The byte goals of the two changes the program makes most: one cell,
// and the focus moving from one box of the form to the next.
TEST(Renderer, ChangesCostFewBytes) {
  RenderState state;
  std::string out;
  Grid grid{};
  renderFrame(grid, state, out);
  // Corners, edges and middle, since the length of a cursor move depends on its digits. At 43,80
  // an absolute move takes 8 bytes, colour 97 takes 5 and the block 3 in UTF-8: exactly the 16
  // allowed.
  for (int row : {1, 9, 43}) {
    for (int column : {1, 42, 80}) {
      grid[cellIndex(row, column)] = Cell{U'█', 15};
      out.clear();
      renderFrame(grid, state, out);
      EXPECT_LE(out.size(), 16u) << row << "," << column;
      // Blanking the cell again is not measured; it gives the next position the same empty screen
      // to start from.
      grid[cellIndex(row, column)] = Cell{};
      renderFrame(grid, state, out);
    }
  }

  for (bool trueColour : {false, true}) {
    SCOPED_TRACE(trueColour ? "24-bit colour" : "16 colours");
    RenderState form;
    form.trueColour = trueColour;
    Grid boxes{};
    // Writes a three-cell box, brackets and mark, in one colour at columns 22 to 24.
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
      // Even moves take colour 14 from row 12 to row 13, odd ones bring it back. The marks stay
      // the same, so only colours change.
      const bool down = move % 2 == 0;
      box(12, down ? 15 : 14, U'X');
      box(13, down ? 14 : 15, U' ');
      out.clear();
      renderFrame(boxes, form, out);
      // Two boxes change colour in a move, and a 24-bit colour is much longer: up to 19 bytes,
      // against 5 for one of the 16.
      EXPECT_LE(out.size(), trueColour ? 64u : 40u) << move;
    }
  }
}

TEST(Renderer, ColoursMapByColourNotByNumber) {
  // The PC numbers have blue as bit 0 and red as bit 2, ANSI the reverse: 1 goes to 34 and 4 to
  // 31. From 8 on the bright codes, 90 and up, follow the same order.
  const int expected[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(ansiForeground(pc), expected[pc]) << pc;
  std::string out;
  // Colour 6 is the PC's brown, with green at 85, half of what a plain dark yellow would have.
  appendForeground(out, 6, true);
  appendForeground(out, 7, true);
  appendForeground(out, 12, false);
  EXPECT_EQ(out, "\x1b[38;2;170;85;0m\x1b[38;2;170;170;170m\x1b[91m");
}

TEST(Renderer, WithoutUtf8GlyphsGoOutAsAsciiStandIns) {
  std::string out;
  for (char32_t glyph : {U'─', U'│', U'┼', U'═', U'█', U'à', U'é', U'x'})
    appendGlyph(out, glyph, false);
  // One ASCII character for each glyph, so columns stay aligned; accented letters lose their
  // accent and plain ASCII passes unchanged.
  EXPECT_EQ(out, "-|+=#aex");
}

}  // namespace
}  // namespace velmorantis
