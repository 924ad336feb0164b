/*
 * Each box handler first sets the marks, then updates what depends on them. A new rate keeps the
 * amounts and recomputes them, while a new currency clears them. The mark of the currency last in
 * force is remembered so that choosing it again changes nothing.
 */
#include "app/selection.hpp"

#include "form/form_display.hpp"
#include "form/vat_computation.hpp"

namespace velmorantis {

namespace {

void selectCurrency(CalculatorState& state, TextConsole& console, Currency currency) {
  markCurrency(state, currency);
  switchCurrency(state, console);
}

// The fixed rate of kFixedRates[index], as the run has it.
void selectFixedRate(CalculatorState& state, TextConsole& console, std::size_t index) {
  markRate(state, kFixedRates[index].position);
  state.rate = rateOfHundredths(state.fixedRates[index]);
  computeAmounts(state, console);
}

}  // namespace

// Touches the marks only; state.rate is left to the caller, since the custom rate takes effect
// later, when its entry closes.
void markRate(CalculatorState& state, int position) {
  for (int box = kFocusFirstRate; box <= kFocusCustomRate; ++box) {
    state.marks[static_cast<std::size_t>(box)] = box == position ? 1 : 0;
  }
}

void selectEuro(CalculatorState& state, TextConsole& console) {
  selectCurrency(state, console, Currency::kEuro);
}
void selectLire(CalculatorState& state, TextConsole& console) {
  selectCurrency(state, console, Currency::kLire);
}
void selectFirstRate(CalculatorState& state, TextConsole& console) {
  selectFixedRate(state, console, 0);
}
void selectSecondRate(CalculatorState& state, TextConsole& console) {
  selectFixedRate(state, console, 1);
}
void selectThirdRate(CalculatorState& state, TextConsole& console) {
  selectFixedRate(state, console, 2);
}

void switchCurrency(CalculatorState& state, TextConsole& console) {
  const Currency currency = markedCurrency(state);
  // activeCurrencyMark still names the previous currency's box. If that box is no longer marked,
  // the currency has changed; after Euro to Euro it still is, and the amounts survive.
  if (state.marks[static_cast<std::size_t>(state.activeCurrencyMark)] != 1) {
    state.currencyLetter = currencyLetter(currency);

    // Summary lines, then entry lines.
    drawSummaryLetters(state, console);
    drawEntryLetters(state, console);

    state.taxableDigits.clear();
    state.totalDigits.clear();
    state.vatDigits.clear();
    state.total = 0;
    state.vat = 0;
    state.taxable = 0;
    // The digits are empty by now, so these are the texts of an empty amount, formatted after the
    // new currency was marked.
    state.taxableText = formatAmount(state, state.taxableDigits);
    state.vatText = formatAmount(state, state.vatDigits);
    state.totalText = formatAmount(state, state.totalDigits);
    drawEntryLines(state, console);
  }
  // Must come last, because the test above needs the old value.
  state.activeCurrencyMark = currencyMark(currency);
}

}  // namespace velmorantis
