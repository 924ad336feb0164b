// The computation on the form: the state's amounts and rate derived, the
// results kept in the state and shown in the summary lines.
#pragma once

#include <string>
#include <string_view>

#include "arithmetic/derivation.hpp"
#include "console/text_console.hpp"
#include "state/calculator_state.hpp"

namespace velmorantis {

// formatAmount in the currency marked in state.marks.
std::string formatAmount(const CalculatorState& state, std::string_view digits);

// The figures of the three summary lines, in white.
void drawSummaryLines(TextConsole& console, const UnitAmounts& amounts, Currency currency);

// deriveAmounts on the state's amounts and rate, the results kept in the
// state and drawn in the summary lines. Beeps without drawing when one
// amount is zero or a part would pass kMostUnits units.
void computeAmounts(CalculatorState& state, TextConsole& console);

}  // namespace velmorantis
