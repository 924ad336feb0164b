// Turns the difference between the grid and what the terminal shows into
// the bytes that make the terminal show the grid. Pure: nothing is written.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "screen/console_types.hpp"

namespace velmorantis {

// What the renderer knows of the terminal between frames.
struct RenderState {
  Grid shown{};             // what the terminal shows in the 80 x 43 area
  bool shownValid = false;  // false: the next frame erases and repaints everything
  int row = 0;              // cursor after the last frame; 0 = unknown
  int column = 0;
  int colour = -1;           // foreground in force; -1 = unknown
  bool utf8 = true;          // glyphs as UTF-8, or ASCII stand-ins
  bool trueColour = false;   // colours as the PC shades in 24 bits, or as ANSI numbers
  int terminalRows = kRows;  // for painting black beyond the grid
  int terminalColumns = kColumns;
  // Where in the frame being built the last glyph ended, and whether it
  // was a blank (see emitGlyph).
  std::size_t glyphEnd = 0;
  bool lastBlank = false;
};

// The 16 colours as a PC display shows them, 0xRRGGBB.
inline constexpr std::array<std::uint32_t, 16> kPcPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// Appends the frame to out and brings state up to date. Nothing is appended
// when nothing changed.
void renderFrame(const Grid& grid, RenderState& state, std::string& out);

// The bytes a glyph goes out as.
void appendGlyph(std::string& out, char32_t glyph, bool utf8);

// ANSI foreground for a PC colour number: by colour, not by number.
int ansiForeground(int pcColour);
// The sequence that sets a PC colour as the foreground.
void appendForeground(std::string& out, int pcColour, bool trueColour);

// Block and box-drawing glyphs fill their cell to the edge, and in many
// fonts a pixel beyond: where such a glyph goes away, the cell on its
// right is painted again.
constexpr bool mayOverhang(char32_t glyph) { return glyph >= 0x2500 && glyph <= 0x259F; }

}  // namespace velmorantis
