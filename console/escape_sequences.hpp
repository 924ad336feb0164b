// The escape sequences the terminal backend sends, each named once; the
// strings that take and give back the terminal are joined from these
// names at compile time, so the restore stays a constant that a signal
// handler can write.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "text/ascii.hpp"

namespace velmorantis::ansi {

inline constexpr std::string_view kCsi = "\x1b[";  // begins every sequence below
inline constexpr std::string_view kEnterAlternateScreen = "\x1b[?1049h";
inline constexpr std::string_view kLeaveAlternateScreen = "\x1b[?1049l";
inline constexpr std::string_view kHideCursor = "\x1b[?25l";
inline constexpr std::string_view kShowCursor = "\x1b[?25h";
inline constexpr std::string_view kAutowrapOff = "\x1b[?7l";  // the last cell can never scroll
inline constexpr std::string_view kAutowrapOn = "\x1b[?7h";
// A paste comes between "ESC [ 200 ~" and "ESC [ 201 ~", whole.
inline constexpr std::string_view kBracketedPasteOn = "\x1b[?2004h";
inline constexpr std::string_view kBracketedPasteOff = "\x1b[?2004l";
inline constexpr std::string_view kPasteStart = "\x1b[200~";
inline constexpr std::string_view kPasteEnd = "\x1b[201~";
inline constexpr std::string_view kResetAttributes = "\x1b[0m";
inline constexpr std::string_view kBlackBackground = "\x1b[40m";
// True black, where the terminal takes 24-bit colour.
inline constexpr std::string_view kTrueBlackBackground = "\x1b[48;2;0;0;0m";
// Black as entry 16 of the 256 colours, which themes leave alone.
inline constexpr std::string_view k256BlackBackground = "\x1b[48;5;16m";
inline constexpr std::string_view kClearScreen = "\x1b[2J";  // erases in the background in force
inline constexpr std::string_view kCursorHome = "\x1b[H";
inline constexpr std::string_view kBell = "\a";
// One-byte moves: with output processing off they reach the terminal as
// they are. Line feed keeps the column; the renderer never sends it on
// the bottom row, where it would scroll.
inline constexpr char kBackspace = '\b';
inline constexpr char kLineFeed = '\n';
inline constexpr char kCarriageReturn = '\r';
// Ignored by terminals, but it ends the run of characters they draw in one
// go (see mayOverhang).
inline constexpr char kRunBreak = '\0';

// The terminal's own colours, which its margin (the border round the
// cells) shows, "OSC Ps ; colour ST": 10 the default foreground, 11 the
// default background, 4 entries of the palette.
// The colours are the PC shades of renderer.hpp, in the X11 "rgb:" form
// that every emulator that takes these reads.
inline constexpr std::string_view kOsc = "\x1b]";
// The numbers of those controls, for the ones built at run time: "OSC 4 ;
// entry ; colour ST", "OSC 10 ; colour ST", "OSC 11 ; colour ST".
inline constexpr std::string_view kOscPalette = "4";
inline constexpr std::string_view kOscDefaultForeground = "10";
inline constexpr std::string_view kOscDefaultBackground = "11";
inline constexpr std::string_view kStringTerminator = "\x1b\\";  // ends an OSC
inline constexpr std::string_view kSetDefaultForeground =
    "\x1b]10;rgb:aa/aa/aa\x1b\\";  // light grey
inline constexpr std::string_view kSetDefaultBackground = "\x1b]11;rgb:00/00/00\x1b\\";  // black
// The emulator's own defaults back, whatever they were set to meanwhile.
inline constexpr std::string_view kResetDefaultForeground = "\x1b]110\x1b\\";
inline constexpr std::string_view kResetDefaultBackground = "\x1b]111\x1b\\";
// Without a number, every entry of the palette back as the emulator has it.
inline constexpr std::string_view kResetPalette = "\x1b]104\x1b\\";
// Questions: "?" for the colour asks the terminal for it, and it answers
// with the colour in place of the "?". Device attributes (DA1) every
// terminal answers, after what was asked before them.
inline constexpr std::string_view kAskDefaultForeground = "\x1b]10;?\x1b\\";
inline constexpr std::string_view kAskDefaultBackground = "\x1b]11;?\x1b\\";
inline constexpr std::string_view kAskDeviceAttributes = "\x1b[c";
// The beginning of the answer to it: "ESC [ ? 64 ; 1 ; 2 c", say.
inline constexpr std::string_view kDeviceAttributesAnswer = "\x1b[?";

// The length of what ends a terminal's OSC answer, at the BEL or ESC that
// ends its text: BEL and ST; some emulators (rxvt-unicode) end it with a
// lone ESC, which is the end when another ESC follows, and otherwise
// begins a sequence of its own (0). After an ESC, end holds the next byte.
inline constexpr std::size_t terminatorLength(std::string_view end) {
  if (end[0] == '\a') return 1;
  return end[1] == '\\' ? 2 : end[1] == '\x1b' ? 1 : 0;
}

// A byte of a colour as terminals write it in an answer ("rgb:ffff/0000/0000",
// "#ff0000"): what the decoder takes as an answer's text, and all that is
// ever sent back of one.
constexpr bool colourTextByte(char c) {
  return isAsciiDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '#' ||
         c == ':' || c == '/' || c == '.';
}

// The parts joined into one constant, at compile time.
template <const std::string_view&... Parts>
struct Joined {
  static constexpr auto chars = [] {
    std::array<char, (Parts.size() + ... + 0)> joined{};
    std::size_t at = 0;
    for (std::string_view part : {Parts...}) {
      for (char c : part) joined[at++] = c;
    }
    return joined;
  }();
  static constexpr std::string_view text{chars.data(), chars.size()};
};

// Taking the terminal: its own screen, no cursor, no wrap, erased on black.
inline constexpr std::string_view kTake =
    Joined<kEnterAlternateScreen, kHideCursor, kAutowrapOff, kBracketedPasteOn, kResetAttributes,
           kBlackBackground, kClearScreen>::text;
// Everything taking changed, undone in reverse order; the alternate
// screen is erased before it is left, so nothing of it can show again.
inline constexpr std::string_view kRestore =
    Joined<kResetAttributes, kBracketedPasteOff, kAutowrapOn, kShowCursor, kClearScreen,
           kLeaveAlternateScreen>::text;

// The one way a cursor position is written: "ESC [ row ; column H".
inline void appendCursorPosition(std::string& out, int row, int column) {
  if (row == 1 && column == 1) {
    out += kCursorHome;
    return;
  }
  out += kCsi;
  out += std::to_string(row);
  out += ';';
  out += std::to_string(column);
  out += 'H';
}

}  // namespace velmorantis::ansi
