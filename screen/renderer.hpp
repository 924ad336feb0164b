// Turns the difference between the grid and what the terminal shows into
// the bytes that make the terminal show the grid. Pure: nothing is written.
#pragma once

#include <string>

#include "screen/console_types.hpp"

namespace velmorantis {

// What the renderer knows of the terminal between frames.
struct RenderState {
  Grid shown{};             // what the terminal shows in the 80 x 43 area
  bool shownValid = false;  // false: the next frame repaints everything
  int row = 0;              // cursor after the last frame; 0 = unknown
  int column = 0;
  int colour = -1;           // foreground in force; -1 = unknown
  bool utf8 = true;          // glyphs as UTF-8, or ASCII stand-ins
  int terminalRows = kRows;  // for painting black beyond the grid
  int terminalColumns = kColumns;
};

// Appends the frame to out and brings state up to date. Nothing is appended
// when nothing changed.
void renderFrame(const Grid& grid, RenderState& state, std::string& out);

// The bytes a glyph goes out as.
void appendGlyph(std::string& out, char32_t glyph, bool utf8);

// ANSI foreground for a PC colour number: by colour, not by number.
int ansiForeground(int pcColour);

}  // namespace velmorantis
