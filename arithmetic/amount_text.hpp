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
// The same written at at, which has room for kMostPlainUnits characters
// (a sign, 20 digits and the mark; eight digits are copied whole, however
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
  std::uint64_t cents = 0;
  if (euro) {
    cents = left % 100;
    left /= 100;
  }
  if (left < 100'000'000) {
    // Eight digits in four pairs from two 32-bit halves, then the leading
    // zeros skipped in one count over the eight bytes (a zero keeps one):
    // a list writes three of these for each of its lines.
    const auto whole = static_cast<std::uint32_t>(left);
    const std::uint32_t high = whole / 10000;
    const std::uint32_t low = whole - high * 10000;
    char digits[16] = {};  // eight more, for the copy of eight from past the zeros
    std::memcpy(digits, kPairs + 2 * (high / 100), 2);
    std::memcpy(digits + 2, kPairs + 2 * (high % 100), 2);
    std::memcpy(digits + 4, kPairs + 2 * (low / 100), 2);
    std::memcpy(digits + 6, kPairs + 2 * (low % 100), 2);
    std::uint64_t word = 0;
    std::memcpy(&word, digits, 8);
    word ^= 0x3030303030303030ULL;  // the zero digits become zero bytes
    int zeros = 0;
    if constexpr (std::endian::native == std::endian::little) {
      zeros = word == 0 ? 8 : std::countr_zero(word) / 8;
    } else {
      zeros = word == 0 ? 8 : std::countl_zero(word) / 8;
    }
    const std::size_t skip = zeros > 7 ? 7 : static_cast<std::size_t>(zeros);
    std::memcpy(at, digits + skip, 8);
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
