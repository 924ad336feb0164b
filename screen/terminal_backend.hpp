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
  RenderState render;            // what the terminal shows
  KeyDecoder decoder;
  std::string out;               // the frame being built
  std::int64_t lastAskNs = 0;    // when the terminal was last asked for input
  bool tooSmall = false;         // smaller than 80 x 43: a notice instead of the grid
  bool noticeShown = false;
  long utcOffset = 0;            // local time minus UTC, in seconds
  std::int64_t nextOffsetCheck = 0;  // UTC second from which the offset may have changed
};

// Asking the terminal for keys costs a system call; the key wait polls in
// a tight loop, so between two asks at least this much time passes.
inline constexpr std::int64_t kAskIntervalNs = 1'000'000;

bool openTerminal(TerminalBackend& terminal, std::string& error);
void closeTerminal(TerminalBackend& terminal);
void terminalPoll(TerminalBackend& terminal, TextConsole& console);
void terminalSleep(TerminalBackend& terminal, TextConsole& console, int seconds);
float terminalClock(TerminalBackend& terminal, TextConsole& console);
int terminalYear();
void terminalBell(TerminalBackend& terminal, TextConsole& console);
// Sends whatever the grid has that the terminal does not show yet.
void terminalPresent(TerminalBackend& terminal, TextConsole& console);

// Undoes everything openTerminal did; async-signal-safe, safe to call twice.
void restoreTerminal();

}  // namespace velmorantis
