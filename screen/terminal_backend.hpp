// The console's backend on a real terminal: raw mode on termios, output as
// ANSI escape sequences diffed against what the terminal shows, keys from
// a pure decoder, and a terminal that is given back on every way out.
#pragma once

#include <cstdint>
#include <string>

#include "screen/key_decoder.hpp"
#include "screen/renderer.hpp"

namespace velmorantis {

struct TextConsole;

struct TerminalBackend {
  int inFd = 0;
  int outFd = 1;
  RenderState render;  // what the terminal shows
  KeyDecoder decoder;
  std::string out;        // the frame being built
  double nextAsk = 0;     // monotonic second from which to ask the terminal again
  bool tooSmall = false;  // smaller than 80 x 43: a notice instead of the grid
  bool noticeShown = false;
  // The clock is read in tight loops: local midnight is kept as a UTC
  // second, so a reading is one subtraction; it is looked up again at the
  // next midnight or quarter hour (when the offset from UTC can change).
  std::int64_t localMidnight = 0;    // UTC second at which the local day began
  std::int64_t nextOffsetCheck = 0;  // UTC second from which it may be stale
};

// Asking the terminal for keys costs a system call; the key wait polls in
// a tight loop, so between two asks at least this much time passes.
// A key still reaches the program within a millisecond.
inline constexpr double kAskInterval = 0.001;

bool openTerminal(TerminalBackend& terminal, std::string& error);
void closeTerminal(TerminalBackend& terminal);
void terminalPoll(TerminalBackend& terminal, TextConsole& console);
void terminalSleep(TerminalBackend& terminal, TextConsole& console, int seconds);
float terminalClock(TerminalBackend& terminal, TextConsole& console);
int terminalYear();
void terminalBell(TerminalBackend& terminal, TextConsole& console);
// Sends whatever the grid has that the terminal does not show yet.
void terminalPresent(TerminalBackend& terminal, TextConsole& console);

// Seconds since midnight, rounded to single precision, of a time of day
// counted in hundredths.
float clockReading(std::int64_t hundredths);

// Undoes everything openTerminal did; async-signal-safe, safe to call twice.
void restoreTerminal();

}  // namespace velmorantis
