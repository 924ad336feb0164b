// The POSIX terminal; Windows has its console (windows_console.cpp).
#ifndef _WIN32
#include "console/terminal_backend.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "console/escape_sequences.hpp"
#include "console/terminal_colours.hpp"
#include "console/terminal_frame.hpp"
#include "console/text_console.hpp"
#include "text/ascii.hpp"
#include "text/system_reason.hpp"

namespace velmorantis {

namespace {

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
RestoreRecord gRestore;
// Where the restore is kept: built before the terminal is taken, only read
// while it is.
std::array<char, 4096> gRestoreText{};

// Set by handlers, acted on by the program at its next poll, clock read or
// sleep. Each handler also writes a byte into the wake pipe, so that a
// sleep waiting on the terminal wakes at once, whenever the signal came.
volatile std::sig_atomic_t gResized = 0;
volatile std::sig_atomic_t gSuspend = 0;
volatile std::sig_atomic_t gContinued = 0;
// An exit signal that came: the program ends at its next look at the
// terminal, never inside a frame, and never later than its next write.
volatile std::sig_atomic_t gExitSignal = 0;
int gWakeRead = -1;
int gWakeWrite = -1;

constexpr int kExitSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
// The other signals from outside whose default ends the program (besides
// the real-time ones): they end it as the exit signals do, the terminal
// given back first. SIGXCPU is easy to meet: the form keeps a core busy.
// SIGIO, SIGPWR and SIGSTKFLT are Linux's, not POSIX's.
constexpr int kOtherEndingSignals[] = {
    SIGUSR1,   SIGUSR2, SIGALRM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF,
#ifdef SIGIO
    SIGIO,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
constexpr int kHangUpStatus = 128 + SIGHUP;
// How long the restore on the way out waits for a terminal that takes
// nothing before it gives up.
constexpr int kRestoreWaitMs = 1000;

// What each signal whose handling we install had before, by number, so
// that closing puts it back.
// NSIG, one past the highest signal number, is not POSIX: where it is
// missing, 65 is past every signal of Linux and the BSDs.
#ifdef NSIG
constexpr int kSignalLimit = NSIG;
#else
constexpr int kSignalLimit = 65;
#endif
struct sigaction gPrevious[kSignalLimit];
bool gSaved[kSignalLimit] = {};

// Calls each(signal) for every signal that ends the program by default
// and comes from outside: the exit signals first.
template <typename Each>
void forEndingSignals(Each&& each) {
  for (int signal : kExitSignals) each(signal);
  for (int signal : kOtherEndingSignals) each(signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) each(signal);
}

double monotonicSeconds() { return static_cast<double>(monotonicNs()) * 1e-9; }

[[noreturn]] void exitOnSignal();
void drainWakePipe();

// Milliseconds of the monotonic clock; async-signal-safe.
std::int64_t nowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

// Everything written, or false for a terminal that is gone. A terminal
// that says "not now" (EAGAIN, EINTR, a short write) is waited for; an
// exit signal that comes meanwhile ends the program, since its handler
// interrupts the write. Within a deadline (deadlineMs >= 0) the wait gives
// up and the rest is dropped; that form is async-signal-safe. (The list's
// writer in the command line keeps rows whole instead, and ends by its own
// signals: a list has no terminal to give back.)
bool writeAll(int fd, std::string_view data, std::int64_t deadlineMs = -1) {
  while (!data.empty()) {
    if (deadlineMs < 0 && gExitSignal != 0) exitOnSignal();
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n > 0) {
      data.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return false;
    int timeout = -1;
    if (deadlineMs >= 0) {
      const std::int64_t left = deadlineMs - nowMs();
      if (left <= 0) return true;  // gave up: what is left stays unsent
      timeout = static_cast<int>(left);
    }
    pollfd fds[2] = {{fd, POLLOUT, 0}, {deadlineMs < 0 ? gWakeRead : -1, POLLIN, 0}};
    if (poll(fds, 2, timeout) < 0 && errno != EINTR) return false;
    if ((fds[0].revents & (POLLERR | POLLNVAL)) != 0) return false;
    // The flags a wake stands for stay set; the pipe must not keep the
    // wait from waiting.
    if ((fds[1].revents & POLLIN) != 0) drainWakePipe();
  }
  return true;
}

// The signals that end the program, held while the terminal is taken and
// given back, so that none can come between.
sigset_t exitSignals() {
  sigset_t set;
  sigemptyset(&set);
  forEndingSignals([&](int signal) { sigaddset(&set, signal); });
  return set;
}

// Held while the terminal is first taken: the exit signals, and the stop,
// continue and resize, whose handlers are not installed yet. A Ctrl-Z
// during the colour question would otherwise stop the program where no
// handler gives the terminal back, and the shell's cooked settings would
// still be in force after fg; held, it is acted on once the form can be
// given back and taken again.
sigset_t startSignals() {
  sigset_t set = exitSignals();
  for (int signal : {SIGTSTP, SIGCONT, SIGWINCH}) sigaddset(&set, signal);
  return set;
}

void wake() {
  const int saved = errno;
  if (gWakeWrite >= 0) {
    const char byte = 0;
    (void)!::write(gWakeWrite, &byte, 1);  // a full pipe already wakes
  }
  errno = saved;
}

void onExitSignal(int signal) {
  gExitSignal = signal;
  wake();
}

void onCrashSignal(int signal) {
  restoreTerminal();
  // The handler was reset to the default on entry; the signal, blocked
  // while the handler runs, takes the process down as it would have.
  raise(signal);
}

void onSuspend(int) {
  gSuspend = 1;
  wake();
}
void onContinue(int) {
  gContinued = 1;
  wake();
}
void onResize(int) {
  gResized = 1;
  wake();
}

void setHandler(int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  // The exit handlers must not interrupt one another, nor a restore.
  action.sa_mask = exitSignals();
  sigaction(signal, &action, nullptr);
}

void saveHandler(int signal) {
  sigaction(signal, nullptr, &gPrevious[signal]);
  gSaved[signal] = true;
}

bool ignoredBefore(int signal) { return gSaved[signal] && gPrevious[signal].sa_handler == SIG_IGN; }

void installHandlers() {
  forEndingSignals(saveHandler);
  for (int signal : kCrashSignals) saveHandler(signal);
  for (int signal : {SIGTSTP, SIGCONT, SIGWINCH, SIGPIPE}) saveHandler(signal);
  // A signal ignored by whoever started the program (nohup, a background
  // job) stays ignored; a dead terminal is noticed on reading all the same.
  forEndingSignals([](int signal) {
    if (!ignoredBefore(signal)) setHandler(signal, onExitSignal, 0);
  });
  for (int signal : kCrashSignals)
    setHandler(signal, onCrashSignal, static_cast<int>(SA_RESETHAND));
  if (!ignoredBefore(SIGTSTP)) setHandler(SIGTSTP, onSuspend, SA_RESTART);
  setHandler(SIGCONT, onContinue, SA_RESTART);
  setHandler(SIGWINCH, onResize, SA_RESTART);
  std::signal(SIGPIPE, SIG_IGN);  // a closed terminal shows as EPIPE on writing
}

void removeHandlers() {
  for (int signal = 1; signal < kSignalLimit; ++signal) {
    if (!gSaved[signal]) continue;
    sigaction(signal, &gPrevious[signal], nullptr);
    gSaved[signal] = false;
  }
}

bool openWakePipe() {
  int fds[2];
  if (pipe(fds) != 0) return false;
  // pipe2 would set both flags at once, but it is not POSIX.1-2008.
  for (int fd : fds) {
    const int status = fcntl(fd, F_GETFL);
    const int descriptor = fcntl(fd, F_GETFD);
    if (status < 0 || descriptor < 0 || fcntl(fd, F_SETFL, status | O_NONBLOCK) != 0 ||
        fcntl(fd, F_SETFD, descriptor | FD_CLOEXEC) != 0) {
      close(fds[0]);
      close(fds[1]);
      return false;
    }
  }
  gWakeRead = fds[0];
  gWakeWrite = fds[1];
  return true;
}

void closeWakePipe() {
  if (gWakeRead >= 0) close(gWakeRead);
  if (gWakeWrite >= 0) close(gWakeWrite);
  gWakeRead = gWakeWrite = -1;
}

void drainWakePipe() {
  char buffer[64];
  while (::read(gWakeRead, buffer, sizeof buffer) > 0) {
  }
}

[[noreturn]] void terminalGone() {
  restoreTerminal();
  _exit(kHangUpStatus);
}

// The terminal given back, then the program ends: by the status 128 + the
// signal for the exit signals, which lets a shell go on with the commands
// after the program as after any that ends on Ctrl-C by itself; by the
// signal itself for the others, as their default would have.
[[noreturn]] void exitOnSignal() {
  const int signal = gExitSignal;
  restoreTerminal();
  if (std::find(std::begin(kExitSignals), std::end(kExitSignals), signal) ==
      std::end(kExitSignals)) {
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    sigaction(signal, &plain, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
  }
  _exit(128 + signal);
}

// One frame, whole, however slowly the terminal takes it; a failing
// terminal is gone.
void writeFrame(TerminalBackend& terminal, std::string_view data) {
  if (!writeAll(terminal.outFd, data)) terminalGone();
}

// when: TCSAFLUSH on the first take, which drops what was typed before
// the program ran; TCSANOW on taking it again after a stop, so that keys
// typed meanwhile are kept.
bool rawMode(int fd, const termios& saved, int when) {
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
  return tcsetattr(fd, when, &raw) == 0;
}

// The restore for what the terminal said of its colours.
void keepRestore(const TerminalColours& answered) {
  const std::string text = restoreOf(gRestore.colours, answered);
  if (text.size() > gRestoreText.size()) return;  // the one kept gives back less, but safely
  std::copy(text.begin(), text.end(), gRestoreText.begin());
  gRestore.restore = std::string_view(gRestoreText.data(), text.size());
}

// A terminal that answers nothing holds the start up by this much at most.
constexpr int kAnswerWaitMs = 80;

// Asks the terminal for its own colours before they are set, so that the
// way out can set them back as they were. Keys typed meanwhile are kept;
// answers that come too late are swallowed by the decoder.
bool askColours(TerminalBackend& terminal, KeyQueue& keys) {
  const std::string question = colourQuestion(gRestore.colours);
  if (question.empty()) return true;
  if (!writeAll(terminal.outFd, question)) return false;
  const std::int64_t deadline = nowMs() + kAnswerWaitMs;
  std::string bytes;
  std::string rest;
  TerminalColours& answered = terminal.answered;
  for (bool done = false; !done;) {
    const std::int64_t left = deadline - nowMs();
    pollfd input{terminal.inFd, POLLIN, 0};
    if (left <= 0 || poll(&input, 1, static_cast<int>(left)) <= 0) break;
    char buffer[1024];
    const ssize_t n = ::read(terminal.inFd, buffer, sizeof buffer);
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
    rest.clear();
    answered = TerminalColours{};
    done = readAnswers(bytes, answered, rest);
  }
  decodeBytes(terminal.decoder, rest, monotonicNs(), keys);
  keepRestore(answered);
  return true;
}

// Raw mode, then the take sequence; when either fails, the settings are
// put back and nothing else was sent. The terminal's own colours follow
// in writes of their own, asked for first on the first take (keys typed
// meanwhile go to firstKeys): when they fail, the screen they went to is
// given back whole.
bool takeTerminal(TerminalBackend& terminal, int when = TCSANOW, KeyQueue* firstKeys = nullptr) {
  if (!rawMode(terminal.inFd, gRestore.saved, when)) return false;
  if (!writeAll(terminal.outFd, ansi::kTake)) {
    tcsetattr(terminal.inFd, TCSAFLUSH, &gRestore.saved);
    return false;
  }
  gRestore.taken = 1;
  if ((firstKeys != nullptr && !askColours(terminal, *firstKeys)) ||
      !writeAll(terminal.outFd, frameTake(gRestore.colours, terminal.answered))) {
    const int cause = errno;
    restoreTerminal();
    errno = cause;
    return false;
  }
  terminal.render.shownValid = false;
  terminal.render.colour = -1;
  terminal.render.background = -1;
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
  terminal.tooSmall =
      terminal.render.terminalRows < kRows || terminal.render.terminalColumns < kColumns;
  // Every size is shown anew: the notice quotes it, and an emulator may
  // have kept or lost any part of the screen.
  terminal.noticeShown = false;
  terminal.render.shownValid = false;
}

bool localeIsUtf8() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') continue;
    const std::string text = asciiLowered(value);
    return text.find("utf-8") != std::string::npos || text.find("utf8") != std::string::npos;
  }
  return false;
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

void suspend(TerminalBackend& terminal) {
  restoreTerminal();
  std::signal(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);  // stops here until SIGCONT
  setHandler(SIGTSTP, onSuspend, SA_RESTART);
  gContinued = 0;
  if (!takeTerminal(terminal)) terminalGone();
  querySize(terminal);
}

void handleSignals(TerminalBackend& terminal) {
  if (gExitSignal) exitOnSignal();
  if (gSuspend) {
    gSuspend = 0;
    suspend(terminal);
  }
  if (gContinued) {
    // Stopped from outside: whoever ran meanwhile may have changed the
    // terminal's settings and screen.
    gContinued = 0;
    if (!takeTerminal(terminal)) terminalGone();
    querySize(terminal);
  }
  if (gResized) {
    gResized = 0;
    querySize(terminal);
  }
}

bool signalsPending() { return (gResized | gSuspend | gContinued | gExitSignal) != 0; }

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

constexpr ConsoleDevice kTerminalDevice = {terminalPoll, terminalSleep, terminalClock,
                                           terminalYear, terminalBell,  terminalClose};

}  // namespace

void restoreTerminal() {
  // Held so that an exit signal cannot find the flag cleared and end the
  // program before the settings are back.
  const sigset_t held = exitSignals();
  sigset_t previous;
  sigprocmask(SIG_BLOCK, &held, &previous);
  if (gRestore.taken) {
    gRestore.taken = 0;
    // A terminal that takes nothing is given up on after a while: the
    // write goes out without blocking, and the settings come back all the
    // same, without waiting for the output to drain.
    const int flags = fcntl(gRestore.outFd, F_GETFL);
    if (flags >= 0) fcntl(gRestore.outFd, F_SETFL, flags | O_NONBLOCK);
    writeAll(gRestore.outFd, gRestore.restore, nowMs() + kRestoreWaitMs);
    if (flags >= 0) fcntl(gRestore.outFd, F_SETFL, flags);
    tcflush(gRestore.inFd, TCIFLUSH);
    tcsetattr(gRestore.inFd, TCSANOW, &gRestore.saved);
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

bool openTerminal(TextConsole& console, std::string& error, int inFd, int outFd) {
  if (!isatty(inFd) || !isatty(outFd)) {
    error = "serve un terminale: l'ingresso e l'uscita standard non lo sono";
    return false;
  }
  termios saved{};
  if (tcgetattr(inFd, &saved) != 0) {
    error =
        std::string("impossibile leggere le impostazioni del terminale: ") + systemReason(errno);
    return false;
  }
  if (!openWakePipe()) {
    error = std::string("impossibile preparare i segnali: ") + systemReason(errno);
    return false;
  }
  auto terminal = std::make_shared<TerminalBackend>();
  terminal->inFd = inFd;
  terminal->outFd = outFd;
  terminal->render.utf8 = localeIsUtf8();
  terminal->render.depth = environmentColourDepth();
  // The Linux console takes no bright backgrounds: its blocks stay glyphs.
  const char* term = std::getenv("TERM");
  terminal->render.solidBlocks = term == nullptr || std::string_view(term) != "linux";

  // From raw mode to installed handlers no exit signal may strike: it
  // would end the program with the terminal still raw.
  const sigset_t held = startSignals();
  sigset_t previous;
  sigprocmask(SIG_BLOCK, &held, &previous);
  gRestore.inFd = inFd;
  gRestore.outFd = outFd;
  gRestore.saved = saved;
  gRestore.colours = frameColoursFor(term, terminal->render.depth);
  keepRestore(TerminalColours{});
  if (!takeTerminal(*terminal, TCSAFLUSH, &console.keys)) {
    const int cause = errno;
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    closeWakePipe();
    error = std::string("impossibile impostare il terminale: ") + systemReason(cause);
    return false;
  }
  installHandlers();
  static const bool registered = std::atexit(restoreTerminal) == 0;
  (void)registered;
  sigprocmask(SIG_SETMASK, &previous, nullptr);

  querySize(*terminal);
  console.device = &kTerminalDevice;
  console.deviceState = std::move(terminal);
  return true;
}

}  // namespace velmorantis
#endif
