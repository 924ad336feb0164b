// The calculator in a web page: the same screens and the same step per key
// as in a terminal, with the waits and pauses on the page's clock. The page
// calls in on each key and each timer and is otherwise idle: no call ever
// waits.
#pragma once

#include "console/text_console.hpp"
#include "state/calculator_state.hpp"

namespace velmorantis {

// Where start-up stands; each waits for its timer or a key.
enum class PageStage {
  kMeasuring,   // the speed measurement, in slices between the page's frames
  kSpeedPause,  // the second after the speed line; a key ends it
  kArtPass,     // the pause after the art's colour pass artPass
  kFirstKey,    // the art shown: a key brings the help text
  kSecondKey,   // the help text shown: a key brings the form
  kForm,        // the main loop
  kEnded,       // Esc on the form
};

struct PageForm {
  CalculatorState state;
  TextConsole console;
  PageStage stage = PageStage::kMeasuring;
  int artPass = 0;
  double measureStart = 0;  // clock reading at which the measurement began
  double due = 0;           // page millisecond at which the stage's timer is due
  double nextBanner = 0;    // page millisecond of the next banner; 0 before the first key wait
  double holdUntil = 0;     // keys wait until then: the pause after banner 3
};

// The page's clock: milliseconds, monotonic.
double pageMilliseconds();

// Starts afresh: the logo, and the measurement from the next timer on.
void startPageForm(PageForm& form);
// Queues a key as the console delivers it; pageTimer then takes it where a
// key wait is on.
void pageKey(PageForm& form, const KeyCode& key);
// Runs what is due and takes the waiting keys; then the milliseconds until
// it wants to be called again, or -1 once the program has ended.
double pageTimer(PageForm& form);

}  // namespace velmorantis
