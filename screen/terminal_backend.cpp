#include "screen/terminal_backend.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

#include "screen/escape_sequences.hpp"
#include "screen/text_console.hpp"

namespace velmorantis {

namespace {

// What a signal handler needs to give the terminal back. Signal handlers
// cannot be handed arguments, so this one record is global.
struct RestoreRecord {
  int inFd = -1;
  int outFd = -1;
  termios saved{};
  volatile std::sig_atomic_t taken = 0;
};
RestoreRecord gRestore;

// Set by handlers, acted on by the program at its next poll, clock read or sleep.
volatile std::sig_atomic_t gResized = 0;
volatile std::sig_atomic_t gSuspend = 0;
volatile std::sig_atomic_t gContinued = 0;

constexpr int kExitSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kHangUpStatus = 128 + SIGHUP;

constexpr std::string_view kTake =
    "\x1b[?1049h"  // alternate screen
    "\x1b[?25l"    // cursor hidden
    "\x1b[?7l"     // autowrap off
    "\x1b[0m\x1b[40m\x1b[2J";

// The key wait compares readings in seconds, as the calibration loop does,
// so that a pass of each does the same kind of work.
double monotonicSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::int64_t monotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void writeRaw(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
}

void onExitSignal(int signal) {
  restoreTerminal();
  _exit(128 + signal);
}

void onCrashSignal(int signal) {
  restoreTerminal();
  // The handler was reset to the default on entry; the signal, blocked
  // while the handler runs, takes the process down as it would have.
  raise(signal);
}

void onSuspend(int) { gSuspend = 1; }
void onContinue(int) { gContinued = 1; }
void onResize(int) { gResized = 1; }

void setHandler(int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  // The exit handlers must not interrupt one another.
  for (int other : kExitSignals) sigaddset(&action.sa_mask, other);
  sigaction(signal, &action, nullptr);
}

bool ignored(int signal) {
  struct sigaction current {};
  sigaction(signal, nullptr, &current);
  return current.sa_handler == SIG_IGN;
}

void installHandlers() {
  // A signal ignored by whoever started the program (nohup, a background
  // job) stays ignored; a dead terminal is noticed on reading all the same.
  for (int signal : kExitSignals) {
    if (!ignored(signal)) setHandler(signal, onExitSignal, 0);
  }
  for (int signal : kCrashSignals)
    setHandler(signal, onCrashSignal, static_cast<int>(SA_RESETHAND));
  if (!ignored(SIGTSTP)) setHandler(SIGTSTP, onSuspend, SA_RESTART);
  setHandler(SIGCONT, onContinue, SA_RESTART);
  setHandler(SIGWINCH, onResize, SA_RESTART);
  std::signal(SIGPIPE, SIG_IGN);  // a closed terminal shows as EPIPE on writing
}

// The signals whose handlers write to the terminal, or make the program do
// so, held back while a frame is written.
sigset_t frameSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kExitSignals) sigaddset(&set, signal);
  sigaddset(&set, SIGTSTP);
  sigaddset(&set, SIGCONT);
  sigaddset(&set, SIGWINCH);
  return set;
}

[[noreturn]] void terminalGone() {
  restoreTerminal();
  _exit(kHangUpStatus);
}

// One frame, whole: retried on EINTR and short writes, never in a loop on
// a failing terminal.
void writeFrame(TerminalBackend& terminal, std::string_view data) {
  const sigset_t held = frameSignals();
  sigset_t previous;
  sigprocmask(SIG_BLOCK, &held, &previous);
  while (!data.empty()) {
    const ssize_t n = ::write(terminal.outFd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) terminalGone();
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

bool rawMode(int fd, const termios& saved) {
  termios raw = saved;
  // No break, CR/NL translation, parity marks or flow control (Ctrl-S
  // would freeze the screen); ISIG stays on, so Ctrl-C ends the program.
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON |
                                        IXOFF | PARMRK);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_cflag |= CS8;
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return tcsetattr(fd, TCSAFLUSH, &raw) == 0;
}

bool takeTerminal(TerminalBackend& terminal) {
  gRestore.taken = 1;
  if (!rawMode(terminal.inFd, gRestore.saved)) {
    restoreTerminal();
    return false;
  }
  writeFrame(terminal, kTake);
  terminal.render.shownValid = false;
  terminal.render.colour = -1;
  terminal.render.row = 0;
  terminal.noticeShown = false;
  return true;
}

void querySize(TerminalBackend& terminal) {
  winsize size{};
  if (ioctl(terminal.outFd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    terminal.render.terminalRows = size.ws_row;
    terminal.render.terminalColumns = size.ws_col;
  }
  const bool small =
      terminal.render.terminalRows < kRows || terminal.render.terminalColumns < kColumns;
  if (small != terminal.tooSmall) terminal.noticeShown = false;
  terminal.tooSmall = small;
  terminal.render.shownValid = false;
}

bool localeIsUtf8() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') continue;
    std::string text(value);
    for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text.find("utf-8") != std::string::npos || text.find("utf8") != std::string::npos;
  }
  return false;
}

