// The console's device on a POSIX terminal: each poll, sleep, clock read
// and bell acts on the signals that came, sends what the grid has new in
// one write, and reads and decodes the keys; a terminal smaller than the
// grid shows a notice instead.
#ifndef _WIN32
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "console/posix_terminal.hpp"

namespace velmorantis {
namespace posix_terminal {

namespace {

double monotonicSeconds() { return static_cast<double>(monotonicNs()) * 1e-9; }

// One frame, whole, however slowly the terminal takes it; a failing
// terminal is gone.
void writeFrame(TerminalBackend& terminal, std::string_view data) {
  if (!writeAll(terminal.outFd, data)) terminalGone();
}

// While it shows, keys are thrown away: nothing may happen that the user
// cannot see.
void showSizeNotice(TerminalBackend& terminal) {
  const int columns = terminal.render.terminalColumns;
  const std::string lines[] = {
      "Terminale troppo piccolo.",
      "Servono almeno " + std::to_string(kColumns) + " colonne e " + std::to_string(kRows) +
          " righe;",
      "ora sono " + std::to_string(columns) + " colonne e " +
          std::to_string(terminal.render.terminalRows) + " righe.",
      "Ingrandire la finestra per continuare,",
      "oppure premere Ctrl-C per uscire.",
  };
  std::string out(ansi::kResetAttributes);
  out += blackBackground(terminal.render.depth);
  out += ansi::kClearScreen;
  appendForeground(out, kWhite, terminal.render.depth);
  int row = 1;
  for (const std::string& line : lines) {
    if (row > terminal.render.terminalRows) break;
    ansi::appendCursorPosition(out, row++, 1);
    out += line.substr(0, static_cast<std::size_t>(columns));
  }
  writeFrame(terminal, out);
  terminal.render.colour = -1;
  terminal.render.background = -1;
  terminal.render.row = 0;
  terminal.noticeShown = true;
}

// One look at the terminal and the wake pipe, waiting up to timeoutMs (-1:
// no limit). Bytes read are decoded at the time they arrived; true when
// there were any.
bool readInput(TerminalBackend& terminal, KeyQueue& keys, int timeoutMs) {
  pollfd fds[2] = {{terminal.inFd, POLLIN, 0}, {gWakeRead, POLLIN, 0}};
  const int ready = poll(fds, 2, timeoutMs);
  const std::int64_t now = monotonicNs();
  if (ready < 0) {
    if (errno != EINTR) terminalGone();
    return false;
  }
  if ((fds[1].revents & POLLIN) != 0) drainWakePipe();
  const std::size_t queued = keys.size();
  bool read = false;
  const short input = fds[0].revents;
  if ((input & (POLLERR | POLLNVAL)) != 0) terminalGone();
  if ((input & POLLIN) != 0) {
    char buffer[4096];
    const ssize_t n = ::read(terminal.inFd, buffer, sizeof buffer);
    if (n == 0) terminalGone();
    if (n < 0 && errno != EINTR && errno != EAGAIN) terminalGone();
    if (n > 0) {
      read = true;
      decodeBytes(terminal.decoder, std::string_view(buffer, static_cast<std::size_t>(n)), now,
                  keys);
    }
  } else if ((input & POLLHUP) != 0) {
    terminalGone();
  }
  // Only a look that found nothing can say the input has gone quiet: bytes
  // already waiting belong to the sequence before them, however long the
  // program took to look again.
  if (!read) decodeQuiet(terminal.decoder, now, keys);
  if (terminal.tooSmall) keys.resize(queued);  // typed where nobody could see
  return read;
}

int millisecondsUntil(std::int64_t deadlineNs, std::int64_t nowNs) {
  if (deadlineNs <= nowNs) return 0;
  const std::int64_t ms = (deadlineNs - nowNs + 999'999) / 1'000'000;
  return ms > 1'000'000 ? 1'000'000 : static_cast<int>(ms);
}

TerminalBackend& backendOf(TextConsole& console) { return deviceState<TerminalBackend>(console); }

void writePending(TerminalBackend& terminal) {
  if (!terminal.out.empty()) writeFrame(terminal, terminal.out);
  terminal.out.clear();
}

// Appends to terminal.out what the grid has that the terminal does not
// show. A cleared grid is erased for real: a glyph that reached beyond its
// cell leaves nothing behind.
void appendFrame(TerminalBackend& terminal, TextConsole& console) {
  if (terminal.tooSmall) return;
  if (console.cleared) terminal.render.shownValid = false;
  console.cleared = false;
  if (!console.changed && terminal.render.shownValid) return;
  renderFrame(console.grid, terminal.render, terminal.out);
  console.changed = false;
}

void present(TerminalBackend& terminal, TextConsole& console) {
  if (terminal.tooSmall) {
    if (!terminal.noticeShown) showSizeNotice(terminal);
    return;
  }
  appendFrame(terminal, console);
  writePending(terminal);
}

// What every poll, clock read and sleep does first: act on the signals that
// came, and make everything drawn visible. One test each when nothing did.
inline void catchUp(TerminalBackend& terminal, TextConsole& console) {
  if (signalsPending()) handleSignals(terminal);
  if (console.changed || !terminal.render.shownValid) present(terminal, console);
}

void terminalPoll(TextConsole& console) {
  TerminalBackend& terminal = backendOf(console);
  catchUp(terminal, console);
  if (!console.keys.empty()) return;
  const double now = monotonicSeconds();
  if (now < terminal.nextAsk) return;
  terminal.nextAsk = now + kAskInterval;
  readInput(terminal, console.keys, 0);
}

void terminalSleep(TextConsole& console, int seconds) {
  TerminalBackend& terminal = backendOf(console);
  catchUp(terminal, console);
  // Keys typed before the call are taken first, however many: they do not
  // shorten it.
  while (readInput(terminal, console.keys, 0)) {
  }
  const std::size_t before = console.keys.size();
  const std::int64_t deadline = monotonicNs() + static_cast<std::int64_t>(seconds) * 1'000'000'000;
  for (;;) {
    const std::int64_t now = monotonicNs();
    if (seconds > 0 && now >= deadline) return;
    int timeout = seconds > 0 ? millisecondsUntil(deadline, now) : -1;
    const std::int64_t decoderDue = decoderDeadline(terminal.decoder);
    if (decoderDue != INT64_MAX) {
      const int due = millisecondsUntil(decoderDue, now);
      if (timeout < 0 || due < timeout) timeout = due;
    }
    readInput(terminal, console.keys, timeout);
    catchUp(terminal, console);
    if (console.keys.size() > before) return;
  }
}

float terminalClock(TextConsole& console) {
  TerminalBackend& terminal = backendOf(console);
  catchUp(terminal, console);
  return systemClock(terminal.clock);
}

int terminalYear(TextConsole&) { return systemYear(); }

void terminalBell(TextConsole& console) {
  TerminalBackend& terminal = backendOf(console);
  // The bell goes out with whatever the grid has new, in the same write.
  appendFrame(terminal, console);
  terminal.out += ansi::kBell;
  writePending(terminal);
}

// The mirror of openTerminal: handlers removed while the exit signals are
// held, so that none can come between, then the terminal given back.
void terminalClose(TextConsole&) {
  const sigset_t held = exitSignals();
  sigset_t previous;
  sigprocmask(SIG_BLOCK, &held, &previous);
  removeHandlers();
  restoreTerminal();
  closeWakePipe();
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace

const ConsoleDevice kTerminalDevice = {terminalPoll, terminalSleep, terminalClock,
                                       terminalYear, terminalBell,  terminalClose};

}  // namespace posix_terminal
}  // namespace velmorantis
#endif
