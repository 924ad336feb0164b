// Handler of position 5: a rate of the user's own, "dd.dd" percent.
#pragma once

#include <string>
#include <string_view>

#include "console/text_console.hpp"
#include "state/calculator_state.hpp"

namespace velmorantis {

// The text after a digit is shifted in: its four digits move left, the
// first falls out; an empty text counts as "00.00".
std::string shiftRateDigit(std::string_view text, char digit);
// The rate a text stands for: its four digits as hundredths of a percent.
double rateOf(std::string_view text);

// Marks "Altra%", takes digits until Enter or Esc, then sets the rate and
// computes. The key that selected the position is the first key.
void enterCustomRate(CalculatorState& state, TextConsole& console);

}  // namespace velmorantis
