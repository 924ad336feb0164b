// Start-up and the main loop: the presentation screens, the form, and the
// focus moving over its nine positions until Esc.
#pragma once

#include "console/text_console.hpp"
#include "state/calculator_state.hpp"

namespace velmorantis {

// The form's labels with their currency letters, and the empty entry lines.
void drawFormLabels(const CalculatorState& state, TextConsole& console);
// Everything from the cleared screen to the form with the focus on Euro.
void startUp(CalculatorState& state, TextConsole& console);
// The main loop; returns when Esc is pressed.
void mainLoop(CalculatorState& state, TextConsole& console);
// Start-up and main loop on an open console; the exit status.
int runCalculator(CalculatorState& state, TextConsole& console);

}  // namespace velmorantis
