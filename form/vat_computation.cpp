/*
 * Links the form's state to the derivation of the amounts. computeAmounts passes the stored
 * amounts, rate, currency and method to deriveAmounts, writes the results back, then either draws
 * the summary figures or beeps. The currency comes from the marks, so these must be set before a
 * call.
 */
#include "form/vat_computation.hpp"

#include "arithmetic/amount_text.hpp"
#include "arithmetic/summary_text.hpp"
#include "form/form_layout.hpp"

namespace velmorantis {

namespace {

constexpr std::string_view kSummaryField = "\\            \\";
static_assert(kSummaryField.size() == kAmountTextWidth);
// The form shows the summary lines' text where it stands: labels, letter, amount.
static_assert(kSummaryLabelColumn + static_cast<int>(kSummaryAmountOffset) == kSummaryColumn);
static_assert(kSummaryLabelColumn + static_cast<int>(kSummaryLabelWidth) == kSummaryLetterColumn);

}  // namespace

std::string formatAmount(const CalculatorState& state, std::string_view digits) {
  // The second argument is a Currency, so this calls the formatter of digits and not itself.
  return formatAmount(digits, markedCurrency(state));
}

void drawSummaryLines(TextConsole& console, const UnitAmounts& amounts, Currency currency) {
  setColour(console, kWhite);
  const std::array<std::string, 3> lines = summaryLines(amounts, currency);
  for (std::size_t i = 0; i < kSummaryRows.size(); ++i) {
    moveTo(console, kSummaryRows[i], kSummaryColumn);
    // The label and letter at the head of each line are cut off, as the form already shows them.
    writeFormatted(console, kSummaryField,
                   {std::string_view(lines[i]).substr(kSummaryAmountOffset)});
  }
}

void computeAmounts(CalculatorState& state, TextConsole& console) {
  const Currency currency = markedCurrency(state);
  const Derivation d =
      deriveAmounts({.total = state.total, .vat = state.vat, .taxable = state.taxable}, state.rate,
                    currency, state.method);
  if (d.outcome == Derivation::kNothing) return;
  // Stored before the outcome is tested, so a derivation that ends in a beep updates the state
  // too.
  state.total = d.amounts.total;
  state.vat = d.amounts.vat;
  state.taxable = d.amounts.taxable;
  if (d.knownAmount != KnownAmount::kNone) {
    state.knownAmount = d.knownAmount;
    state.knownValue = d.knownValue;
  }
  if (d.outcome != Derivation::kDone) {
    beep(console);
    return;
  }
  drawSummaryLines(console, d.units, currency);
}

}  // namespace velmorantis
