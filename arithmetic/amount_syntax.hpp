// Amounts and rates as people write them on the command line and in a
// list: "1.220,50", "1220.5", "22", "4,5", and with --decimale punto
// "1,220.50".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "arithmetic/currency.hpp"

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
// million: true with the units for a text of digits, points and commas
// alone that parseAmount reads (the same reading, without its search for
// signs, marks and blanks); false for all else, which parseAmount then
// reads and words.
bool parsePlainAmount(std::string_view text, Currency currency, DecimalMark mark,
                      std::int64_t& units, PointUse& point);

// A rate in percent, 0.01 to 99.99, with at most two decimals after a
// point or a comma: "22", "4,5", "10.00".
ParsedNumber parseRate(std::string_view text);

// Decimal digits read as a whole number; the caller keeps them few
// enough to fit (at most 18).
std::int64_t digitsValue(std::string_view digits);

// Blanks (spaces and tabs) at both ends removed. Inline: a list trims
// every line.
inline std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace velmorantis
