// Start-up and the main loop: the presentation screens, the form, and the
// one loop that reads every key of the form and hands it to one handler.
#pragma once

#include "console/text_console.hpp"
#include "state/calculator_state.hpp"

namespace velmorantis {

// Everything from the cleared screen to the form with the focus on Euro.
void startUp(CalculatorState& state, TextConsole& console);
// The main loop; returns when Esc is pressed outside an entry.
void mainLoop(CalculatorState& state, TextConsole& console);
// Start-up and main loop on an open console; the exit status.
int runCalculator(CalculatorState& state, TextConsole& console);

}  // namespace velmorantis
