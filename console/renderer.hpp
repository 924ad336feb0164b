// Turns the difference between the grid and what the terminal shows into
// the bytes that make the terminal show the grid. Pure: nothing is written.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "console/console_types.hpp"

namespace velmorantis {

// How many colours the terminal shows, best first: the PC shades in 24
// bits, their nearest entries of the 256-colour cube and grey ramp, or the
// terminal's own 16 ANSI colours.
enum class ColourDepth : std::uint8_t { k16, k256, k24Bit };

// What the renderer knows of the terminal between frames.
struct RenderState {
  Grid shown{};             // what the terminal shows in the 80 x 43 area
  bool shownValid = false;  // false: the next frame erases and repaints everything
  int row = 0;              // cursor after the last frame; 0 = unknown
  int column = 0;
  int colour = -1;      // foreground in force; -1 = unknown
  int background = -1;  // background in force as a PC colour: 0 black; -1 = unknown
  bool utf8 = true;     // glyphs as UTF-8, or ASCII stand-ins
  // A full block goes out as a blank on a background of its colour, which
  // no font can leave gaps in, seams beside or spills from.
  bool solidBlocks = true;
  ColourDepth depth = ColourDepth::k16;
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

// PC colour numbers run blue, green, cyan, red...; ANSI runs red, green,
// yellow, blue...: the low three bits have red and blue swapped.
inline constexpr std::array<int, 8> kAnsiOfPc = {0, 4, 2, 6, 1, 5, 3, 7};

// ANSI foreground for a PC colour number: by colour, not by number.
constexpr int ansiForeground(int pcColour) {
  const int base = kAnsiOfPc[static_cast<std::size_t>(pcColour & 7)];
  return pcColour >= 8 ? 90 + base : 30 + base;
}
// The sequence that sets a PC colour as the foreground, or the background.
void appendForeground(std::string& out, int pcColour, ColourDepth depth);
void appendBackground(std::string& out, int pcColour, ColourDepth depth);

// The 256-colour entry shown for each PC colour: the nearest of the 6 x 6 x
// 6 cube (16 to 231) and the grey ramp (232 to 255), which themes leave
// alone, with its shade and its distance from the PC shade (RGB, 0-255).
struct PaletteEntry {
  int index;
  std::uint32_t rgb;
  double distance;
};
inline constexpr std::array<PaletteEntry, 16> k256Palette = {{
    {16, 0x000000, 0.0},
    {19, 0x0000AF, 5.0},
    {34, 0x00AF00, 5.0},
    {37, 0x00AFAF, 7.1},
    {124, 0xAF0000, 5.0},
    {127, 0xAF00AF, 7.1},
    {130, 0xAF5F00, 11.2},
    {248, 0xA8A8A8, 3.5},
    {240, 0x585858, 5.2},
    {63, 0x5F5FFF, 14.1},
    {83, 0x5FFF5F, 14.1},
    {87, 0x5FFFFF, 10.0},
    {203, 0xFF5F5F, 14.1},
    {207, 0xFF5FFF, 10.0},
    {227, 0xFFFF5F, 10.0},
    {231, 0xFFFFFF, 0.0},
}};

// Whether a cell goes out as a blank on the background of its colour.
constexpr bool sentAsBackground(char32_t glyph, const RenderState& state) {
  return glyph == U'█' && state.utf8 && state.solidBlocks;
}

// Block and box-drawing glyphs fill their cell to the edge, and in many
// fonts a pixel beyond: where such a glyph goes away, the cell on its
// right is painted again.
constexpr bool mayOverhang(char32_t glyph) { return glyph >= 0x2500 && glyph <= 0x259F; }

// The sequence that makes the background black, at the depth in force.
std::string_view blackBackground(ColourDepth depth);

}  // namespace velmorantis
