// The terminal's own frame: the default colours its margin shows and, on
// the 16-colour rung, the palette its ANSI colours are drawn from. While
// the program holds the terminal they are the PC shades; every way out
// gives back those the terminal had.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/escape_sequences.hpp"
#include "console/renderer.hpp"

namespace velmorantis {

// What of its own colours the terminal is given, by what it is.
enum class FrameColours : std::uint8_t {
  kNone,                // the Linux console, which takes none of these
  kDefaults,            // default foreground and background
  kDefaultsAndPalette,  // and ANSI entries 0 to 15 as the PC shades
};

namespace detail {

struct PaletteSequence {
  std::array<char, 400> chars{};
  std::size_t size = 0;
};

// "OSC 4 ; 0 ; rgb:00/00/00 ST", "OSC 4 ; 4 ; rgb:00/00/aa ST", ...: each
// ANSI entry gets the PC shade of the colour the renderer sends as it, one
// sequence per entry: st takes only the first pair of a sequence of
// several, and alacritty ignores a sequence of eight pairs or more.
constexpr PaletteSequence pcPaletteSequence() {
  constexpr char kHex[] = "0123456789abcdef";
  PaletteSequence built;
  auto add = [&built](std::string_view text) {
    for (char c : text) built.chars[built.size++] = c;
  };
  for (int pc = 0; pc < 16; ++pc) {
    const int entry = ansiForeground(pc) - (pc >= 8 ? 90 - 8 : 30);
    const std::uint32_t rgb = kPcPalette[static_cast<std::size_t>(pc)];
    add(ansi::kOsc);
    add(ansi::kOscPalette);
    add(";");
    if (entry >= 10) built.chars[built.size++] = '1';
    built.chars[built.size++] = static_cast<char>('0' + entry % 10);
    add(";rgb:");
    for (int shift = 16; shift >= 0; shift -= 8) {
      const auto channel = static_cast<std::size_t>((rgb >> shift) & 0xFF);
      built.chars[built.size++] = kHex[channel >> 4];
      built.chars[built.size++] = kHex[channel & 15];
      if (shift > 0) built.chars[built.size++] = '/';
    }
    add(ansi::kStringTerminator);
  }
  return built;
}

inline constexpr PaletteSequence kPcPaletteSequence = pcPaletteSequence();

}  // namespace detail

namespace ansi {

// The 16 ANSI entries of the palette as the PC shades: where the terminal
// says nothing of 256 or 24-bit colour, its own 16 colours are those.
inline constexpr std::string_view kSetPcPalette{detail::kPcPaletteSequence.chars.data(),
                                                detail::kPcPaletteSequence.size};

}  // namespace ansi

// kNone on the Linux console (TERM=linux), whose parser knows no OSC
// colours; the palette on the 16-colour rung, since there the ANSI colours
// are whatever the emulator's theme makes them.
FrameColours frameColoursFor(const char* term, ColourDepth depth);

// What the terminal said its own colours were before the program set
// them, each as the colour text of its answer ("rgb:ffff/ffff/ffff");
// empty where it said nothing.
struct TerminalColours {
  std::string foreground;
  std::string background;
  std::array<std::string, 16> palette;
};

// What goes out after ansi::kTake: the default foreground light grey and
// the margin black, each only where the terminal said what it had, since
// only then can it be given back (rxvt-unicode answers nothing and ignores
// the resets); on the 16-colour rung the palette, which the reset gives
// back everywhere.
std::string frameTake(FrameColours colours, const TerminalColours& answered);

// The question for the colours that frameTake sets, closed by the device
// attributes; empty where nothing is set.
std::string colourQuestion(FrameColours colours);

// Takes the answers out of what the terminal sent after the question:
// each colour into answered, every other byte (keys typed meanwhile, an
// answer still cut off) into rest. True once the device attributes have
// come, after which nothing more is awaited.
bool readAnswers(std::string_view bytes, TerminalColours& answered, std::string& rest);

// The whole way out: the colours back first, the reverse of taking them,
// each as the emulator's reset and then as the terminal said it had it,
// which brings it back on emulators without the resets and after a theme
// set at run time; then the rest of the terminal.
std::string restoreOf(FrameColours colours, const TerminalColours& answered);

}  // namespace velmorantis
