// The text of an amount held as whole units: the form's 14 characters,
// and the plain figure a spreadsheet reads.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "arithmetic/currency.hpp"
#include "text/ascii.hpp"

namespace velmorantis {

// Every amount of the form is shown in this many characters.
inline constexpr std::size_t kAmountTextWidth = 14;
inline constexpr std::string_view kEuroZeroText = "000.000.000,00";
inline constexpr std::string_view kLireZeroText = "00.000.000.000";

// The text of a cleared amount.
constexpr std::string_view zeroText(Currency currency) {
  return currency == Currency::kEuro ? kEuroZeroText : kLireZeroText;
}

// Groups the digits (units: cents in Euro, lire in Lire) by three with "."
// and, in Euro, sets off the last two with ","; right-aligned in 14
// characters, at most the last 11 digits shown. Takes 0 to 40 decimal
// digits.
std::string formatAmount(std::string_view digits, Currency currency);

// A signed count of units in the same 14 characters; a credit note's
// minus stands before its first digit. A count of more digits than the
// form shows (only the command line has them) gets them all, one blank
// before, wider than 14.
std::string amountText(std::int64_t units, Currency currency);

// The same count in a message: "21.474.836,47 Euro".
std::string amountWithCurrency(std::int64_t units, Currency currency);

// The same count for a spreadsheet: "1220,00" in Euro (or with the mark
// given, "1220.00"), "1220" in Lire, a leading minus for a credit note, no
// thousands separators.
void appendPlainUnits(std::string& out, std::int64_t units, Currency currency,
                      char decimalMark = ',');
// The four digits of each number below 10,000 as the bytes of a word,
// the first in the lowest byte: two lookups make eight digits.
struct FourDigitTable {
  std::uint32_t words[10000];
};
constexpr FourDigitTable fourDigitTable() {
  FourDigitTable table{};
  for (std::uint32_t n = 0; n < 10000; ++n) {
    table.words[n] = (n / 1000 + '0') | (n / 100 % 10 + '0') << 8 | (n / 10 % 10 + '0') << 16 |
                     (n % 10 + '0') << 24;
  }
  return table;
}
inline constexpr FourDigitTable kFourDigits = fourDigitTable();

// The eight digits of x (below 10^8) as the bytes of a word, the first in
// the lowest byte.
inline std::uint64_t eightDigitText(std::uint32_t x) {
  const std::uint32_t high = x / 10000;
  return kFourDigits.words[high] | std::uint64_t{kFourDigits.words[x - high * 10000]} << 32;
}

// The eight bytes of a word, lowest first, written at at.
inline void putWordBytes(char* at, std::uint64_t word) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(at, &word, 8);
  } else {
    for (int i = 0; i < 8; ++i) at[i] = static_cast<char>((word >> (8 * i)) & 0xFF);
  }
}

// The same written at at, which has room for kMostPlainUnits characters
// (a sign, 20 digits and the mark; eight digits are written whole, however
// many of them show); the end of what was written. Here, so that a list's
// loop inlines it.
inline constexpr std::size_t kMostPlainUnits = 24;
inline char* putPlainUnits(char* at, std::int64_t units, Currency currency,
                           char decimalMark = ',') {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  if (units < 0) *at++ = '-';
  std::uint64_t left = magnitude(units);
  const bool euro = currency == Currency::kEuro;
  if (left < 100'000'000) {
    // Nearly every figure: its digits at once, the cents among them, the
    // leading zeros skipped in one count over the word (down to the last
    // digit, or in Euro to the unit and the cents). A list writes three
    // of these for each of its lines.
    const std::uint64_t text = eightDigitText(static_cast<std::uint32_t>(left));
    const std::uint64_t digits = text ^ 0x3030303030303030ULL;
    const int last = euro ? 5 : 7;  // the first digit always shown
    const auto skip =
        static_cast<unsigned>(std::countr_zero(digits | (std::uint64_t{1} << (8 * last))) / 8);
    putWordBytes(at, text >> (8 * skip));
    if (!euro) return at + 8 - skip;
    at += 6 - skip;
    *at++ = decimalMark;
    at[0] = static_cast<char>((text >> 48) & 0xFF);
    at[1] = static_cast<char>(text >> 56);
    return at + 2;
  }
  std::uint64_t cents = 0;
  if (euro) {
    const std::uint64_t whole = left / 100;
    cents = left - whole * 100;
    left = whole;
  }
  if (left < 100'000'000) {
    // Up to eight whole digits before the cents, in the same way.
    const std::uint64_t text = eightDigitText(static_cast<std::uint32_t>(left));
    const std::uint64_t digits = text ^ 0x3030303030303030ULL;
    const auto skip =
        static_cast<unsigned>(std::countr_zero(digits | (std::uint64_t{1} << 56)) / 8);
    putWordBytes(at, text >> (8 * skip));
    at += 8 - skip;
  } else {
    // Past eight whole digits (only the command line's largest figures):
    // two at a time from the right into a scratch block.
    char scratch[20];
    char* const end = scratch + sizeof scratch;
    char* first = end;
    while (left >= 100) {
      first -= 2;
      std::memcpy(first, kPairs + 2 * (left % 100), 2);
      left /= 100;
    }
    if (left >= 10) {
      first -= 2;
      std::memcpy(first, kPairs + 2 * left, 2);
    } else {
      *--first = static_cast<char>('0' + left);
    }
    const auto length = static_cast<std::size_t>(end - first);
    std::memcpy(at, first, length);
    at += length;
  }
  if (euro) {
    *at++ = decimalMark;
    std::memcpy(at, kPairs + 2 * cents, 2);
    at += 2;
  }
  return at;
}

}  // namespace velmorantis
