// The entries of positions 6 to 8: the total, the VAT or the taxable
// amount, typed as digits that shift in from the right. Opening one
// discards the other two amounts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/text_console.hpp"
#include "state/calculator_state.hpp"

namespace velmorantis {

// The digits an amount entry keeps: eight, so 999.999,99 Euro or
// 99.999.999 Lire at most.
inline constexpr std::int16_t kAmountEntryDigits = 8;

// The digits after one more is typed: appended, the oldest falling out
// once width are held; empty digits count as zeros.
std::string shiftDigit(std::string_view digits, char digit, int width);

// The digits a pasted text gives an amount entry, read as the command line
// reads an amount: empty when it is none, negative, or more than the
// entry's digits.
std::optional<std::string> pastedDigits(const CalculatorState& state, std::string_view text);

// Clears the two amounts the focused one does not own.
void openAmountEntry(CalculatorState& state);
// The digits of the focused amount, as typed so far.
const std::string& amountEntryDigits(const CalculatorState& state);
// Takes new digits for the focused amount: its text and value follow, and
// the form is drawn again.
void keepAmountDigits(CalculatorState& state, TextConsole& console, const std::string& digits);

}  // namespace velmorantis
