#include "form/form_labels.hpp"

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "arithmetic/derivation.hpp"
#include "form/form_display.hpp"
#include "form/form_layout.hpp"

namespace velmorantis {

namespace {

constexpr int kNoRate = -1;

struct Label {
  int row;
  std::string_view text;
  int rate = kNoRate;  // a fixed rate's index: its label follows the text
};

// The labels in the order they are written. The single blanks between the
// groups show nothing; they only end the line.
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
constexpr std::array<Label, 3> kHeadings = {{
    {kTaxableRow, "Valuta:"},
    {kEntryHeadingRow, "Inserimento dati noti:"},
    {kTotalRow, "Aliquota:"},
}};

// Below the summary, right of the rates: with the register's way in force
// this cell says so; with the form's way it stays blank.
constexpr int kMethodNoteRow = kSecondRateRow;
constexpr std::string_view kMethodNote = "Metodo registro";

// An entry line before anything is typed: its currency letter goes between.
constexpr std::string_view kEntryLineOpen = "[ ";
constexpr std::string_view kEntryLineZero = ". 000.000.000,00 ]";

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
  setColour(console, kHeadingColour);
  drawLabels(state, console, kHeadings);
  setColour(console, kWhite);

  for (int row : kEntryRows) {
    moveTo(console, row, kEntryLineColumn);
    write(console, kEntryLineOpen);
    write(console, state.currencyLetter);
    writeLine(console, kEntryLineZero);
  }
  drawSummaryLetters(state, console);
  if (state.method == SplitMethod::kExactUnits) {
    moveTo(console, kMethodNoteRow, kSummaryLabelColumn);
    write(console, kMethodNote);
  }
}

}  // namespace velmorantis
