// How the program ends and how its messages are written, for every front
// that ends it or speaks on the standard error: each status, the name its
// messages begin with, and input shown so that it can never act on a
// terminal.
#pragma once

#include <string>
#include <string_view>

namespace velmorantis {

inline constexpr int kStatusDone = 0;
// An amount that cannot be computed, a bad line of a list, a write or a
// terminal that failed.
inline constexpr int kStatusFailed = 1;
// A command line or a settings file that cannot be read.
inline constexpr int kStatusUsage = 2;

inline constexpr std::string_view kProgramName = "velmorantis";

// The text with every byte that is not a printable UTF-8 character
// (controls, DEL, NUL, bytes that are not UTF-8, and the bytes of the
// invisible format characters such as the bidirectional controls and the
// byte-order mark) written as "\xHH"; other characters stay as they are.
std::string visibleText(std::string_view text);

// "velmorantis: text\n", the line every message of the program is; the
// text is shown visibly, whatever input it quotes.
std::string programMessage(std::string_view text);

}  // namespace velmorantis
