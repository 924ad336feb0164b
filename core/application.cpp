/*
 * Prepares the calculator's state, draws the form and then turns each key into a focus move, a
 * handler call or the end of the run. Start-up has to come before the loop, which compares keys
 * with the arrow strings and picks handlers by the focus that start-up sets. Both work on one
 * CalculatorState, passed on to the drawing code and the handlers, so the marks, the currency
 * letter and the rate stored in it have to agree with one another.
 */
#include "core/application.hpp"

#include <array>
#include <span>
#include <string_view>

#include "calc/amount_text.hpp"
#include "core/amount_entry.hpp"
#include "core/custom_rate.hpp"
#include "core/keys.hpp"
#include "core/selection.hpp"
#include "presentation/banners.hpp"
#include "presentation/cpu_speed.hpp"
#include "presentation/introduction.hpp"
#include "presentation/logo.hpp"
#include "screen/form_display.hpp"
#include "screen/form_layout.hpp"
#include "screen/main_frame.hpp"

namespace velmorantis {

namespace {

constexpr int kLabelColour = 12;
constexpr int kEuroFromYear = 2002;
// Negative because 0 is itself the index of a fixed rate.
constexpr int kNoRate = -1;

struct Label {
  int row;
  std::string_view text;
  int rate = kNoRate;  // a fixed rate's index: its label follows the text
};

// White labels, then three headings over them in light red.
constexpr std::array<Label, 17> kLabels = {{
    {kTaxableRow, "Valuta:          Imponibile  E. 000.000.000,00"},
    {11, " "},
    {kVatRow, "  [ ] Euro       I.V.A.      E. 000.000.000,00"},
    {13, "  [ ] Lire                   ─────────────────"},
    {14, " "},
    {kTotalRow, "Aliquota:        Totale      E. 000.000.000,00"},
    {16, "                             ═════════════════"},
    {kRowOfFocus[kFixedRates[0].position], "  [ ] ", 0},
    {kRowOfFocus[kFixedRates[1].position], "  [ ] ", 1},
    {kRowOfFocus[kFixedRates[2].position], "  [ ] ", 2},
    {kCustomRateRow, "  [ ] Altra%"},
    {21, " "},
    {22, "Inserimento dati noti:"},
    {23, " "},
    {kTotalEntryRow, "    Importo Totale [ *. 000.000.000,00 ]"},
    {kVatEntryRow, "    Importo I.V.A. [ *. 000.000.000,00 ]"},
    {kTaxableEntryRow, "Importo Imponibile [ *. 000.000.000,00 ]"},
}};
// Each text repeats the start of a label in the same row, so drawing it second only recolours
// those letters. A heading reworded here needs the same change in kLabels.
constexpr std::array<Label, 3> kHeadings = {{
    {kTaxableRow, "Valuta:"},
    {22, "Inserimento dati noti:"},
    {kTotalRow, "Aliquota:"},
}};

using Handler = void (*)(CalculatorState&, TextConsole&);

// The one dispatch of the program: focus position to its handler.
constexpr std::array<Handler, kFocusCount> kHandlers = {
    selectEuro,      selectLire, selectFirstRate, selectSecondRate, selectThirdRate,
    enterCustomRate, enterTotal, enterVat,        enterTaxable,
};

// The rate rows get their label from the state's fixed rates at drawing time, so they show the
// rates in use and not constants of the table.
void drawLabels(const CalculatorState& state, TextConsole& console, std::span<const Label> labels) {
  for (const Label& label : labels) {
    moveTo(console, label.row, kLabelColumn);
    if (label.rate == kNoRate) {
      writeLine(console, label.text);
    } else {
      const int hundredths = state.fixedRates[static_cast<std::size_t>(label.rate)];
      writeLine(console, std::string(label.text) + rateLabel(hundredths));
    }
  }
}

}  // namespace

// The first year counts: 2001 gives Lire, 2002 gives Euro.
bool euroPreselected(int year) { return year >= kEuroFromYear; }

void drawFormLabels(const CalculatorState& state, TextConsole& console) {
  setColour(console, kWhite);
  drawLabels(state, console, kLabels);
  setColour(console, kLabelColour);
  drawLabels(state, console, kHeadings);
  setColour(console, kWhite);

  // The entry labels hold a '*' in place of the currency letter. These lines write the state's
  // letter instead, so it must be set before the form is drawn.
  for (int row : kEntryRows) {
    moveTo(console, row, kEntryLineColumn);
    write(console, "[ ");
    write(console, state.currencyLetter);
    writeLine(console, ". 000.000.000,00 ]");
  }
  setColour(console, kWhite);
  for (int row : kSummaryRows) {
    moveTo(console, row, kSummaryLetterColumn);
    writeLine(console, state.currencyLetter);
  }
}

void startUp(CalculatorState& state, TextConsole& console) {
  clearScreen(console);
  state.amountDigits = 8;
  // Built by count because a string made from the literal "\0" would be empty. An arrow key is
  // this NUL plus a letter, two characters, so it cannot equal a typed H or P.
  state.nulChar = std::string(1, '\0');
  state.keyUp = state.nulChar + "H";
  state.keyDown = state.nulChar + "P";
  state.keyLeft = state.nulChar + "K";
  state.keyRight = state.nulChar + "M";

  showLogo(console);
  showCpuSpeed(state, console);
  showIntroduction(state, console);

  // Clearing comes first, since the lines below set only the two currency marks and one rate mark.
  state.marks.fill(0);
  const bool euro = euroPreselected(currentYear(console));
  state.marks[0] = euro ? 1 : 0;
  state.marks[1] = euro ? 0 : 1;
  state.activeCurrencyMark = state.marks[1] == 1 ? 1 : 0;
  state.currencyLetter = state.activeCurrencyMark == 0 ? "E" : "L";
  // The mark and the rate must come from the same index, or the form would show one rate and
  // calculate with another.
  state.marks[kFixedRates[0].position] = 1;
  state.rate = rateOfHundredths(state.fixedRates[0]);
  const std::string_view zeroText = state.marks[1] == 1 ? kLireZeroText : kEuroZeroText;
  // The pairs hold pointers, so the loop changes the state's own strings and not copies.
  for (auto [digits, text] : {std::pair{&state.taxableDigits, &state.taxableText},
                              std::pair{&state.vatDigits, &state.vatText},
                              std::pair{&state.totalDigits, &state.totalText}}) {
    digits->clear();
    *text = zeroText;
  }

  drawMainFrame(state, console);
  drawFreewareBanner(state, console);

  drawFormLabels(state, console);
  state.focus = kFocusEuro;
}

void mainLoop(CalculatorState& state, TextConsole& console) {
  for (;;) {
    drawMarks(state, console);
    waitKey(state, console);
    const bool up = state.key == state.keyUp;
    const bool down = state.key == state.keyDown;
    if (up) --state.focus;
    if (down) ++state.focus;
    // Up from position 0 gives -1 and wraps to the last position; down from the last wraps to 0.
    // Going back to the top of the loop redraws the marks at the new focus.
    if (state.focus < 0) {
      state.focus = kFocusCount - 1;
      continue;
    }
    if (state.focus >= kFocusCount) {
      state.focus = 0;
      continue;
    }
    if (up || down) continue;
    if (state.key == kEscKey) return;
    if (isDigitKey(state.key) || state.key == kEnterKey || state.key == kSpaceKey) {
      // The wraps above keep the focus within the table here. The key stays in state.key, where a
      // handler can still read the digit that started it.
      kHandlers[static_cast<std::size_t>(state.focus)](state, console);
    }
  }
}

int runCalculator(CalculatorState& state, TextConsole& console) {
  startUp(state, console);
  mainLoop(state, console);
  return 0;
}

}  // namespace velmorantis
