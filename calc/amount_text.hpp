// The 14-character text of an amount held as a string of digits.
#pragma once

#include <string>
#include <string_view>

#include "core/calculator_state.hpp"

namespace velmorantis {

inline constexpr std::size_t kAmountTextWidth = 14;
inline constexpr std::string_view kEuroZeroText = "000.000.000,00";
inline constexpr std::string_view kLireZeroText = "00.000.000.000";

// Groups the digits (units: cents in Euro, lire in Lire) by three with "."
// and, in Euro, sets off the last two with ","; right-aligned in 14
// characters, at most the last 11 digits shown. The currency is the one
// marked in state.marks. Takes 0 to 40 decimal digits.
std::string formatAmount(const CalculatorState& state, std::string_view digits);
// The same for Euro or for Lire.
std::string formatAmount(std::string_view digits, bool euro);

}  // namespace velmorantis
