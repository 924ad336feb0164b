// Amounts and rates as people write them on the command line and in a
// list: "1.220,50", "1220.5", "22", "4,5".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "arithmetic/currency.hpp"

namespace velmorantis {

// A text read as a number, or why it cannot be one.
struct ParsedNumber {
  bool ok = false;
  std::int64_t units = 0;  // cents in Euro, lire in Lire, hundredths of a percent for a rate
  std::string error;       // Italian, quoting the text
};

// Digits with an optional decimal part after a comma; points are
// thousands separators when every group after them has three digits
// ("1.220,50"), and so are blanks, no-break and narrow no-break spaces
// between digits ("1 220,50"); without a comma, one point followed by one
// or two digits at the end is a decimal point ("1220.5"). A leading minus
// ("-" or U+2212) makes a credit note, with negative units. A currency
// mark may stand before or after the figure ("€ 1.220,00", "1220 EUR",
// "L. 1.000"); a mark of the other currency is refused. Blanks around are
// ignored. Euro takes at most two decimals, Lire none.
ParsedNumber parseAmount(std::string_view text, Currency currency);
// The quick reading of plain figures (digits, thousands points, a decimal
// comma or point) that parseAmount tries first: true with the units for
// exactly what the full reading takes with that value, false for all else.
bool parsePlainAmount(std::string_view text, Currency currency, std::int64_t& units);
// The full reading without the quick one: for the test that the two agree.
ParsedNumber parseAmountInFull(std::string_view text, Currency currency);

// A rate in percent, 0.01 to 99.99, with at most two decimals after a
// point or a comma: "22", "4,5", "10.00".
ParsedNumber parseRate(std::string_view text);

// Decimal digits read as a whole number; the caller keeps them few
// enough to fit (at most 18).
std::int64_t digitsValue(std::string_view digits);

// Blanks (spaces and tabs) at both ends removed.
std::string_view trimmed(std::string_view text);

}  // namespace velmorantis
