// The entry of position 5: a rate of the user's own, "dd.dd" percent,
// typed as four digits that shift in from the right over "Altra%".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/text_console.hpp"
#include "state/calculator_state.hpp"

namespace velmorantis {

// The digits a custom rate keeps: hundredths of a percent up to 99.99.
inline constexpr int kRateEntryDigits = 4;

// The rate a text stands for: its four digits as hundredths of a percent.
double rateOf(std::string_view text);
// The four digits of the custom rate's text; zeros while it is empty.
std::string rateEntryDigits(const CalculatorState& state);
// The digits a pasted rate gives, as if typed: "22" is 22.00. Empty when
// the text is no rate.
std::optional<std::string> pastedRateDigits(std::string_view text);

// Marks "Altra%"; the rate in force stays until the entry ends.
void openCustomRate(CalculatorState& state, TextConsole& console);
// Takes new digits for the custom rate and writes its field.
void keepRateDigits(CalculatorState& state, TextConsole& console, const std::string& digits);
// Ends the entry: the field, the rate it stands for, and the computation.
void closeCustomRate(CalculatorState& state, TextConsole& console);

}  // namespace velmorantis
