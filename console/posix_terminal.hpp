// The POSIX terminal's three parts and what they share: the signals, the
// restore and the wake pipe (terminal_signals.cpp); taking the terminal
// and asking it for its colours (terminal_take.cpp); the console device's
// calls (terminal_device.cpp). Only these three files include it.
#pragma once
#ifndef _WIN32
#include <termios.h>

#include <csignal>
#include <cstdint>
#include <string_view>

#include "console/escape_sequences.hpp"
#include "console/terminal_backend.hpp"
#include "console/terminal_frame.hpp"
#include "console/text_console.hpp"

namespace velmorantis::posix_terminal {

// What a signal handler needs to give the terminal back. Signal handlers
// cannot be handed arguments, so this one record is global.
struct RestoreRecord {
  int inFd = -1;
  int outFd = -1;
  termios saved{};
  volatile std::sig_atomic_t taken = 0;
  // The terminal's own colours as this terminal takes them, sent after
  // the take, and the restore that gives them back; chosen at open.
  FrameColours colours = FrameColours::kNone;
  std::string_view restore = ansi::kRestore;
};
extern RestoreRecord gRestore;

// Set by handlers, acted on by the program at its next poll, clock read or
// sleep. Each handler also writes a byte into the wake pipe, so that a
// sleep waiting on the terminal wakes at once, whenever the signal came.
extern volatile std::sig_atomic_t gResized;
extern volatile std::sig_atomic_t gSuspend;
extern volatile std::sig_atomic_t gContinued;
// An exit signal that came: the program ends at its next look at the
// terminal, never inside a frame, and never later than its next write.
extern volatile std::sig_atomic_t gExitSignal;
extern int gWakeRead;  // the wake pipe's end that a wait polls

// Inline: every poll of the key wait asks it.
inline bool signalsPending() { return (gResized | gSuspend | gContinued | gExitSignal) != 0; }

// terminal_signals.cpp

// Milliseconds of the monotonic clock; async-signal-safe.
std::int64_t nowMs();
// Everything written, or false for a terminal that is gone. A terminal
// that says "not now" (EAGAIN, EINTR, a short write) is waited for; an
// exit signal that comes meanwhile ends the program, since its handler
// interrupts the write. Within a deadline (deadlineMs >= 0) the wait gives
// up and the rest is dropped; that form is async-signal-safe. (The list's
// writer in the command line keeps rows whole instead, and ends by its own
// signals: a list has no terminal to give back.)
bool writeAll(int fd, std::string_view data, std::int64_t deadlineMs = -1);
// The signals that end the program, held while the terminal is taken and
// given back, so that none can come between.
sigset_t exitSignals();
// Held while the terminal is first taken: the exit signals, and the stop,
// continue and resize, whose handlers are not installed yet. A Ctrl-Z
// during the colour question would otherwise stop the program where no
// handler gives the terminal back, and the shell's cooked settings would
// still be in force after fg; held, it is acted on once the form can be
// given back and taken again.
sigset_t startSignals();
void installHandlers();
void removeHandlers();
bool openWakePipe();
void closeWakePipe();
void drainWakePipe();
// The terminal given back, then the program ends with the hang-up's status.
[[noreturn]] void terminalGone();
// The terminal given back, then the program ends: by the status 128 + the
// signal for the exit signals, which lets a shell go on with the commands
// after the program as after any that ends on Ctrl-C by itself; by the
// signal itself for the others, as their default would have.
[[noreturn]] void exitOnSignal();
// The terminal given back, then the program stopped as Ctrl-Z would stop
// it; returns once it is continued, the stop's handler back in place.
void stopUntilContinued();

// terminal_take.cpp

// Raw mode, then the take sequence; when either fails, the settings are
// put back and nothing else was sent. The terminal's own colours follow
// in writes of their own, asked for first on the first take (keys typed
// meanwhile go to firstKeys): when they fail, the screen they went to is
// given back whole.
bool takeTerminal(TerminalBackend& terminal, int when = TCSANOW, KeyQueue* firstKeys = nullptr);
// The terminal's size, and whether the grid fits it.
void querySize(TerminalBackend& terminal);
// Acts on the signals that came: ends, stops, or takes the terminal anew.
void handleSignals(TerminalBackend& terminal);

// terminal_device.cpp

extern const ConsoleDevice kTerminalDevice;

}  // namespace velmorantis::posix_terminal
#endif
