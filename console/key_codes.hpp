// The keys as the console delivers them: one character, or NUL followed
// by the PC scan code of a key that produces no character. Named once for
// the decoder, the handlers and the tests.
#pragma once

#include <string>
#include <string_view>

namespace velmorantis {

inline constexpr std::string_view kEnterKey = "\r";
inline constexpr std::string_view kEscKey = "\x1b";
inline constexpr std::string_view kSpaceKey = " ";
inline constexpr std::string_view kBackspaceKey = "\b";

// PC scan codes of the keys without a character.
namespace scan {
inline constexpr char kUp = 'H';
inline constexpr char kDown = 'P';
inline constexpr char kLeft = 'K';
inline constexpr char kRight = 'M';
inline constexpr char kHome = 'G';
inline constexpr char kEnd = 'O';
inline constexpr char kInsert = 'R';
inline constexpr char kDelete = 'S';
inline constexpr char kPageUp = 'I';
inline constexpr char kPageDown = 'Q';
// F1 to F10 are 59 to 68; F11 and F12 came later and lie apart.
constexpr char function(int n) { return static_cast<char>(59 + n - 1); }
inline constexpr char kF11 = static_cast<char>(0x85);
inline constexpr char kF12 = static_cast<char>(0x86);
}  // namespace scan

// The code of a key without a character: NUL, then its scan code.
inline std::string extendedKey(char scanCode) { return std::string{'\0', scanCode}; }

// A paste that the terminal bracketed: NUL, this mark (no scan code has
// it), then the pasted bytes, at most kMostPasted of them; a longer paste
// carries a single NUL instead, which no text to paste holds.
inline constexpr char kPasteMark = '\xFF';
inline constexpr std::size_t kMostPasted = 64;
inline std::string pasteKey(std::string_view text) {
  std::string key{'\0', kPasteMark};
  key += text.size() > kMostPasted ? std::string_view("\0", 1) : text;
  return key;
}
inline bool isPasteKey(std::string_view key) {
  return key.size() >= 2 && key[0] == '\0' && key[1] == kPasteMark;
}
// What was pasted, without the blanks and line ends around it (a cell
// copied from a spreadsheet ends with one); empty for a key that is not a
// paste.
inline std::string_view pastedText(std::string_view key) {
  std::string_view text = isPasteKey(key) ? key.substr(2) : std::string_view();
  constexpr std::string_view kAround = " \t\r\n";
  const std::size_t first = text.find_first_not_of(kAround);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kAround) - first + 1);
}

}  // namespace velmorantis
