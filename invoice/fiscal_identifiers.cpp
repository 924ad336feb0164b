#include "invoice/fiscal_identifiers.hpp"

#include <array>

#include "text/ascii.hpp"

namespace velmorantis {

namespace {

constexpr bool isCapital(char c) { return c >= 'A' && c <= 'Z'; }

// The letters that stand for 0 to 9 when two people would share a code.
constexpr std::string_view kDigitLetters = "LMNPQRSTUV";
// The letters of the months, January to December.
constexpr std::string_view kMonthLetters = "ABCDEHLMPRST";

// The value a character at an odd place (1-based) adds to the check sum:
// digits as the letters A to J, then the letters.
constexpr std::array<int, 26> kOddValues = {1,  0,  5, 7, 9, 13, 15, 17, 19, 21, 2,  4,  18,
                                            20, 11, 3, 6, 8, 12, 14, 16, 10, 22, 25, 24, 23};

int oddValue(char c) {
  return kOddValues[static_cast<std::size_t>(isAsciiDigit(c) ? c - '0' : c - 'A')];
}
int evenValue(char c) { return isAsciiDigit(c) ? c - '0' : c - 'A'; }

// A digit, or a letter standing for one, as its value; -1 for neither.
int digitAt(char c) {
  if (isAsciiDigit(c)) return c - '0';
  const std::size_t letter = kDigitLetters.find(c);
  return letter == std::string_view::npos ? -1 : static_cast<int>(letter);
}

IdentifierFault personalCodeFault(std::string_view code) {
  // Places (0-based) of surname, name, month and town letters, and of the
  // check letter; the rest are digits or the letters standing for them.
  constexpr std::array<std::size_t, 8> kLetters = {0, 1, 2, 3, 4, 5, 8, 11};
  for (std::size_t k = 0; k < code.size(); ++k) {
    bool letterPlace = k == 15;
    for (std::size_t place : kLetters) letterPlace = letterPlace || place == k;
    if (letterPlace ? !isCapital(code[k]) : digitAt(code[k]) < 0) return IdentifierFault::kShape;
  }
  if (kMonthLetters.find(code[8]) == std::string_view::npos) return IdentifierFault::kShape;
  // Women's days are counted from 41.
  const int day = digitAt(code[9]) * 10 + digitAt(code[10]);
  if (day < 1 || (day > 31 && day < 41) || day > 71) return IdentifierFault::kShape;
  int sum = 0;
  for (std::size_t k = 0; k < 15; ++k) sum += k % 2 == 0 ? oddValue(code[k]) : evenValue(code[k]);
  return code[15] == static_cast<char>('A' + sum % 26) ? IdentifierFault::kNone
                                                       : IdentifierFault::kCheckDigit;
}

}  // namespace

IdentifierFault vatNumberFault(std::string_view code) {
  if (code.size() != 11) return IdentifierFault::kShape;
  for (char c : code) {
    if (!isAsciiDigit(c)) return IdentifierFault::kShape;
  }
  int sum = 0;
  for (std::size_t k = 0; k < 10; ++k) {
    const int digit = code[k] - '0';
    // The second, fourth... digit doubled, its two digits added.
    sum += k % 2 == 0 ? digit : (digit * 2 > 9 ? digit * 2 - 9 : digit * 2);
  }
  return code[10] - '0' == (10 - sum % 10) % 10 ? IdentifierFault::kNone
                                                : IdentifierFault::kCheckDigit;
}

IdentifierFault taxCodeFault(std::string_view code) {
  if (code.size() == 11) return vatNumberFault(code);
  if (code.size() == 16) return personalCodeFault(code);
  return IdentifierFault::kShape;
}

}  // namespace velmorantis
