// Handlers of the currency and fixed-rate boxes (positions 0 to 4).
#pragma once

#include "console/text_console.hpp"
#include "state/calculator_state.hpp"

namespace velmorantis {

void selectEuro(CalculatorState& state, TextConsole& console);
void selectLire(CalculatorState& state, TextConsole& console);
// The three fixed rates, 20, 10 and 4 % unless the command line gives others.
void selectFirstRate(CalculatorState& state, TextConsole& console);
void selectSecondRate(CalculatorState& state, TextConsole& console);
void selectThirdRate(CalculatorState& state, TextConsole& console);

// Makes the marked currency the active one: new letters, the three amounts
// discarded (never converted). Does nothing when the currency is unchanged.
void switchCurrency(CalculatorState& state, TextConsole& console);

// Marks exactly one of the rate boxes (positions 2 to 5).
void markRate(CalculatorState& state, int position);

}  // namespace velmorantis
