// The console's device on a real terminal: raw mode on termios, output as
// ANSI escape sequences diffed against what the terminal shows, keys from
// a pure decoder, and a terminal that is given back on every way out.
#pragma once

#include <string>

#include "console/key_decoder.hpp"
#include "console/renderer.hpp"
#include "console/system_clock.hpp"
#include "console/terminal_frame.hpp"

namespace velmorantis {

struct TextConsole;

struct TerminalBackend {
  int inFd = 0;
  int outFd = 1;
  RenderState render;  // what the terminal shows
  KeyDecoder decoder;
  TerminalColours answered;  // what the terminal said of its own colours at the start
  std::string out;           // the frame being built
  double nextAsk = 0;        // monotonic second from which to ask the terminal again
  bool tooSmall = false;     // smaller than 80 x 43: a notice instead of the grid
  bool noticeShown = false;
  LocalClock clock;
};

// Asking the terminal for keys costs a system call; the key wait polls in
// a tight loop, so between two asks at least this much time passes.
// A key still reaches the program within a millisecond.
inline constexpr double kAskInterval = 0.001;

// Takes the terminal on the two descriptors and makes it the console's
// device. Either everything is set up or nothing is changed: no byte
// written, no setting or signal handler left behind.
bool openTerminal(TextConsole& console, std::string& error, int inFd, int outFd);

// Undoes what taking the terminal did; async-signal-safe, safe to call
// twice, and not to be cut short by an exit signal.
void restoreTerminal();

}  // namespace velmorantis
