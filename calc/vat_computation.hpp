// Derives the two amounts the user did not give from the one given and the
// rate, in whole units of the currency, and shows all three in the summary.
#pragma once

#include <cstdint>
#include <optional>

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

// Takes the total when it is non-zero, else the VAT, else the taxable
// amount, as the given amount; derives the others with the rate, rounds
// them and draws the summary lines (rows 10, 12, 15 from column 52). Beeps
// without drawing when one amount is zero or a rounded part would pass
// 2147483647 units.
void computeAmounts(CalculatorState& state, TextConsole& console);

}  // namespace velmorantis
