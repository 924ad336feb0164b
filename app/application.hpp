// Start-up and the main loop: the presentation screens, the form, and the
// one loop that reads every key of the form and hands it to one handler.
#pragma once

#include "console/text_console.hpp"
#include "state/calculator_state.hpp"

namespace velmorantis {

// Everything from the cleared screen to the form with the focus on Euro,
// drawn as the first key wait shows it.
void startUp(CalculatorState& state, TextConsole& console);
// The parts of start-up around the presentation screens, for a front end
// that shows those screens on its own clock: the cleared screen and the
// key codes; then, after the introduction, the form as it waits for its
// first key.
void beginStartUp(CalculatorState& state, TextConsole& console);
void showForm(CalculatorState& state, TextConsole& console);
// One step of the main loop: acts on the key in state.key and draws what
// the next key wait shows. False on Esc outside an entry, which ends the
// program. The terminal's loop and the page's key handler both call it.
bool takeFormKey(CalculatorState& state, TextConsole& console);
// The main loop; returns when Esc is pressed outside an entry.
void mainLoop(CalculatorState& state, TextConsole& console);
// Start-up and main loop on an open console; the exit status.
int runCalculator(CalculatorState& state, TextConsole& console);

}  // namespace velmorantis
