#include "app/custom_rate.hpp"

#include "app/keys.hpp"
#include "app/selection.hpp"
#include "arithmetic/amount_syntax.hpp"
#include "form/form_display.hpp"
#include "form/form_layout.hpp"
#include "form/vat_computation.hpp"
#include "presentation/banners.hpp"

namespace velmorantis {

namespace {

constexpr std::string_view kRateField = "\\   \\%";

std::string digitsOf(std::string_view text) {
  if (text.size() != 5) return "0000";
  return std::string(text.substr(0, 2)) + std::string(text.substr(3, 2));
}

// Takes the colour last set on the console, as the field always has.
void writeRateField(const CalculatorState& state, TextConsole& console) {
  moveTo(console, kCustomRateRow, kCustomRateColumn);
  writeFormatted(console, kRateField, {state.customRateText});
}

}  // namespace

std::string shiftRateDigit(std::string_view text, char digit) {
  const std::string digits = digitsOf(text).substr(1) + digit;
  return digits.substr(0, 2) + "." + digits.substr(2, 2);
}

double rateOf(std::string_view text) {
  return rateOfHundredths(static_cast<int>(digitsValue(digitsOf(text))));
}

void enterCustomRate(CalculatorState& state, TextConsole& console) {
  markRate(state, kFocusCustomRate);
  drawMarks(state, console);
  for (;;) {
    if (endsEntry(state.key)) break;
    if (isDigitKey(state.key)) {
      state.customRateText = shiftRateDigit(state.customRateText, state.key[0]);
      writeRateField(state, console);
    } else if (isPasteKey(state.key)) {
      const ParsedNumber rate = parseRate(pastedText(state.key));
      if (rate.ok) {
        // As if its four digits were typed: "22" is 22.00.
        const std::string digits = std::to_string(10000 + rate.units).substr(1);
        state.customRateText = digits.substr(0, 2) + "." + digits.substr(2);
        writeRateField(state, console);
      } else {
        beep(console);
      }
    }
    waitKey(state, console);
  }
  writeRateField(state, console);
  state.rate = rateOf(state.customRateText);
  drawMarks(state, console);
  computeAmounts(state, console);
}

}  // namespace velmorantis
