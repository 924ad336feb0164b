// Amounts and rates as people write them on the command line and in a
// list: "1.220,50", "1220.5", "22", "4,5", and with --decimale punto
// "1,220.50".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "arithmetic/currency.hpp"
#include "text/ascii.hpp"

namespace velmorantis {

// The decimal mark of a figure: the comma, as Italians write it (the
// point groups thousands), or the point of an English export (the comma
// groups thousands).
enum class DecimalMark : std::uint8_t { kComma, kPoint };

constexpr char decimalChar(DecimalMark mark) { return mark == DecimalMark::kComma ? ',' : '.'; }

// What the point of a figure was read as: a file whose column reads it
// both ways is in two conventions, and that is worth saying.
enum class PointUse : std::uint8_t { kNone, kThousands, kDecimal };

// A text read as a number, or why it cannot be one.
struct ParsedNumber {
  bool ok = false;
  std::int64_t units = 0;  // cents in Euro, lire in Lire, hundredths of a percent for a rate
  std::string error;       // Italian, quoting the text
  bool sign = false;       // a sign or parentheses were written: the form takes digits only
  PointUse point = PointUse::kNone;
};

// With the comma as the decimal mark: digits with an optional decimal
// part after a comma; points are thousands separators when every group
// after them has three digits ("1.220,50"), and so are blanks, no-break
// and narrow no-break spaces between digits ("1 220,50"); without a comma,
// one point followed by one or two digits at the end is a decimal point
// ("1220.5"). With the point as the mark the two trade places, except
// that a comma is never a decimal mark, and decimals past the second may
// be zeros ("12.500" is 12,50). A minus ("-" or U+2212) before or after
// the figure, or parentheses around it, make a credit note, with negative
// units; a plus may stand before it. A currency mark may stand before or
// after the figure ("€ 1.220,00", "1220 EUR", "L. 1.000"); a mark of the
// other currency is refused. Blanks around are ignored. Euro takes at most
// two decimals, Lire none; at most kMostAmountUnits units.
ParsedNumber parseAmount(std::string_view text, Currency currency,
                         DecimalMark mark = DecimalMark::kComma);

// The quick way into parseAmount for the figures a list holds by the
// million, text already trimmed: true with the units for digits grouped
// by threes with the thousands separator or not grouped, then in Euro the
// decimal mark and one or two decimals, at most 14 whole digits; false
// for all else, which parseAmount then reads and words. It takes nothing
// that parseAmount reads otherwise. One pass, no copy; inline, so that a
// list's loop holds it.
inline bool plainFigure(std::string_view text, bool euro, DecimalMark mark, std::int64_t& units,
                        PointUse& point) {
  // "999.999.999.999,99", the largest, has 18 characters: no run of
  // digits this short can pass the 64-bit range.
  const std::size_t size = text.size();
  if (size == 0 || size > 18) return false;
  constexpr std::size_t kMostWholeDigits = 14;
  const char* const at = text.data();
  const char decimal = decimalChar(mark);
  const char group = mark == DecimalMark::kComma ? '.' : ',';
  const auto digit = [](char c) {
    return static_cast<unsigned>(static_cast<unsigned char>(c)) - '0';
  };
  // The decimals first, from the end: the mark stands third or second
  // from it, or nowhere (then a mark in the whole part refuses it).
  std::size_t wholeEnd = size;
  std::int64_t cents = 0;
  bool decimals = false;
  if (euro && size >= 3 && at[size - 3] == decimal) {
    const unsigned tenths = digit(at[size - 2]);
    const unsigned hundredths = digit(at[size - 1]);
    if (tenths > 9 || hundredths > 9) return false;
    cents = tenths * 10 + hundredths;
    wholeEnd = size - 3;
    decimals = true;
  } else if (euro && size >= 2 && at[size - 2] == decimal) {
    const unsigned tenths = digit(at[size - 1]);
    if (tenths > 9) return false;
    cents = tenths * 10;
    wholeEnd = size - 2;
    decimals = true;
  }
  // The whole part: digits, or a first group of one to three digits and
  // then the separator before each further three.
  std::int64_t whole = 0;
  std::size_t i = 0;
  for (unsigned d; i < wholeEnd && (d = digit(at[i])) <= 9; ++i) whole = whole * 10 + d;
  if (i == 0 || (i < wholeEnd && i > 3)) return false;
  std::size_t groups = 0;
  for (; i < wholeEnd; i += 4, ++groups) {
    if (at[i] != group || wholeEnd - i < 4) return false;
    const unsigned hundreds = digit(at[i + 1]);
    const unsigned tens = digit(at[i + 2]);
    const unsigned ones = digit(at[i + 3]);
    if (hundreds > 9 || tens > 9 || ones > 9) return false;
    whole = whole * 1000 + hundreds * 100 + tens * 10 + ones;
  }
  if (wholeEnd - groups > kMostWholeDigits) return false;
  units = euro ? whole * 100 + cents : whole;
  if (units > kMostAmountUnits) return false;
  point = groups > 0 && group == '.'   ? PointUse::kThousands
          : decimals && decimal == '.' ? PointUse::kDecimal
                                       : PointUse::kNone;
  return true;
}

// A rate in percent, 0.01 to 99.99, with at most two decimals after a
// point or a comma: "22", "4,5", "10.00".
ParsedNumber parseRate(std::string_view text);

// Decimal digits read as a whole number; the caller keeps them few
// enough to fit (at most 18).
std::int64_t digitsValue(std::string_view digits);

// Blanks (spaces and tabs) at both ends removed. Inline: a list trims
// every line.
inline std::string_view trimmed(std::string_view text) {
  // Nearly every text has nothing to take off: one look at each end.
  if (!text.empty() && static_cast<unsigned char>(text.front()) > ' ' &&
      static_cast<unsigned char>(text.back()) > ' ')
    return text;
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// plainFigure of the text trimmed, in the currency's way.
inline bool parsePlainAmount(std::string_view text, Currency currency, DecimalMark mark,
                             std::int64_t& units, PointUse& point) {
  return plainFigure(trimmed(text), currency == Currency::kEuro, mark, units, point);
}

}  // namespace velmorantis
