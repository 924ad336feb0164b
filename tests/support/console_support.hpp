// Helpers for tests that read back the scripted console.
#pragma once

#include <string>

#include "console/key_codes.hpp"
#include "console/text_console.hpp"
#include "support/scripted_console.hpp"
#include "text/utf8.hpp"

namespace velmorantis::support {

inline const Cell& cellAt(const TextConsole& console, int row, int column) {
  return console.grid[cellIndex(row, column)];
}

// The glyphs of a whole row, as UTF-8.
inline std::string rowText(const TextConsole& console, int row) {
  std::string text;
  for (int column = 1; column <= kColumns; ++column)
    appendUtf8(text, cellAt(console, row, column).glyph);
  return text;
}

// The glyphs of length cells from (row, column), as UTF-8.
inline std::string textAt(const TextConsole& console, int row, int column, int length) {
  std::string text;
  for (int c = column; c < column + length; ++c) appendUtf8(text, cellAt(console, row, c).glyph);
  return text;
}

inline int colourAt(const TextConsole& console, int row, int column) {
  return cellAt(console, row, column).colour;
}

// Keys for a script: each pressed as soon as the program polls.
inline void pressKeys(TextConsole& console, std::initializer_list<KeyCode> keys) {
  for (const KeyCode& key : keys) script(console).script.push_back({key});
}

inline const KeyCode kEnter{kEnterKey};
inline const KeyCode kEsc{kEscKey};
inline const KeyCode kSpace{kSpaceKey};
inline const KeyCode kUp = extendedKey(scan::kUp);
inline const KeyCode kDown = extendedKey(scan::kDown);
inline const KeyCode kLeft = extendedKey(scan::kLeft);
inline const KeyCode kRight = extendedKey(scan::kRight);

}  // namespace velmorantis::support
