#include "app/amount_entry.hpp"

#include "arithmetic/amount_syntax.hpp"
#include "arithmetic/amount_text.hpp"
#include "form/form_display.hpp"
#include "form/vat_computation.hpp"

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

// The amount of the focused entry line.
AmountFields own(CalculatorState& state) {
  if (state.focus == kFocusTotal) return total(state);
  if (state.focus == kFocusVat) return vat(state);
  return taxable(state);
}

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

std::string shiftDigit(std::string_view digits, char digit, int width) {
  // Zeros in front, so that the first digit typed into an empty entry
  // still leaves width (at most 11, as many as a text shows) to keep.
  std::string shifted = std::string(11, '0') + std::string(digits) + digit;
  return shifted.substr(shifted.size() - static_cast<std::size_t>(width));
}

void openAmountEntry(CalculatorState& state) {
  // Each entry clears the others in its own order, the taxable amount
  // first where it is one of them.
  if (state.focus == kFocusTotal) {
    clearAmount(state, taxable(state));
    clearAmount(state, vat(state));
  } else if (state.focus == kFocusVat) {
    clearAmount(state, taxable(state));
    clearAmount(state, total(state));
  } else {
    clearAmount(state, vat(state));
    clearAmount(state, total(state));
  }
}

const std::string& amountEntryDigits(const CalculatorState& state) {
  if (state.focus == kFocusTotal) return state.totalDigits;
  if (state.focus == kFocusVat) return state.vatDigits;
  return state.taxableDigits;
}

void keepAmountDigits(CalculatorState& state, TextConsole& console, const std::string& digits) {
  const AmountFields amount = own(state);
  amount.digits = digits;
  amount.text = formatAmount(state, amount.digits);
  amount.value = valueOf(state, amount.digits);
  drawMarks(state, console);
}

}  // namespace velmorantis
