// Derives the two amounts the user did not give from the one given and the
// rate, in whole units of the currency, and shows all three in the summary.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/calculator_state.hpp"
#include "screen/text_console.hpp"

namespace velmorantis {

// x in whole units (cents in Euro, lire in Lire), nearest with ties to the
// even integer; empty when the count is outside the signed 32-bit range.
std::optional<std::int32_t> wholeUnits(double x, bool euro);
// x brought to whole units and back to currency units; empty out of range.
std::optional<double> roundToUnit(double x, bool euro);
// The count of whole units shown for an amount; 64 bits, because a total
// (the sum of two 32-bit parts) may pass the 32-bit range.
std::int64_t unitCount(double x, bool euro);

// The largest taxable amount or VAT, in whole units.
inline constexpr std::int64_t kMostUnits = 2147483647;

struct Amounts {
  double total = 0;
  double vat = 0;
  double taxable = 0;
};

// What a derivation came to.
struct Derivation {
  enum Outcome {
    kDone,        // the three amounts in whole units, their sum closed
    kNothing,     // all three amounts zero: nothing to do, nothing to say
    kZero,        // one of them came out zero (a rate of 0): refused
    kOutOfRange,  // a part beyond kMostUnits units: refused
  } outcome = kNothing;
  // Done: the results. Refused: the amounts as the derivation left them
  // before rounding.
  Amounts amounts;
  std::string knownAmount;  // "T", "V" or "I"; empty when no amount could be the given one
  double knownValue = 0;
};

// Takes the total when it is non-zero, else the VAT, else the taxable
// amount, as the given amount; derives the others with the rate and brings
// all three to whole units, the given one unchanged. Pure: the same for
// the form and for the command line.
Derivation deriveAmounts(const Amounts& amounts, double rate, bool euro);

// The three summary lines of the form (rows 10, 12, 15 from column 52), in white.
void drawSummaryLines(TextConsole& console, const Amounts& amounts, bool euro);

// deriveAmounts on the state's amounts and rate, the results kept in the
// state and drawn in the summary lines. Beeps without drawing when one
// amount is zero or a part would pass 2147483647 units.
void computeAmounts(CalculatorState& state, TextConsole& console);

}  // namespace velmorantis
