// The real terminal backend as it runs, on a pseudo-terminal.
#include "console/terminal_backend.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#if defined(__linux__)
#include <sys/syscall.h>
#endif
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "console/escape_sequences.hpp"
#include "console/text_console.hpp"
#include "support/pty_console.hpp"

namespace {

// Every write(2) the program makes to one descriptor, one entry a call:
// this definition stands in for the C library's in this test program. It
// reaches the kernel through Linux's syscall(SYS_write); elsewhere the
// C library's write stays, and the test that counts writes is skipped.
std::atomic<int> gWatchedFd{-1};
// Guards gWrites, because the replaced write serves all threads of the program.
std::mutex gWritesLock;
std::vector<std::string> gWrites;

}  // namespace

#if defined(__linux__)
// Records the bytes as they were asked for, before the kernel may take fewer. Other descriptors
// pass through unrecorded.
extern "C" ssize_t write(int fd, const void* data, std::size_t size) {
  if (fd == gWatchedFd.load()) {
    const std::lock_guard<std::mutex> guard(gWritesLock);
    gWrites.emplace_back(static_cast<const char*>(data), size);
  }
  // The raw system call, since calling write here would call this function again. It sets errno
  // and returns as the library's does.
  return syscall(SYS_write, fd, data, size);
}
#endif

