#include "screen/renderer.hpp"

#include <array>

#include "screen/escape_sequences.hpp"
#include "screen/utf8.hpp"

namespace velmorantis {

namespace {

// PC colour numbers run blue, green, cyan, red...; ANSI runs red, green,
// yellow, blue...: the low three bits have red and blue swapped.
constexpr std::array<int, 8> kAnsiOfPc = {0, 4, 2, 6, 1, 5, 3, 7};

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

void appendNumber(std::string& out, int n) { out += std::to_string(n); }

int digits(int n) { return n >= 10 ? 2 : 1; }

void setColour(std::string& out, RenderState& state, int colour) {
  if (state.colour == colour) return;
  out += ansi::kCsi;
  appendNumber(out, ansiForeground(colour));
  out += 'm';
  state.colour = colour;
}

// Moves the cursor by the shortest of: none, rewriting the unchanged cells
// between, a column move on the same row, a full move.
void moveTo(std::string& out, RenderState& state, const Grid& grid, int row, int column) {
  if (state.row == row && state.column == column) return;
  const int fullCost = row == 1 && column == 1 ? 3 : 4 + digits(row) + digits(column);
  if (state.row == row && state.column > 0 && state.column < column) {
    const int columnCost = 3 + digits(column);
    int rewriteCost = 0;
    for (int c = state.column; c < column && rewriteCost <= columnCost; ++c) {
      const Cell& cell = grid[cellIndex(row, c)];
      rewriteCost += cell.glyph == U' ' || cell.colour == state.colour
                         ? (state.utf8 && cell.glyph >= 0x80 ? 3 : 1)
                         : columnCost + 1;
    }
    if (rewriteCost <= columnCost && rewriteCost <= fullCost) {
      for (int c = state.column; c < column; ++c) {
        appendGlyph(out, grid[cellIndex(row, c)].glyph, state.utf8);
      }
      state.column = column;
      return;
    }
    if (columnCost < fullCost) {
      out += ansi::kCsi;
      appendNumber(out, column);
      out += 'G';
      state.column = column;
      return;
    }
  }
  if (row == 1 && column == 1) {
    out += ansi::kCursorHome;
  } else {
    out += ansi::kCsi;
    appendNumber(out, row);
    out += ';';
    appendNumber(out, column);
    out += 'H';
  }
  state.row = row;
  state.column = column;
}

void putCell(std::string& out, RenderState& state, const Cell& cell, int row, int column) {
  if (cell.glyph != U' ') setColour(out, state, cell.colour);
  appendGlyph(out, cell.glyph, state.utf8);
  // With autowrap off the cursor stays on the last column.
  state.row = row;
  state.column = column < kColumns ? column + 1 : 0;
}

// Blanks from a column to the terminal's right edge. Terminals without
// background-colour erase would clear to their own default colour, so even
// the cells beyond the grid are painted black.
void paintBlanks(std::string& out, RenderState& state, int row, int fromColumn) {
  if (state.terminalColumns < fromColumn) return;
  out += ansi::kCsi;
  appendNumber(out, row);
  out += ';';
  appendNumber(out, fromColumn);
  out += 'H';
  out.append(static_cast<std::size_t>(state.terminalColumns - fromColumn + 1), ' ');
  state.row = 0;
}

void repaintAll(const Grid& grid, RenderState& state, std::string& out) {
  out += ansi::kResetAttributes;
  out += ansi::kBlackBackground;
  state.colour = -1;
  state.row = 0;
  for (int row = 1; row <= kRows; ++row) {
    moveTo(out, state, grid, row, 1);
    for (int column = 1; column <= kColumns; ++column) {
      putCell(out, state, grid[cellIndex(row, column)], row, column);
    }
    paintBlanks(out, state, row, kColumns + 1);
  }
  for (int row = kRows + 1; row <= state.terminalRows; ++row) paintBlanks(out, state, row, 1);
  state.shown = grid;
  state.shownValid = true;
}

}  // namespace

int ansiForeground(int pcColour) {
  const int base = kAnsiOfPc[static_cast<std::size_t>(pcColour & 7)];
  return pcColour >= 8 ? 90 + base : 30 + base;
}

void appendGlyph(std::string& out, char32_t glyph, bool utf8) {
  if (utf8) {
    appendUtf8(out, glyph);
  } else {
    out += asciiStandIn(glyph);
  }
}

void renderFrame(const Grid& grid, RenderState& state, std::string& out) {
  if (!state.shownValid) {
    repaintAll(grid, state, out);
    return;
  }
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const std::size_t i = cellIndex(row, column);
      if (sameLook(grid[i], state.shown[i])) continue;
      moveTo(out, state, grid, row, column);
      putCell(out, state, grid[i], row, column);
      state.shown[i] = grid[i];
    }
  }
}

}  // namespace velmorantis
