/*
 * Holds the custom rate as "dd.dd" text and converts it to four digits for editing or to a rate
 * for the computation. Opening marks the box and each accepted key rewrites the text. Closing puts
 * the rate in force and recomputes.
 */
#include "app/custom_rate.hpp"

#include "app/selection.hpp"
#include "arithmetic/amount_syntax.hpp"
#include "form/form_display.hpp"
#include "form/form_layout.hpp"
#include "form/vat_computation.hpp"

namespace velmorantis {

namespace {

constexpr std::string_view kRateField = "\\   \\%";

// Any text not five characters long, such as the empty one before typing, counts as "0000";
// "04.50" gives "0450".
std::string digitsOf(std::string_view text) {
  if (text.size() != 5) return std::string(kRateEntryDigits, '0');
  return std::string(text.substr(0, 2)) + std::string(text.substr(3, 2));
}

// Takes the colour last set on the console, as the field always has.
void writeRateField(const CalculatorState& state, TextConsole& console) {
  moveTo(console, kCustomRateRow, kCustomRateColumn);
  writeFormatted(console, kRateField, {state.customRateText});
}

}  // namespace

double rateOf(std::string_view text) {
  return rateOfHundredths(static_cast<int>(digitsValue(digitsOf(text))));
}

std::string rateEntryDigits(const CalculatorState& state) { return digitsOf(state.customRateText); }

std::optional<std::string> pastedRateDigits(std::string_view text) {
  const ParsedNumber rate = parseRate(text);
  if (!rate.ok) return std::nullopt;
  // Adding 10000 keeps the leading zeros: "4,5" is 450 units, so 10450, then "0450". parseRate
  // accepts at most 9999, so four digits always remain.
  return std::to_string(10000 + rate.units).substr(1);
}

void openCustomRate(CalculatorState& state, TextConsole& console) {
  markRate(state, kFocusCustomRate);
  drawMarks(state, console);
}

void keepRateDigits(CalculatorState& state, TextConsole& console, const std::string& digits) {
  state.customRateText = digits.substr(0, 2) + "." + digits.substr(2, 2);
  writeRateField(state, console);
}

void closeCustomRate(CalculatorState& state, TextConsole& console) {
  writeRateField(state, console);
  state.rate = rateOf(state.customRateText);
  drawMarks(state, console);
  computeAmounts(state, console);
}

}  // namespace velmorantis