void showSizeNotice(TerminalBackend& terminal) {
  const int columns = terminal.render.terminalColumns;
  const std::string lines[] = {
      "Terminale troppo piccolo.",
      "Servono 80x43 caratteri, ora " + std::to_string(columns) + "x" +
          std::to_string(terminal.render.terminalRows) + ".",
  };
  std::string out = "\x1b[0m\x1b[40m\x1b[2J\x1b[97m";
  int row = 1;
  for (const std::string& line : lines) {
    out += "\x1b[" + std::to_string(row++) + ";1H";
    out += line.substr(0, static_cast<std::size_t>(columns));
  }
  writeFrame(terminal, out);
  terminal.render.colour = -1;
  terminal.render.row = 0;
  terminal.noticeShown = true;
}

void suspend(TerminalBackend& terminal) {
  restoreTerminal();
  std::signal(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);  // stops here until SIGCONT
  setHandler(SIGTSTP, onSuspend, SA_RESTART);
  gContinued = 0;
  takeTerminal(terminal);
  querySize(terminal);
}

void handleSignals(TerminalBackend& terminal) {
  if (gSuspend) {
    gSuspend = 0;
    suspend(terminal);
  }
  if (gContinued) {
    // Stopped from outside: whoever ran meanwhile may have changed the
    // terminal's settings and screen.
    gContinued = 0;
    takeTerminal(terminal);
    querySize(terminal);
  }
  if (gResized) {
    gResized = 0;
    querySize(terminal);
  }
}

bool signalsPending() { return (gResized | gSuspend | gContinued) != 0; }

// One look at the terminal, waiting up to timeoutMs (-1: no limit). Bytes
// read are decoded at the time they arrived; true when there were any.
bool readInput(TerminalBackend& terminal, KeyQueue& keys, int timeoutMs) {
  pollfd input{terminal.inFd, POLLIN, 0};
  const int ready = poll(&input, 1, timeoutMs);
  const std::int64_t now = monotonicNs();
  if (ready < 0) {
    if (errno != EINTR) terminalGone();
    return false;
  }
  bool read = false;
  if (ready > 0) {
    if ((input.revents & (POLLERR | POLLNVAL)) != 0) terminalGone();
    if ((input.revents & POLLIN) != 0) {
      char buffer[256];
      const ssize_t n = ::read(terminal.inFd, buffer, sizeof buffer);
      if (n == 0) terminalGone();
      if (n < 0 && errno != EINTR && errno != EAGAIN) terminalGone();
      if (n > 0)
        decodeBytes(terminal.decoder, std::string_view(buffer, static_cast<std::size_t>(n)), now,
                    keys);
    } else if ((input.revents & POLLHUP) != 0) {
      terminalGone();
    }
  }
  decodeQuiet(terminal.decoder, now, keys);
  return read;
}

