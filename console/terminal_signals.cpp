// The POSIX terminal's signals, its restore and the wake pipe: what ends,
// stops or resizes the program reaches it as a flag and a byte in the
// pipe, and every way out gives the terminal back first.
#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <iterator>

#include "console/posix_terminal.hpp"

namespace velmorantis {
namespace posix_terminal {

RestoreRecord gRestore;
volatile std::sig_atomic_t gResized = 0;
volatile std::sig_atomic_t gSuspend = 0;
volatile std::sig_atomic_t gContinued = 0;
volatile std::sig_atomic_t gExitSignal = 0;
int gWakeRead = -1;

namespace {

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

}  // namespace

std::int64_t nowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

bool writeAll(int fd, std::string_view data, std::int64_t deadlineMs) {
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

sigset_t exitSignals() {
  sigset_t set;
  sigemptyset(&set);
  forEndingSignals([&](int signal) { sigaddset(&set, signal); });
  return set;
}

sigset_t startSignals() {
  sigset_t set = exitSignals();
  for (int signal : {SIGTSTP, SIGCONT, SIGWINCH}) sigaddset(&set, signal);
  return set;
}

namespace {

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

}  // namespace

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

void stopUntilContinued() {
  restoreTerminal();
  std::signal(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);  // stops here until SIGCONT
  setHandler(SIGTSTP, onSuspend, SA_RESTART);
  gContinued = 0;
}

}  // namespace posix_terminal

using namespace posix_terminal;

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

}  // namespace velmorantis
#endif
