/*
 * Plays the terminal for a console opened on the slave side of a pseudo-terminal. A thread drains
 * the master into a buffer, which output, clearOutput and waitForOutput share with it under a
 * lock, while type writes to the master as a keyboard would.
 */
#include "support/pty_console.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>

namespace velmorantis::support {

PtyConsole::PtyConsole(bool open, int rows, int columns) {
  master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) std::abort();
  slave = ::open(ptsname(master), O_RDWR | O_NOCTTY);
  if (slave < 0) std::abort();
  resize(rows, columns);
  // Started before the console opens, so that what opening writes is already being read.
  reader = std::thread([this] {
    char buffer[4096];
    while (!stop) {
      pollfd fd{master, POLLIN, 0};
      if (poll(&fd, 1, 20) <= 0) continue;
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      const char want = awaited.load();
      for (ssize_t i = 0; want != 0 && i < n; ++i) {
        if (buffer[i] == want) {
          // The time is stored before awaited is cleared: whoever sees awaited at 0 finds seenAt
          // set.
          seenAt = Clock::now().time_since_epoch().count();
          awaited = 0;
          break;
        }
      }
      const std::lock_guard<std::mutex> guard(lock);
      received.append(buffer, static_cast<std::size_t>(n));
    }
  });
  if (open) {
    std::string error;
    opened = openConsole(console, error, slave, slave);
    if (!opened) std::abort();
  }
}

PtyConsole::~PtyConsole() {
  // Closing writes to the terminal, so the reader must still run; it is joined before its
  // descriptor closes.
  if (opened) closeConsole(console);
  stop = true;
  reader.join();
  close(slave);
  close(master);
}

void PtyConsole::type(std::string_view bytes) const {
  // A write may take only part of the bytes; the rest follows.
  while (!bytes.empty()) {
    const ssize_t n = ::write(master, bytes.data(), bytes.size());
    if (n <= 0) std::abort();
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

std::string PtyConsole::output() {
  const std::lock_guard<std::mutex> guard(lock);
  return received;
}

void PtyConsole::clearOutput() {
  const std::lock_guard<std::mutex> guard(lock);
  received.clear();
}

bool PtyConsole::waitForOutput(std::string_view text, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    if (output().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // A last look, for text that came during the final sleep.
  return output().find(text) != std::string::npos;
}

void PtyConsole::resize(int rows, int columns) const {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ioctl(slave, TIOCSWINSZ, &size);
}

}  // namespace velmorantis::support
