// Handlers of positions 6 to 8: the entry of the total, the VAT or the
// taxable amount, which discards the other two.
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
// once amountDigits are held.
std::string shiftAmountDigit(std::string_view digits, char digit, int amountDigits);

// The digits a pasted text gives an amount entry, read as the command line
// reads an amount: empty when it is none, negative, or more than the
// entry's digits.
std::optional<std::string> pastedDigits(const CalculatorState& state, std::string_view text);

void enterTotal(CalculatorState& state, TextConsole& console);
void enterVat(CalculatorState& state, TextConsole& console);
void enterTaxable(CalculatorState& state, TextConsole& console);

}  // namespace velmorantis
