// Small helpers of plain text at the bottom of every layer: ASCII in the
// texts people type (options, field names, header names, rate words;
// letters of other scripts are left as they are) and the size of a count.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmorantis {

constexpr bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

constexpr char asciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// True for a text of one or more digits and nothing else.
constexpr bool allDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!isAsciiDigit(c)) return false;
  }
  return true;
}

// The size of a signed count, taken unsigned so that the most negative
// count has one too.
constexpr std::uint64_t magnitude(std::int64_t value) {
  return value < 0 ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
}

inline std::string asciiLowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = asciiLower(c);
  return out;
}

}  // namespace velmorantis
