// The console's device in a web page: the page draws the grid itself and
// hands the keys in, so the device only keeps the clock, the date and the
// bells for the page to sound.
#pragma once

#include "console/system_clock.hpp"
#include "console/text_console.hpp"

namespace velmorantis {

struct PageDevice {
  LocalClock clock;
  int bells = 0;  // bells rung and not yet sounded by the page
};

// Makes the page the console's device; the grid starts blank.
void openPageConsole(TextConsole& console);

// Bells rung since the last call.
int takeBells(TextConsole& console);

}  // namespace velmorantis
