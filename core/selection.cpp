/*
 * Applies the choice of a currency or a fixed rate to the state. A currency choice sets the two
 * currency marks and then calls switchCurrency, which relies on them; a rate choice marks one box,
 * sets the rate and recomputes at once. The boxes themselves are not redrawn here, only the
 * currency letters and the entry lines.
 */
#include "core/selection.hpp"

#include "calc/amount_text.hpp"
#include "calc/vat_computation.hpp"
#include "screen/form_display.hpp"
#include "screen/form_layout.hpp"

namespace velmorantis {

namespace {

void selectCurrency(CalculatorState& state, TextConsole& console, bool lire) {
  state.marks[0] = lire ? 0 : 1;
  state.marks[1] = lire ? 1 : 0;
  switchCurrency(state, console);
}

// The fixed rate of kFixedRates[index], as the run has it.
void selectFixedRate(CalculatorState& state, TextConsole& console, std::size_t index) {
  // The index picks both the box and the run's own rate, so fixedRates must keep the order of
  // kFixedRates.
  markRate(state, kFixedRates[index].position);
  state.rate = rateOfHundredths(state.fixedRates[index]);
  computeAmounts(state, console);
}

}  // namespace

void markRate(CalculatorState& state, int position) {
  // Clears the other rate boxes in the same pass, so exactly one stays marked when position is a
  // rate box.
  for (int box = kFocusRate20; box <= kFocusCustomRate; ++box) {
    state.marks[static_cast<std::size_t>(box)] = box == position ? 1 : 0;
  }
}

void selectEuro(CalculatorState& state, TextConsole& console) {
  selectCurrency(state, console, false);
}
void selectLire(CalculatorState& state, TextConsole& console) {
  selectCurrency(state, console, true);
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
  const bool lire = state.marks[1] == 1;
  // activeCurrencyMark still names the previous currency, so choosing the same one again skips
  // this block and keeps the amounts.
  if (state.marks[static_cast<std::size_t>(state.activeCurrencyMark)] != 1) {
    state.currencyLetter = lire ? "L" : "E";

    // Summary lines, then entry lines.
    setColour(console, kWhite);
    for (int row : kSummaryRows) {
      moveTo(console, row, kSummaryLetterColumn);
      writeLine(console, state.currencyLetter);
    }
    for (int row : kEntryRows) {
      moveTo(console, row, kEntryLetterColumn);
      writeLine(console, state.currencyLetter);
    }

    // The digits are emptied before the texts are made from them, and the texts before the lines
    // are drawn.
    state.taxableDigits.clear();
    state.totalDigits.clear();
    state.vatDigits.clear();
    state.total = 0;
    state.vat = 0;
    state.taxable = 0;
    state.taxableText = formatAmount(state, state.taxableDigits);
    state.vatText = formatAmount(state, state.vatDigits);
    state.totalText = formatAmount(state, state.totalDigits);
    drawEntryLines(state, console);
  }
  state.activeCurrencyMark = lire ? 1 : 0;
}

}  // namespace velmorantis