namespace velmorantis {
namespace {

using support::PtyConsole;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// With a null new action, sigaction only reports the current one and changes nothing.
bool handlerIsDefault(int signal) {
  struct sigaction current {};
  sigaction(signal, nullptr, &current);
  return current.sa_handler == SIG_DFL;
}

// Compares the flags and control characters one by one; comparing the structures whole would take
// in padding as well.
bool sameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Keys already waiting when the sleep begins must be read into the queue without ending it,
// however many reads that takes.
TEST(TerminalBackend, TypedAheadInputOfAnyLengthNeverShortensASleep) {
  for (std::size_t length : {10u, 300u, 5000u}) {
    SCOPED_TRACE(length);
    PtyConsole pty;
    pty.type(std::string(length, '7'));
    std::this_thread::sleep_for(20ms);  // all of it there before the sleep
    const auto start = Clock::now();
    sleepSeconds(pty.console, 1);
    // A little under the full second, to allow for the precision of timers.
    EXPECT_GE(secondsSince(start), 0.95);
    // All the input has to be in the queue, one key for each digit, with none lost on the way.
    EXPECT_EQ(pty.console.keys.size(), length);
  }
}

TEST(TerminalBackend, AKeyDuringASleepEndsItAndStaysQueued) {
  PtyConsole pty;
  std::thread typist([&] {
    std::this_thread::sleep_for(100ms);
    pty.type("5");
  });
  const auto start = Clock::now();
  sleepSeconds(pty.console, 3);
  const double slept = secondsSince(start);
  typist.join();
  // The typist's 100 ms start before the clock is read, so slightly less may be measured. The
  // upper bound lies well below the 3 seconds asked for.
  EXPECT_GE(slept, 0.09);
  EXPECT_LT(slept, 2.0);
  // The sleep ends because of the key but does not consume it: the next poll returns it.
  EXPECT_EQ(pollKey(pty.console), "5");
}

TEST(TerminalBackend, AResizeDuringASleepRedrawsAtOnce) {
  PtyConsole pty;
  moveTo(pty.console, 5, 5);
  write(pty.console, "x");
  // The poll sends the pending frame, so the "x" is on the terminal before the resize.
  pollKey(pty.console);
  ASSERT_TRUE(pty.waitForOutput("x", 1000ms));
  double redrawnAfter = -1;
  std::thread emulator([&] {
    std::this_thread::sleep_for(100ms);
    // Emptied before the signal, so that a clear sent when the console opened is not taken for the
    // redraw.
    pty.clearOutput();
    const auto sent = Clock::now();
    // The signal alone, with the window size unchanged, has to bring a full redraw.
    kill(getpid(), SIGWINCH);
    // If nothing comes within 2.5 seconds the value stays -1 and the test fails below. The main
    // thread reads it only after the join.
    if (pty.waitForOutput(ansi::kClearScreen, 2500ms)) redrawnAfter = secondsSince(sent);
    pty.type("q");  // ends the sleep
  });
  sleepSeconds(pty.console, 3);
  emulator.join();
  EXPECT_GE(redrawnAfter, 0);
  EXPECT_LT(redrawnAfter, 0.5);
}

TEST(TerminalBackend, TheBellLeavesInTheSameWriteAsTheFrame) {
#if !defined(__linux__)
  GTEST_SKIP() << "counts write(2) calls through a stand-in that needs Linux's syscall(SYS_write)";
#endif
  PtyConsole pty;
  // Sends whatever opening the console left pending, so that only the frame and the bell are
  // counted from here on.
  pollKey(pty.console);
  gWatchedFd = pty.slave;
  moveTo(pty.console, 10, 52);
  write(pty.console, "1.000,00");
  // Moving and writing only change the console; the bell sends the frame. Two writes would mean
  // that the frame and its bell left separately.
  beep(pty.console);
  gWatchedFd = -1;
  const std::lock_guard<std::mutex> guard(gWritesLock);
  ASSERT_EQ(gWrites.size(), 1u);
  EXPECT_NE(gWrites[0].find("1.000,00"), std::string::npos);
  EXPECT_EQ(gWrites[0].back(), '\a');
  gWrites.clear();
}

TEST(TerminalBackend, OpenAndCloseMirrorEachOther) {
  // Opens the pseudo-terminal without a console on it, so settings and handlers can be read before
  // anything touches them.
  PtyConsole pty(false);
  termios before{};
  tcgetattr(pty.slave, &before);
  ASSERT_TRUE(handlerIsDefault(SIGWINCH) && handlerIsDefault(SIGINT));

  TextConsole console;
  std::string error;
  ASSERT_TRUE(openConsole(console, error, pty.slave, pty.slave));
  EXPECT_FALSE(handlerIsDefault(SIGWINCH));
  EXPECT_FALSE(handlerIsDefault(SIGINT));
  termios raw{};
  tcgetattr(pty.slave, &raw);
  // Shows that opening really changed the settings; without it, finding them equal at the end
  // would prove nothing.
  EXPECT_FALSE(sameSettings(raw, before));
  closeConsole(console);

  termios after{};
  tcgetattr(pty.slave, &after);
  EXPECT_TRUE(sameSettings(after, before));
  EXPECT_TRUE(handlerIsDefault(SIGWINCH));
  EXPECT_TRUE(handlerIsDefault(SIGINT));
  // The output arrives through the reader's thread, so the test waits for the restoring sequence
  // before it checks that the taking one came first.
  ASSERT_TRUE(pty.waitForOutput(ansi::kRestore, 1000ms));
  EXPECT_EQ(pty.output().rfind(ansi::kTake, 0), 0u);
  closeConsole(console);  // a second time changes nothing
}

TEST(TerminalBackend, AFailedTakeLeavesTheTerminalAsItWas) {
  PtyConsole pty(false);
  termios before{};
  tcgetattr(pty.slave, &before);
  // A terminal that cannot be written to: raw mode succeeds, the take fails.
  const int readOnly = open(ttyname(pty.slave), O_RDONLY | O_NOCTTY);
  // Input goes through the writable descriptor and output through this one, so opening fails
  // halfway, with raw mode and handlers to be undone. O_NOCTTY keeps the terminal from becoming
  // the process's controlling one.
  ASSERT_GE(readOnly, 0);
  TextConsole console;
  std::string error;
  EXPECT_FALSE(openConsole(console, error, pty.slave, readOnly));
  EXPECT_NE(error.find("impossibile impostare il terminale"), std::string::npos) << error;
  close(readOnly);

  termios after{};
  tcgetattr(pty.slave, &after);
  EXPECT_TRUE(sameSettings(after, before));
  EXPECT_TRUE(handlerIsDefault(SIGWINCH));
  EXPECT_TRUE(handlerIsDefault(SIGINT));
  // Still without a device, the console is as if it had never been opened.
  EXPECT_EQ(console.device, nullptr);
  // Gives the reader time to receive stray bytes, so that an empty output means none were sent.
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(pty.output(), "");
}

TEST(TerminalBackend, ANeverOpenedConsoleHasNoKeysAndTheSystemClock) {
  TextConsole console;
  moveTo(console, 2, 3);
  write(console, "a");
  EXPECT_EQ(pollKey(console), "");
  beep(console);
  // On a console without a device this has to return at once, as no key could ever end it.
  sleepSeconds(console, 0);
  EXPECT_GE(currentYear(console), 2024);
  const float now = secondsSinceMidnight(console);
  EXPECT_TRUE(now >= 0 && now < 86400);
  // Column 3 is at offset 2, since the two blanks before it take one byte each.
  EXPECT_EQ(rowText(console, 2).substr(2, 1), "a");
}

}  // namespace
}  // namespace velmorantis
