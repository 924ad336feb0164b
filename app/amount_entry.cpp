#include "app/amount_entry.hpp"

#include "arithmetic/amount_syntax.hpp"

#include <optional>
#include "app/keys.hpp"
#include "arithmetic/amount_text.hpp"
#include "form/form_display.hpp"
#include "form/vat_computation.hpp"
#include "presentation/banners.hpp"

namespace velmorantis {

namespace {

// The digits, text and value of one amount.
struct AmountFields {
  std::string& digits;
  std::string& text;
  double& value;
};

AmountFields total(CalculatorState& s) { return {s.totalDigits, s.totalText, s.total}; }
AmountFields vat(CalculatorState& s) { return {s.vatDigits, s.vatText, s.vat}; }
AmountFields taxable(CalculatorState& s) { return {s.taxableDigits, s.taxableText, s.taxable}; }

void clearAmount(const CalculatorState& state, AmountFields amount) {
  amount.digits.clear();
  amount.text = zeroText(markedCurrency(state));
  amount.value = 0;
}

// The digits read as a whole number, divided by 100 in Euro; eight digits
// are exact in a double.
double valueOf(const CalculatorState& state, const std::string& digits) {
  return static_cast<double>(digitsValue(digits)) / unitsPerAmount(markedCurrency(state));
}

void enterAmount(CalculatorState& state, TextConsole& console, AmountFields own,
                 AmountFields firstCleared, AmountFields secondCleared) {
  clearAmount(state, firstCleared);
  clearAmount(state, secondCleared);
  for (;;) {
    if (endsEntry(state.key)) break;
    if (isDigitKey(state.key)) {
      own.digits = shiftAmountDigit(own.digits, state.key[0], state.amountDigits);
      own.text = formatAmount(state, own.digits);
      own.value = valueOf(state, own.digits);
      drawMarks(state, console);
    } else if (isPasteKey(state.key)) {
      const std::optional<std::string> digits = pastedDigits(state, pastedText(state.key));
      if (digits) {
        own.digits = *digits;
        own.text = formatAmount(state, own.digits);
        own.value = valueOf(state, own.digits);
        drawMarks(state, console);
      } else {
        beep(console);
      }
    }
    waitKey(state, console);
  }
  finishAmountEntry(state, console);
}

}  // namespace

std::optional<std::string> pastedDigits(const CalculatorState& state, std::string_view text) {
  const ParsedNumber amount = parseAmount(text, markedCurrency(state));
  const auto entryDigits = static_cast<std::size_t>(state.amountDigits);
  std::string digits = amount.ok ? std::to_string(amount.units) : std::string();
  // The form takes digits only: no credit note, and no sign at all.
  if (!amount.ok || amount.sign || digits.size() > entryDigits) return std::nullopt;
  // As if typed into an empty entry: the digits from the right, zeros before.
  return std::string(entryDigits - digits.size(), '0') + digits;
}

std::string shiftAmountDigit(std::string_view digits, char digit, int amountDigits) {
  // Zeros in front, so that the first digit typed into an empty entry
  // still leaves amountDigits (at most 11, as many as a text shows) to keep.
  std::string shifted = std::string(11, '0') + std::string(digits) + digit;
  return shifted.substr(shifted.size() - static_cast<std::size_t>(amountDigits));
}

void enterTotal(CalculatorState& state, TextConsole& console) {
  enterAmount(state, console, total(state), taxable(state), vat(state));
}
void enterVat(CalculatorState& state, TextConsole& console) {
  enterAmount(state, console, vat(state), taxable(state), total(state));
}
void enterTaxable(CalculatorState& state, TextConsole& console) {
  enterAmount(state, console, taxable(state), vat(state), total(state));
}

}  // namespace velmorantis
