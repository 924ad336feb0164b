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
// The same written at at, which has room for kMostPlainUnits characters;
// the end of what was written. Here, so that a list's loop inlines it.
inline constexpr std::size_t kMostPlainUnits = 24;
inline char* putPlainUnits(char* at, std::int64_t units, Currency currency,
                           char decimalMark = ',') {
  // Two digits at a time from the right, straight into place once the
  // length is known: a list writes three of these for each of its lines.
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  if (units < 0) *at++ = '-';
  std::uint64_t left = magnitude(units);
  const bool euro = currency == Currency::kEuro;
  // Decimal digits from the binary length: log10(2) is about 1233 / 4096,
  // and one comparison settles the estimate.
  static constexpr std::uint64_t kPowers[] = {1ULL,
                                              10ULL,
                                              100ULL,
                                              1000ULL,
                                              10000ULL,
                                              100000ULL,
                                              1000000ULL,
                                              10000000ULL,
                                              100000000ULL,
                                              1000000000ULL,
                                              10000000000ULL,
                                              100000000000ULL,
                                              1000000000000ULL,
                                              10000000000000ULL,
                                              100000000000000ULL,
                                              1000000000000000ULL,
                                              10000000000000000ULL,
                                              100000000000000000ULL,
                                              1000000000000000000ULL,
                                              10000000000000000000ULL};
  const auto estimate = static_cast<std::size_t>(std::bit_width(left) * 1233 >> 12);
  std::size_t digits = estimate + (left >= kPowers[estimate] ? 1 : 0);
  if (digits == 0) digits = 1;
  if (euro && digits < 3) digits = 3;  // "0,05"
  char* end = at + digits + (euro ? 1 : 0);
  char* first = end;
  const auto pair = [&](std::uint64_t two) {
    first -= 2;
    std::memcpy(first, kPairs + 2 * two, 2);
  };
  if (euro) {
    pair(left % 100);
    *--first = decimalMark;
    left /= 100;
  }
  while (left >= 100) {
    pair(left % 100);
    left /= 100;
  }
  if (left >= 10) {
    pair(left);
  } else if (first > at) {
    *--first = static_cast<char>('0' + left);
  }
  return end;
}

}  // namespace velmorantis
