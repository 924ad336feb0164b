/*
 * Redraws from the state what changes on the form. Each box or entry line is handled by its focus
 * position, which gives its row through kRowOfFocus and its colour through colourFor, so moving
 * the focus needs no more than a redraw. finishAmountEntry shows the entry as typed before
 * computeAmounts works on it.
 */
#include "form/form_display.hpp"

#include <array>
#include <string>

#include "form/vat_computation.hpp"

namespace velmorantis {

namespace {

int colourFor(const CalculatorState& state, int position) {
  return state.focus == position ? kFocusColour : kWhite;
}

int rowOf(int focus) { return kRowOfFocus[static_cast<std::size_t>(focus)]; }

}  // namespace

void drawMarks(const CalculatorState& state, TextConsole& console) {
  // Relies on the box positions being consecutive and on each one also being its index in
  // state.marks.
  for (int box = kFocusEuro; box <= kFocusCustomRate; ++box) {
    setColour(console, colourFor(state, box));
    moveTo(console, rowOf(box), kBoxColumn);
    write(console, state.marks[static_cast<std::size_t>(box)] == 1 ? "[X" : "[ ");
    writeLine(console, "]");
  }
  drawEntryLines(state, console);
}

void drawEntryLines(const CalculatorState& state, TextConsole& console) {
  const std::string letter = state.currencyLetter + ".";
  // In the order of the focus positions from kFocusTotal on, since the loop subtracts kFocusTotal
  // to find the text.
  const std::string* texts[] = {&state.totalText, &state.vatText, &state.taxableText};
  for (int position = kFocusTotal; position <= kFocusTaxable; ++position) {
    setColour(console, colourFor(state, position));
    moveTo(console, rowOf(position), kEntryLineColumn);
    writeFormatted(console, kEntryLineField, {letter, *texts[position - kFocusTotal]});
  }
}

void drawSummaryLetters(const CalculatorState& state, TextConsole& console) {
  setColour(console, kWhite);
  for (int row : kSummaryRows) {
    moveTo(console, row, kSummaryLetterColumn);
    writeLine(console, state.currencyLetter);
  }
}

void drawEntryLetters(const CalculatorState& state, TextConsole& console) {
  for (int row : kEntryRows) {
    moveTo(console, row, kEntryLetterColumn);
    writeLine(console, state.currencyLetter);
  }
}

void finishAmountEntry(CalculatorState& state, TextConsole& console) {
  drawEntryLines(state, console);
  computeAmounts(state, console);
}

}  // namespace velmorantis
