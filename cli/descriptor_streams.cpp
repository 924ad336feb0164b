#include "cli/descriptor_streams.hpp"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <ctime>

#include "cli/messages.hpp"
#include "cli/standard_streams.hpp"

namespace velmorantis {

namespace {

// Set by the handlers of ListSignals: a list ends between two blocks. The
// full-screen program has a regime of its own in the console, which gives
// the terminal back from the handler itself; here nothing needs giving
// back, so the handler only marks, and the list ends at a whole row.
volatile std::sig_atomic_t gListSignal = 0;

#ifndef _WIN32
constexpr int kListSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction gListPrevious[std::size(kListSignals)];

void onListSignal(int signal) { gListSignal = signal; }
#endif

// Once an exit signal has come, what is pending may take this long to go
// out: an output that takes nothing must not keep the program alive.
constexpr std::int64_t kEndingWaitMs = 500;
std::int64_t gEndBy = 0;  // when the writes after an exit signal give up; 0: none came

std::int64_t nowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

// PIPE_BUF may be left out of <limits.h> where it is not fixed; every
// POSIX system takes at least 512 bytes (_POSIX_PIPE_BUF) whole.
#ifdef PIPE_BUF
constexpr std::size_t kPipeBuf = PIPE_BUF;
#else
constexpr std::size_t kPipeBuf = 512;
#endif

// A pipe takes a write of at most PIPE_BUF bytes whole or not at all, so
// pieces of whole rows that size leave no row cut when a write is given up.
bool takesPiecesWhole(int fd) {
#ifdef _WIN32
  (void)fd;  // a Windows pipe promises no such thing
  return false;
#else
  struct stat status {};
  return fstat(fd, &status) == 0 && S_ISFIFO(status.st_mode);
#endif
}

// The whole rows at the start of data that make one piece: all of data,
// or for a pipe those that fit in PIPE_BUF bytes (a longer row alone).
std::string_view nextPiece(std::string_view data, bool pieces) {
  if (!pieces || data.size() <= kPipeBuf) return data;
  std::size_t end = data.substr(0, kPipeBuf).rfind('\n');
  if (end == std::string_view::npos) end = data.find('\n', kPipeBuf);
  if (end == std::string_view::npos) return data;
  return data.substr(0, end + 1);
}

// As much of data as fd takes before the deadline of an exit signal: the
// descriptor is made non-blocking meanwhile, since a write that waits
// could no longer be cut short. True when all of it went.
bool writeBeforeTheEnd(int fd, std::string_view data) {
  if (gEndBy == 0) gEndBy = nowMs() + kEndingWaitMs;
#ifndef _WIN32
  const int flags = fcntl(fd, F_GETFL);
  const bool blocking = flags >= 0 && (flags & O_NONBLOCK) == 0;
  if (blocking) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
#endif
  const bool pieces = takesPiecesWhole(fd);
  while (!data.empty()) {
    const std::string_view piece = nextPiece(data, pieces);
    const long n = writeDescriptor(fd, piece.data(), piece.size());
    if (n > 0) {
      data.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    const std::int64_t left = gEndBy - nowMs();
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK) || left <= 0) break;
    waitDescriptor(fd, true, static_cast<int>(left));
  }
#ifndef _WIN32
  if (blocking) fcntl(fd, F_SETFL, flags);
#endif
  return data.empty();
}

// Everything written, however the descriptor takes it ("not now" is waited
// for); kFailed with errno set when a write fails, kEnding when an exit
// signal came and the output did not take the rest in time. The terminal
// has a writer of its own: that one must be async-signal-safe, since the
// restore writes from a signal handler, and wakes on its own pipe; this
// one keeps rows whole on a pipe and writes through the descriptors'
// seam, so that it runs on Windows too.
Written writeAll(int fd, std::string_view data) {
  const bool pieces = takesPiecesWhole(fd);
  while (!data.empty()) {
    if (gListSignal != 0) return writeBeforeTheEnd(fd, data) ? Written::kAll : Written::kEnding;
    const std::string_view piece = nextPiece(data, pieces);
    const long n = writeDescriptor(fd, piece.data(), piece.size());
    if (n > 0) {
      data.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;  // an exit signal: the rest goes within the deadline
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      waitDescriptor(fd, true, -1);
      continue;
    }
    if (n == 0) errno = EIO;
    return Written::kFailed;
  }
  return Written::kAll;
}

// Ends the program as the signal would have, now that no row is cut.
[[noreturn]] void endBySignal() {
  const int signal = gListSignal;
#ifndef _WIN32
  std::signal(signal, SIG_DFL);
  raise(signal);
#endif
  _exit(128 + signal);  // only if the signal was held, or on Windows
}

// Whether a read of fd would wait now.
bool wouldWait(int fd) { return waitDescriptor(fd, false, 0) == 0; }

long readInput(void* context, char* buffer, std::size_t size, bool mayWait, std::string& why) {
  const int fd = static_cast<DescriptorStreams*>(context)->in;
  if (gListSignal != 0) return kReadEnding;
  // A live pipe gets its answers before the program waits for more.
  if (!mayWait && wouldWait(fd)) return kReadWouldWait;
  for (;;) {
    const long n = readDescriptor(fd, buffer, size);
    if (n >= 0) return n;
    if (errno == EINTR) {
      if (gListSignal != 0) return kReadEnding;
      continue;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      if (!mayWait) return kReadWouldWait;
      waitDescriptor(fd, false, -1);
      continue;
    }
    why = systemReason(errno);
    return kReadFailed;
  }
}

Written writeOutput(void* context, bool rows, std::string_view data, std::string& why) {
  const DescriptorStreams& streams = *static_cast<DescriptorStreams*>(context);
  const int fd = rows ? streams.out : streams.err;
  const Written written = writeAll(fd, data);
  if (written == Written::kFailed) why = writeReason(errno, fd);
  return written;
}

void endOutput(void*) { endBySignal(); }

}  // namespace

#ifdef _WIN32
ListSignals::ListSignals() { catchConsoleInterrupts(&gListSignal); }
ListSignals::~ListSignals() { catchConsoleInterrupts(nullptr); }
#else
ListSignals::ListSignals() {
  for (std::size_t i = 0; i < std::size(kListSignals); ++i) {
    sigaction(kListSignals[i], nullptr, &gListPrevious[i]);
    if (gListPrevious[i].sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = onListSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // a read that waits is cut short, and the list ends
    sigaction(kListSignals[i], &action, nullptr);
  }
}

ListSignals::~ListSignals() {
  for (std::size_t i = 0; i < std::size(kListSignals); ++i)
    sigaction(kListSignals[i], &gListPrevious[i], nullptr);
}
#endif

ByteStreams descriptorStreams(DescriptorStreams& descriptors) {
  return {.context = &descriptors, .read = readInput, .write = writeOutput, .end = endOutput};
}

}  // namespace velmorantis
