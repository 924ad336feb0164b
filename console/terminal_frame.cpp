#include "console/terminal_frame.hpp"

#include <algorithm>

namespace velmorantis {

namespace {

// Bounds what a single answer can add to the restoring string.
constexpr std::size_t kLongestColourText = 64;

// "ESC ] number ; text ST": a colour of the terminal's own set to text;
// "?" asks for it.
void appendColourControl(std::string& out, std::string_view number, std::string_view text) {
  out += ansi::kOsc;
  out += number;
  out += ';';
  out += text;
  out += ansi::kStringTerminator;
}

// The same for one entry of the palette: "ESC ] 4 ; entry ; text ST".
void appendPaletteEntry(std::string& out, int entry, std::string_view text) {
  appendColourControl(out, ansi::kOscPalette, std::to_string(entry) + ";" + std::string(text));
}

// Only what a colour can be written as is ever sent back: nothing of an
// answer may reach the terminal as a control of its own.
bool plainColourText(std::string_view text) {
  if (text.empty() || text.size() > kLongestColourText) return false;
  // Neither ";" nor "?" is in the set, so a text cannot open a further field, and a question
  // echoed back is not stored as a colour.
  return std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '#' ||
           c == ':' || c == '/' || c == '.';
  });
}

// One answer, its text between "ESC ]" and the terminator: "10;colour",
// "11;colour" or "4;n;colour".
void takeAnswer(std::string_view answer, TerminalColours& answered) {
  const std::size_t first = answer.find(';');
  if (first == std::string_view::npos) return;
  const std::string_view number = answer.substr(0, first);
  std::string_view text = answer.substr(first + 1);
  // Stays null for any other number, and that answer is dropped. A second answer for the same
  // colour replaces the first.
  std::string* into = nullptr;
  if (number == ansi::kOscDefaultForeground) into = &answered.foreground;
  if (number == ansi::kOscDefaultBackground) into = &answered.background;
  if (number == ansi::kOscPalette) {
    const std::size_t second = text.find(';');
    // One or two digits only, so entry stays at 99 or below before the check against 15. For
    // "12;rgb:00/00/00" second is 2 and entry becomes 12.
    if (second == std::string_view::npos || second == 0 || second > 2) return;
    int entry = 0;
    for (char c : text.substr(0, second)) {
      if (c < '0' || c > '9') return;
      entry = entry * 10 + (c - '0');
    }
    if (entry > 15) return;
    into = &answered.palette[static_cast<std::size_t>(entry)];
    text = text.substr(second + 1);
  }
  if (into != nullptr && plainColourText(text)) *into = std::string(text);
}

}  // namespace

// A null term counts as any terminal but the Linux console, and depth alone then decides.
FrameColours frameColoursFor(const char* term, ColourDepth depth) {
  if (term != nullptr && std::string_view(term) == "linux") return FrameColours::kNone;
  return depth == ColourDepth::k16 ? FrameColours::kDefaultsAndPalette : FrameColours::kDefaults;
}

std::string frameTake(FrameColours colours, const TerminalColours& answered) {
  std::string out;
  if (colours == FrameColours::kNone) return out;
  if (!answered.foreground.empty()) out += ansi::kSetDefaultForeground;
  if (!answered.background.empty()) out += ansi::kSetDefaultBackground;
  if (colours == FrameColours::kDefaultsAndPalette) out += ansi::kSetPcPalette;
  return out;
}

std::string colourQuestion(FrameColours colours) {
  std::string out;
  if (colours == FrameColours::kNone) return out;
  out += ansi::kAskDefaultForeground;
  out += ansi::kAskDefaultBackground;
  if (colours == FrameColours::kDefaultsAndPalette) {
    for (int entry = 0; entry < 16; ++entry) appendPaletteEntry(out, entry, "?");
  }
  // Asked last because terminals answer in order: this answer marks the end even where the colour
  // questions were ignored.
  out += ansi::kAskDeviceAttributes;
  return out;
}

// Walks the bytes once: a complete colour answer is taken, the device attributes end the walk, and
// anything else moves to rest a byte at a time. "q", a colour answer, the attributes and "x" leave
// "qx" in rest. Both outputs are added to and not cleared, and bytes must not be a view of rest,
// whose storage can move as it grows. A cut-off answer is recognised only if the caller puts rest
// in front of the bytes that come next.
bool readAnswers(std::string_view bytes, TerminalColours& answered, std::string& rest) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::string_view from = bytes.substr(at);
    if (from.substr(0, ansi::kOsc.size()) == ansi::kOsc) {
      const std::size_t end = from.find_first_of("\a\x1b", ansi::kOsc.size());
      // An ESC as the last byte may be the first half of the two-byte terminator, so it has to
      // wait as well.
      if (end == std::string_view::npos || (from[end] == '\x1b' && end + 1 == from.size()))
        break;  // the rest comes later
      takeAnswer(from.substr(ansi::kOsc.size(), end - ansi::kOsc.size()), answered);
      at += end + ansi::terminatorLength(from.substr(end));
      continue;
    }
    const std::string_view& da = ansi::kDeviceAttributesAnswer;
    if (from.substr(0, da.size()) == da) {
      std::size_t end = da.size();
      while (end < from.size() && ((from[end] >= '0' && from[end] <= '9') || from[end] == ';'))
        ++end;
      // Only digits and ";" so far: the closing "c" may still be on its way. Any other byte means
      // this is no such answer, and it falls through to rest.
      if (end == from.size()) break;
      if (from[end] == 'c') {
        // What follows the "c" was typed by the user and must not be lost.
        rest.append(from.substr(end + 1));
        return true;
      }
    }
    rest += bytes[at++];
  }
  rest.append(bytes.substr(at));
  return false;
}

std::string restoreOf(FrameColours colours, const TerminalColours& answered) {
  if (colours == FrameColours::kNone) return std::string(ansi::kRestore);
  // The reverse of taking: the palette, the background, the foreground.
  std::string out;
  if (colours == FrameColours::kDefaultsAndPalette) {
    out += ansi::kResetPalette;
    for (int entry = 0; entry < 16; ++entry) {
      const std::string& text = answered.palette[static_cast<std::size_t>(entry)];
      if (!text.empty()) appendPaletteEntry(out, entry, text);
    }
  }
  // The defaults were set only where the terminal said what they were.
  if (!answered.background.empty()) {
    out += ansi::kResetDefaultBackground;
    appendColourControl(out, ansi::kOscDefaultBackground, answered.background);
  }
  if (!answered.foreground.empty()) {
    out += ansi::kResetDefaultForeground;
    appendColourControl(out, ansi::kOscDefaultForeground, answered.foreground);
  }
  out += ansi::kRestore;
  return out;
}

}  // namespace velmorantis
