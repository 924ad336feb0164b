// What changes on the form: the marks in the six boxes, the three entry
// lines, and the focus shown by colour alone.
#pragma once

#include <string_view>

#include "console/text_console.hpp"
#include "form/form_layout.hpp"
#include "state/calculator_state.hpp"

namespace velmorantis {

inline constexpr int kFocusColour = 14;
inline constexpr std::string_view kEntryLineField = "[ \\\\ \\            \\ ]";

// The six boxes, then the entry lines; leaves the colour of the taxable
// amount's line (14 when it has the focus, else 15) and the cursor at row 27.
void drawMarks(const CalculatorState& state, TextConsole& console);
// Total, VAT and taxable amount lines at rows 24 to 26, columns 39 to 59.
void drawEntryLines(const CalculatorState& state, TextConsole& console);
// The currency letter of the three summary lines, in white.
void drawSummaryLetters(const CalculatorState& state, TextConsole& console);
// The currency letter of the three entry lines, in the colour in force.
void drawEntryLetters(const CalculatorState& state, TextConsole& console);
// Ends an amount entry: the entry lines, then the computation.
void finishAmountEntry(CalculatorState& state, TextConsole& console);

}  // namespace velmorantis
