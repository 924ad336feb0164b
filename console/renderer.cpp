#include "console/renderer.hpp"

#include <algorithm>
#include <string_view>

#include "console/escape_sequences.hpp"
#include "console/pc_colours.hpp"
#include "text/utf8.hpp"

namespace velmorantis {

namespace {

// A lone line feed is cheaper than "ESC [ n B" up to this many rows.
constexpr int kMaxLineFeeds = 4;
constexpr int kMaxBackspaces = 4;

// A blank looks the same in any colour.
bool sameLook(const Cell& a, const Cell& b) {
  return a.glyph == b.glyph && (a.glyph == U' ' || a.colour == b.colour);
}

char asciiStandIn(char32_t glyph) {
  switch (glyph) {
    case U'─': return '-';
    case U'═': return '=';
    case U'│': return '|';
    case U'┌':
    case U'┐':
    case U'└':
    case U'┘':
    case U'┬':
    case U'┴':
    case U'┼': return '+';
    case U'█': return '#';
    case U'à': return 'a';
    case U'é': return 'e';
    default: return glyph < 0x80 ? static_cast<char>(glyph) : '?';
  }
}

// Emulators draw each run of characters between two controls over its
// background in one go, so a glyph's antialiased edge, or a box-drawing
// glyph a pixel too wide, reaches into its neighbours in the run, and only
// the run's ends clip it. A NUL, which terminals ignore, ends a run: one
// goes wherever a blank and a glyph meet, so a blank cell never shows
// anything of the glyphs beside it.
void appendRunGlyph(std::string& out, bool& joins, bool& lastBlank, char32_t glyph, bool utf8) {
  const bool blank = glyph == U' ';
  if (joins && blank != lastBlank) out += ansi::kRunBreak;
  appendGlyph(out, glyph, utf8);
  joins = true;
  lastBlank = blank;
}

void emitGlyph(std::string& out, RenderState& state, char32_t glyph) {
  bool joins = !out.empty() && out.size() == state.glyphEnd;
  appendRunGlyph(out, joins, state.lastBlank, glyph, state.utf8);
  state.glyphEnd = out.size();
}

void setColour(std::string& out, RenderState& state, int colour) {
  if (state.colour == colour) return;
  appendForeground(out, colour, state.depth);
  state.colour = colour;
}

void setBackground(std::string& out, RenderState& state, int colour) {
  if (state.background == colour) return;
  if (colour == kBlack) {
    out += blackBackground(state.depth);
  } else {
    appendBackground(out, colour, state.depth);
  }
  state.background = colour;
}

// "ESC [ n final", the count left out where it is 1.
std::string relative(int count, char final) {
  std::string move(ansi::kCsi);
  if (count != 1) move += std::to_string(count);
  move += final;
  return move;
}

std::string shorter(std::string a, std::string b) { return b.size() < a.size() ? b : a; }

// The cheapest way down or up from row `from` to row `to`; a line feed
// keeps the column, and never scrolls, the cursor being above row 43.
std::string verticalMove(int from, int to) {
  if (to == from) return {};
  if (to < from) return relative(from - to, 'A');
  std::string down = relative(to - from, 'B');
  if (to - from <= kMaxLineFeeds)
    down = shorter(down, std::string(static_cast<std::size_t>(to - from), ansi::kLineFeed));
  return down;
}

// Rewriting the cells between costs their bytes, as long as each shows
// the same in the colour in force; empty when one does not, or when it
// would cost more than limit.
std::string rewrite(const Grid& grid, const RenderState& state, bool joins, int row, int from,
                    int to, std::size_t limit) {
  std::string cells;
  bool lastBlank = state.lastBlank;
  if (state.background != 0) return {};  // blanks would show the background in force
  for (int c = from; c < to; ++c) {
    const Cell& cell = grid[cellIndex(row, c)];
    if (cell.glyph != U' ' && cell.colour != state.colour) return {};
    if (sentAsBackground(cell.glyph, state)) return {};
    appendRunGlyph(cells, joins, lastBlank, cell.glyph, state.utf8);
    if (cells.size() > limit) return {};
  }
  return cells;
}

// The cheapest way along row `row` from column `from` (0: unknown) to `to`;
// joins: the frame so far ends with a glyph.
std::string horizontalMove(const Grid& grid, const RenderState& state, bool joins, int row,
                           int from, int to) {
  if (from == to) return {};
  if (to == 1) return std::string(1, ansi::kCarriageReturn);
  std::string best = relative(to, 'G');  // absolute column
  if (from == 0) return best;
  if (to > from) {
    best = shorter(best, relative(to - from, 'C'));
    const std::string cells = rewrite(grid, state, joins, row, from, to, best.size());
    if (!cells.empty()) best = shorter(best, cells);
  } else {
    best = shorter(best, relative(from - to, 'D'));
    if (from - to <= kMaxBackspaces)
      best = shorter(best, std::string(static_cast<std::size_t>(from - to), ansi::kBackspace));
  }
  return best;
}

// Moves the cursor the cheapest way: not at all, relative to where it is
// (line feeds, backspaces, rewriting the unchanged cells between, short
// sequences), or to the absolute place.
void moveTo(std::string& out, RenderState& state, const Grid& grid, int row, int column) {
  if (state.row == row && state.column == column) return;
  std::string move;
  ansi::appendCursorPosition(move, row, column);
  bool rewritten = false;
  if (state.row != 0) {
    const bool joins = out.size() == state.glyphEnd;
    const std::string horizontal =
        horizontalMove(grid, state, joins && state.row == row, row, state.column, column);
    const std::string relativeMove = verticalMove(state.row, row) + horizontal;
    if (relativeMove.size() < move.size()) {
      move = relativeMove;
      // Moves are controls; anything else is cells rewritten.
      rewritten = !horizontal.empty() && horizontal[0] != ansi::kCsi[0] &&
                  horizontal[0] != ansi::kCarriageReturn && horizontal[0] != ansi::kBackspace;
    }
  }
  out += move;
  if (rewritten) {
    state.glyphEnd = out.size();
    state.lastBlank = grid[cellIndex(row, column - 1)].glyph == U' ';
  }
  state.row = row;
  state.column = column;
}

void putCell(std::string& out, RenderState& state, const Cell& cell, int row, int column) {
  if (sentAsBackground(cell.glyph, state)) {
    setBackground(out, state, cell.colour);
    emitGlyph(out, state, U' ');
  } else {
    setBackground(out, state, 0);
    if (cell.glyph != U' ') setColour(out, state, cell.colour);
    emitGlyph(out, state, cell.glyph);
  }
  // With autowrap off the cursor stays on the last column; where exactly
  // depends on the terminal's width, so it counts as unknown.
  state.row = row;
  state.column = column < kColumns ? column + 1 : 0;
}

// The margin painted round the grid, at most: three times the grid each
// way, more than a maximised window shows. Beyond it the erase on black
// that begins a repaint is all there is, so a terminal that reports a
// huge size costs no more than this.
constexpr int kPaintedColumns = 3 * kColumns;
constexpr int kPaintedRows = 3 * kRows;

// Blanks from a column to the terminal's right edge, within the margin.
// Terminals without background-colour erase would clear to their own
// default colour, so even the cells beyond the grid are painted black.
void paintBlanks(std::string& out, RenderState& state, int row, int fromColumn) {
  const int toColumn = std::min(state.terminalColumns, kPaintedColumns);
  if (toColumn < fromColumn) return;
  setBackground(out, state, 0);
  ansi::appendCursorPosition(out, row, fromColumn);
  out.append(static_cast<std::size_t>(toColumn - fromColumn + 1), ' ');
  state.row = 0;
}

// A real erase on black first, so that nothing an earlier glyph left
// beyond its cell survives, then every cell in order.
void repaintAll(const Grid& grid, RenderState& state, std::string& out) {
  out += ansi::kResetAttributes;
  out += blackBackground(state.depth);
  out += ansi::kClearScreen;
  state.colour = -1;
  state.background = kBlack;
  state.row = 0;
  for (int row = 1; row <= kRows; ++row) {
    moveTo(out, state, grid, row, 1);
    for (int column = 1; column <= kColumns; ++column) {
      putCell(out, state, grid[cellIndex(row, column)], row, column);
    }
    paintBlanks(out, state, row, kColumns + 1);
  }
  const int lastRow = std::min(state.terminalRows, kPaintedRows);
  for (int row = kRows + 1; row <= lastRow; ++row) paintBlanks(out, state, row, 1);
  state.shown = grid;
  state.shownValid = true;
}

// "ESC [ 38;..." or "48;...": a colour at a depth; ground 30 (fore) or 40 (back).
void appendColour(std::string& out, int pcColour, ColourDepth depth, int ground) {
  const auto pc = static_cast<std::size_t>(pcColour & 15);
  out += ansi::kCsi;
  switch (depth) {
    case ColourDepth::k16:
      // Backgrounds are ten above: 40 to 47, and 100 to 107 for the bright.
      out += std::to_string(ansiForeground(pcColour) + (ground - 30));
      break;
    case ColourDepth::k256:
      out += std::to_string(ground + 8);
      out += ";5;";
      out += std::to_string(k256Palette[pc].index);
      break;
    case ColourDepth::k24Bit: {
      const std::uint32_t rgb = kPcPalette[pc];
      out += std::to_string(ground + 8);
      out += ";2;";
      out += std::to_string(rgb >> 16);
      out += ';';
      out += std::to_string((rgb >> 8) & 0xFF);
      out += ';';
      out += std::to_string(rgb & 0xFF);
      break;
    }
  }
  out += 'm';
}

}  // namespace

void appendForeground(std::string& out, int pcColour, ColourDepth depth) {
  appendColour(out, pcColour, depth, 30);
}

void appendBackground(std::string& out, int pcColour, ColourDepth depth) {
  appendColour(out, pcColour, depth, 40);
}

std::string_view blackBackground(ColourDepth depth) {
  switch (depth) {
    case ColourDepth::k16: return ansi::kBlackBackground;
    case ColourDepth::k256: return ansi::k256BlackBackground;
    case ColourDepth::k24Bit: return ansi::kTrueBlackBackground;
  }
  return ansi::kBlackBackground;
}

void appendGlyph(std::string& out, char32_t glyph, bool utf8) {
  if (utf8) {
    appendUtf8(out, glyph);
  } else {
    out += asciiStandIn(glyph);
  }
}

void renderFrame(const Grid& grid, RenderState& state, std::string& out) {
  state.glyphEnd = std::string::npos;
  if (!state.shownValid) {
    repaintAll(grid, state, out);
    return;
  }
  for (int row = 1; row <= kRows; ++row) {
    // Where a glyph that may have reached beyond its cell goes, the cell on
    // its right is painted again, for terminals that do not clip.
    bool repaintNext = false;
    for (int column = 1; column <= kColumns; ++column) {
      const std::size_t i = cellIndex(row, column);
      if (!repaintNext && sameLook(grid[i], state.shown[i])) continue;
      repaintNext = state.utf8 && mayOverhang(state.shown[i].glyph) &&
                    !sentAsBackground(state.shown[i].glyph, state);
      moveTo(out, state, grid, row, column);
      putCell(out, state, grid[i], row, column);
      state.shown[i] = grid[i];
    }
  }
}

}  // namespace velmorantis
