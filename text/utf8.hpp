// UTF-8 to code points and back: the program's texts are UTF-8, the grid
// holds one code point per cell, and keys arrive as UTF-8. One validator
// serves them all, so a text and a key are judged alike.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmorantis {

// U+FEFF in UTF-8: at the start of a file, a byte-order mark that some
// programs write and that belongs to no line of it.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// What stands at the front of some bytes.
struct Utf8Sequence {
  enum Status {
    kValid,       // length bytes make codePoint
    kIncomplete,  // a valid beginning that the bytes end too soon to finish
    kInvalid,     // the first length bytes can never begin a character
  } status;
  std::size_t length;
  char32_t codePoint;
};

// Judges the sequence at the front of bytes (not empty) by the Unicode
// rules: no overlong forms, no surrogates, nothing past U+10FFFF. An
// invalid sequence's length is its longest valid beginning, at least 1.
Utf8Sequence frontUtf8(std::string_view bytes);

// Each invalid sequence, and an unfinished one at the end, becomes U+FFFD.
std::u32string decodeUtf8(std::string_view text);
void appendUtf8(std::string& out, char32_t codePoint);

// Characters (code points) in a UTF-8 text, counted by their lead bytes: for
// the program's own texts, whose widths the compiler checks.
constexpr std::size_t glyphCount(std::string_view text) {
  std::size_t count = 0;
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0u) != 0x80u ? 1 : 0;
  return count;
}

}  // namespace velmorantis
