#include "core/selection.hpp"

#include "calc/amount_text.hpp"
#include "calc/vat_computation.hpp"
#include "screen/form_display.hpp"

namespace velmorantis {

namespace {

void selectCurrency(CalculatorState& state, TextConsole& console, bool lire) {
  state.marks[0] = lire ? 0 : 1;
  state.marks[1] = lire ? 1 : 0;
  switchCurrency(state, console);
}

void selectRate(CalculatorState& state, TextConsole& console, int position, double rate) {
  markRate(state, position);
  state.rate = rate;
  computeAmounts(state, console);
}

}  // namespace

void markRate(CalculatorState& state, int position) {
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
void selectRate20(CalculatorState& state, TextConsole& console) {
  selectRate(state, console, kFocusRate20, 0.20);
}
void selectRate10(CalculatorState& state, TextConsole& console) {
  selectRate(state, console, kFocusRate10, 0.10);
}
void selectRate4(CalculatorState& state, TextConsole& console) {
  selectRate(state, console, kFocusRate4, 0.04);
}

void switchCurrency(CalculatorState& state, TextConsole& console) {
  const bool lire = state.marks[1] == 1;
  if (state.marks[static_cast<std::size_t>(state.activeCurrencyMark)] != 1) {
    state.currencyLetter = lire ? "L" : "E";

    // Summary lines, then entry lines.
    constexpr struct {
      int row, column;
    } kLetters[] = {{10, 49}, {12, 49}, {15, 49}, {24, 41}, {25, 41}, {26, 41}};
    setColour(console, kWhite);
    for (const auto& place : kLetters) {
      moveTo(console, place.row, place.column);
      writeLine(console, state.currencyLetter);
    }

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
