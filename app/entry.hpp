// The entry in progress at positions 5 to 8, the custom rate or an amount:
// digits shift in from the right, a paste gives them all at once, Enter or
// Esc ends the entry and confirms it. The focus stays while it is open.
#pragma once

#include "console/text_console.hpp"
#include "state/calculator_state.hpp"

namespace velmorantis {

// Opens the entry of the focused position and takes the key that chose
// it: a digit is the first one typed, Enter ends at once, Space only opens.
void openEntry(CalculatorState& state, TextConsole& console);

// The one handler of a key while an entry is open: a digit, a paste or
// the end of the entry, for the custom rate and the amounts alike; any
// other key does nothing.
void takeEntryKey(CalculatorState& state, TextConsole& console);

}  // namespace velmorantis
