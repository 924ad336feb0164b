// Types shared by the console and its backends.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>

namespace velmorantis {

inline constexpr int kRows = 43;
inline constexpr int kColumns = 80;
inline constexpr int kScrollBottom = 42;  // row 43 lies below the scroll area

// A key as the console delivers it: empty, one character, or NUL followed
// by a scan-code character for keys that produce no character.
using KeyCode = std::string;
using KeyQueue = std::deque<KeyCode>;

// One character cell: a Unicode code point and the colour it was written in.
struct Cell {
  char32_t glyph = U' ';
  std::uint8_t colour = 0;
  bool operator==(const Cell&) const = default;
};

// Row-major, row 1 column 1 first.
using Grid = std::array<Cell, static_cast<std::size_t>(kRows* kColumns)>;

inline constexpr std::size_t cellIndex(int row, int column) {
  return static_cast<std::size_t>((row - 1) * kColumns + (column - 1));
}

}  // namespace velmorantis
