// What changes on the form: the marks in the six boxes, the three entry
// lines, and the focus shown by colour alone.
#pragma once

#include <string_view>

#include "console/text_console.hpp"
#include "form/form_layout.hpp"
#include "state/calculator_state.hpp"

namespace velmorantis {

inline constexpr PcColour kFocusColour = kYellow;
inline constexpr std::string_view kEntryLineField = "[ \\\\ \\            \\ ]";

// The six boxes, then the entry lines; leaves the colour of the taxable
// amount's line (yellow when it has the focus, else white) and the cursor
// at the start of the row below it.
void drawMarks(const CalculatorState& state, TextConsole& console);
// The entry lines of the total, the VAT and the taxable amount, each with
// the currency letter and the amount's text.
void drawEntryLines(const CalculatorState& state, TextConsole& console);
// The currency letter of the three summary lines, in white.
void drawSummaryLetters(const CalculatorState& state, TextConsole& console);
// The currency letter of the three entry lines, in the colour in force.
void drawEntryLetters(const CalculatorState& state, TextConsole& console);
// Ends an amount entry: the entry lines, then the computation.
void finishAmountEntry(CalculatorState& state, TextConsole& console);

}  // namespace velmorantis
