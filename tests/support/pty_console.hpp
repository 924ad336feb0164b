// The real terminal backend on a pseudo-terminal whose other side a thread
// reads, as a terminal emulator would: for tests and benchmarks of the
// backend as it runs.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "console/text_console.hpp"

namespace velmorantis::support {

struct PtyConsole {
  using Clock = std::chrono::steady_clock;

  int master = -1;  // the emulator's side
  int slave = -1;   // the program's terminal
  TextConsole console;
  bool opened = false;

  // Opens the pty at rows x columns and, unless told not to, the console on it.
  explicit PtyConsole(bool open = true, int rows = kRows, int columns = kColumns);
  ~PtyConsole();
  PtyConsole(const PtyConsole&) = delete;
  PtyConsole& operator=(const PtyConsole&) = delete;

  // Bytes as if typed on the terminal.
  void type(std::string_view bytes) const;
  // Everything the program wrote so far, and a fresh start for the next look.
  std::string output();
  void clearOutput();
  // Waits until the output holds text, at most the timeout.
  bool waitForOutput(std::string_view text, std::chrono::milliseconds timeout);
  // The window size, as a resize of the emulator sets it.
  void resize(int rows, int columns) const;

  // A byte the reader looks out for, and when it saw it.
  std::atomic<char> awaited{0};
  std::atomic<Clock::rep> seenAt{0};

 private:
  std::thread reader;
  std::atomic<bool> stop{false};
  std::mutex lock;
  std::string received;
};

}  // namespace velmorantis::support
