#include "app/application.hpp"

#include <array>
#include <span>
#include <string_view>

#include "app/amount_entry.hpp"
#include "app/custom_rate.hpp"
#include "app/keys.hpp"
#include "app/selection.hpp"
#include "arithmetic/amount_text.hpp"
#include "cli/messages.hpp"
#include "form/form_display.hpp"
#include "form/form_layout.hpp"
#include "form/main_frame.hpp"
#include "form/vat_computation.hpp"
#include "presentation/banners.hpp"
#include "presentation/cpu_speed.hpp"
#include "presentation/introduction.hpp"
#include "presentation/logo.hpp"

namespace velmorantis {

namespace {

constexpr int kLabelColour = 12;
constexpr int kNoRate = -1;

struct Label {
  int row;
  std::string_view text;
  int rate = kNoRate;  // a fixed rate's index: its label follows the text
};

// White labels, then three headings over them in light red.
// Rows 11, 14, 21 and 23 hold a single blank: they only end the line.
constexpr std::array<Label, 17> kLabels = {{
    {kTaxableRow, "Valuta:          Imponibile  E. 000.000.000,00"},
    {kTaxableRow + 1, " "},
    {kVatRow, "  [ ] Euro       I.V.A.      E. 000.000.000,00"},
    {kVatRuleRow, "  [ ] Lire                   ─────────────────"},
    {kVatRuleRow + 1, " "},
    {kTotalRow, "Aliquota:        Totale      E. 000.000.000,00"},
    {kTotalRuleRow, "                             ═════════════════"},
    {kRowOfFocus[kFixedRates[0].position], "  [ ] ", 0},
    {kRowOfFocus[kFixedRates[1].position], "  [ ] ", 1},
    {kRowOfFocus[kFixedRates[2].position], "  [ ] ", 2},
    {kCustomRateRow, "  [ ] Altra%"},
    {kEntryHeadingRow - 1, " "},
    {kEntryHeadingRow, "Inserimento dati noti:"},
    {kEntryHeadingRow + 1, " "},
    {kTotalEntryRow, "    Importo Totale [ *. 000.000.000,00 ]"},
    {kVatEntryRow, "    Importo I.V.A. [ *. 000.000.000,00 ]"},
    {kTaxableEntryRow, "Importo Imponibile [ *. 000.000.000,00 ]"},
}};
// Below the summary, right of the rates: blank with the form's way.
constexpr int kMethodNoteRow = kSecondRateRow;
constexpr std::string_view kMethodNote = "Metodo registro";
constexpr std::array<Label, 3> kHeadings = {{
    {kTaxableRow, "Valuta:"},
    {kEntryHeadingRow, "Inserimento dati noti:"},
    {kTotalRow, "Aliquota:"},
}};

using Handler = void (*)(CalculatorState&, TextConsole&);

// The one dispatch of the program: focus position to its handler.
constexpr std::array<Handler, kFocusCount> kHandlers = {
    selectEuro,      selectLire, selectFirstRate, selectSecondRate, selectThirdRate,
    enterCustomRate, enterTotal, enterVat,        enterTaxable,
};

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

void drawFormLabels(const CalculatorState& state, TextConsole& console) {
  setColour(console, kWhite);
  drawLabels(state, console, kLabels);
  setColour(console, kLabelColour);
  drawLabels(state, console, kHeadings);
  setColour(console, kWhite);

  for (int row : kEntryRows) {
    moveTo(console, row, kEntryLineColumn);
    write(console, "[ ");
    write(console, state.currencyLetter);
    writeLine(console, ". 000.000.000,00 ]");
  }
  drawSummaryLetters(state, console);
  // The register's way in force says so in a cell the form leaves blank.
  if (state.method == SplitMethod::kRegister) {
    moveTo(console, kMethodNoteRow, kSummaryLabelColumn);
    write(console, kMethodNote);
  }
}

void startUp(CalculatorState& state, TextConsole& console) {
  clearScreen(console);
  state.amountDigits = kAmountEntryDigits;
  state.nulChar = std::string(1, '\0');
  state.keyUp = state.nulChar + scan::kUp;
  state.keyDown = state.nulChar + scan::kDown;
  state.keyLeft = state.nulChar + scan::kLeft;
  state.keyRight = state.nulChar + scan::kRight;

  showLogo(console);
  showCpuSpeed(state, console);
  showIntroduction(state, console);

  state.marks.fill(0);
  const Currency currency = state.givenCurrency.value_or(preselectedCurrency(currentYear(console)));
  markCurrency(state, currency);
  state.activeCurrencyMark = currencyMark(currency);
  state.currencyLetter = currencyLetter(currency);
  state.marks[kFixedRates[0].position] = 1;
  state.rate = rateOfHundredths(state.fixedRates[0]);
  for (auto [digits, text] : {std::pair{&state.taxableDigits, &state.taxableText},
                              std::pair{&state.vatDigits, &state.vatText},
                              std::pair{&state.totalDigits, &state.totalText}}) {
    digits->clear();
    *text = zeroText(currency);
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
      kHandlers[static_cast<std::size_t>(state.focus)](state, console);
    } else if (isPasteKey(state.key)) {
      // A paste opens the entry under the focus, as a digit would; a box
      // takes none.
      if (state.focus >= kFocusCustomRate) {
        kHandlers[static_cast<std::size_t>(state.focus)](state, console);
      } else {
        beep(console);
      }
    }
  }
}

int runCalculator(CalculatorState& state, TextConsole& console) {
  startUp(state, console);
  mainLoop(state, console);
  return kStatusDone;
}

}  // namespace velmorantis