int millisecondsUntil(std::int64_t deadlineNs, std::int64_t nowNs) {
  if (deadlineNs <= nowNs) return 0;
  const std::int64_t ms = (deadlineNs - nowNs + 999'999) / 1'000'000;
  return ms > 1'000'000 ? 1'000'000 : static_cast<int>(ms);
}

void refreshLocalMidnight(TerminalBackend& terminal, std::time_t now) {
  tm local{};
  localtime_r(&now, &local);
  const std::int64_t secondsIntoDay = (local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec;
  terminal.localMidnight = static_cast<std::int64_t>(now) - secondsIntoDay;
  // Offsets change at quarter hours at the finest; the day ends at midnight.
  const std::int64_t quarter = (static_cast<std::int64_t>(now) / 900 + 1) * 900;
  const std::int64_t midnight = terminal.localMidnight + 86400;
  terminal.nextOffsetCheck = quarter < midnight ? quarter : midnight;
}

}  // namespace

float clockReading(std::int64_t hundredths) {
  // A multiplication instead of a division keeps the calibration pass cheap;
  // no quotient of a whole number of hundredths lies close enough to a
  // rounding boundary of single precision for the double product to round
  // otherwise than the exact quotient.
  return static_cast<float>(static_cast<double>(hundredths) * 0.01);
}

void restoreTerminal() {
  if (!gRestore.taken) return;
  gRestore.taken = 0;
  writeRaw(gRestore.outFd, ansi::kRestore);
  tcsetattr(gRestore.inFd, TCSAFLUSH, &gRestore.saved);
}

bool openTerminal(TerminalBackend& terminal, std::string& error) {
  if (!isatty(terminal.inFd) || !isatty(terminal.outFd)) {
    error = "serve un terminale: l'ingresso e l'uscita standard non lo sono";
    return false;
  }
  termios saved{};
  if (tcgetattr(terminal.inFd, &saved) != 0) {
    error =
        std::string("impossibile leggere le impostazioni del terminale: ") + std::strerror(errno);
    return false;
  }
  gRestore.inFd = terminal.inFd;
  gRestore.outFd = terminal.outFd;
  gRestore.saved = saved;
  installHandlers();
  static const bool registered = std::atexit(restoreTerminal) == 0;
  (void)registered;
  terminal.render.utf8 = localeIsUtf8();
  if (!takeTerminal(terminal)) {
    error = std::string("impossibile impostare il terminale: ") + std::strerror(errno);
    return false;
  }
  querySize(terminal);
  refreshLocalMidnight(terminal, std::time(nullptr));
  return true;
}

void closeTerminal(TerminalBackend&) { restoreTerminal(); }

namespace {

// Appends to terminal.out what the grid has that the terminal does not show.
void appendFrame(TerminalBackend& terminal, TextConsole& console) {
  if (terminal.tooSmall || (!console.changed && terminal.render.shownValid)) return;
  renderFrame(console.grid, terminal.render, terminal.out);
  console.changed = false;
}

void writePending(TerminalBackend& terminal) {
  if (!terminal.out.empty()) writeFrame(terminal, terminal.out);
  terminal.out.clear();
}

// What every poll, clock read and sleep does first: act on the signals that
// came, and make everything drawn visible. One test each when nothing did.
inline void catchUp(TerminalBackend& terminal, TextConsole& console) {
  if (signalsPending()) handleSignals(terminal);
  if (console.changed || !terminal.render.shownValid) terminalPresent(terminal, console);
}

}  // namespace

void terminalPresent(TerminalBackend& terminal, TextConsole& console) {
  if (terminal.tooSmall) {
    if (!terminal.noticeShown) showSizeNotice(terminal);
    return;
  }
  appendFrame(terminal, console);
  writePending(terminal);
}

void terminalPoll(TerminalBackend& terminal, TextConsole& console) {
  catchUp(terminal, console);
  if (!console.keys.empty()) return;
  const double now = monotonicSeconds();
  if (now < terminal.nextAsk) return;
  terminal.nextAsk = now + kAskInterval;
  readInput(terminal, console.keys, 0);
}

void terminalSleep(TerminalBackend& terminal, TextConsole& console, int seconds) {
  catchUp(terminal, console);
  // Keys typed before the call are taken first: they do not shorten it.
  for (int i = 0; i < 64 && readInput(terminal, console.keys, 0); ++i) {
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

float terminalClock(TerminalBackend& terminal, TextConsole& console) {
  catchUp(terminal, console);
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // A clock set back is looked up again too.
  if (now.tv_sec >= terminal.nextOffsetCheck || now.tv_sec < terminal.localMidnight) {
    refreshLocalMidnight(terminal, now.tv_sec);
  }
  const std::int64_t seconds = static_cast<std::int64_t>(now.tv_sec) - terminal.localMidnight;
  return clockReading(seconds * 100 + now.tv_nsec / 10'000'000);
}

int terminalYear() {
  const std::time_t now = std::time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  return local.tm_year + 1900;
}

void terminalBell(TerminalBackend& terminal, TextConsole& console) {
  // The bell goes out with whatever the grid has new, in the same write.
  appendFrame(terminal, console);
  terminal.out += ansi::kBell;
  writePending(terminal);
}

}  // namespace velmorantis
