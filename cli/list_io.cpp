#include "cli/list_io.hpp"

#ifndef _WIN32
#include <unistd.h>
#endif

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "cli/messages.hpp"
#include "cli/standard_streams.hpp"

namespace velmorantis {

namespace {

// Set by the handlers of ListSignals: a list ends between two blocks.
volatile std::sig_atomic_t gListSignal = 0;

#ifndef _WIN32
constexpr int kListSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction gListPrevious[std::size(kListSignals)];

void onListSignal(int signal) { gListSignal = signal; }
#endif

// Ends the program as the signal would have, now that no row is cut.
[[noreturn]] void endBySignal() {
  const int signal = gListSignal;
#ifndef _WIN32
  std::signal(signal, SIG_DFL);
  raise(signal);
#endif
  _exit(128 + signal);  // only if the signal was held, or on Windows
}

// Everything written, however the descriptor takes it ("not now" is waited
// for); false with errno set when a write fails.
bool writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const long n = writeDescriptor(fd, data.data(), data.size());
    if (n > 0) {
      data.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;  // the block in hand is finished first
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      waitDescriptor(fd, true, -1);
      continue;
    }
    if (n == 0) errno = EIO;
    return false;
  }
  return true;
}

void writeMessages(ListIo& io) {
  (void)writeAll(io.err, io.messages);  // a closed standard error has no one to tell
  io.messages.clear();
}

bool writeRows(ListIo& io) {
  if (io.failed) return false;
  if (!writeAll(io.out, io.rows)) {
    io.failed = true;
    reportProgram(io, "scrittura dell'uscita non riuscita: " + systemReason(errno));
    io.rows.clear();
    return false;
  }
  io.rows.clear();
  return true;
}

void writePending(ListIo& io) {
  writeRows(io);
  writeMessages(io);
}

// Whether a read of fd would wait now.
bool wouldWait(int fd) { return waitDescriptor(fd, false, 0) == 0; }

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

void reportLine(ListIo& io, long line, std::string_view message) {
  io.anyBad = true;
  io.messages += "riga ";
  io.messages += std::to_string(line);
  io.messages += ": ";
  io.messages += visibleText(message);
  io.messages += '\n';
  if (io.messages.size() >= kListBlock) writeMessages(io);
}

void reportProgram(ListIo& io, std::string_view message) { io.messages += programMessage(message); }

bool rowsWritten(ListIo& io) {
  if (io.rows.size() >= kListBlock) return writeRows(io);
  return !io.failed;
}

long readBlock(ListIo& io, char* buffer, std::size_t size) {
  if (gListSignal != 0) {
    writePending(io);
    endBySignal();
  }
  // A live pipe gets its answers before the program waits for more.
  if (wouldWait(io.in)) writePending(io);
  for (;;) {
    const long n = readDescriptor(io.in, buffer, size);
    if (n >= 0) return n;
    if (errno == EINTR) {
      if (gListSignal != 0) {
        writePending(io);
        endBySignal();
      }
      continue;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      writePending(io);
      waitDescriptor(io.in, false, -1);
      continue;
    }
    io.anyBad = true;
    reportProgram(io, "lettura dell'ingresso non riuscita: " + systemReason(errno));
    return -1;
  }
}

int finishList(ListIo& io) {
  writePending(io);
  if (io.failed) return kStatusFailed;
  return io.anyBad ? kStatusFailed : kStatusDone;
}

}  // namespace velmorantis
