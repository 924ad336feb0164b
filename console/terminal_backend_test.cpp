// The real terminal backend as it runs, on a pseudo-terminal.
#include "console/terminal_backend.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#if defined(__linux__)
#include <sys/syscall.h>
#endif
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "console/escape_sequences.hpp"
#include "console/text_console.hpp"
#include "support/console_support.hpp"
#include "support/pty_console.hpp"

namespace {

// Every write(2) the program makes to one descriptor, one entry a call:
// this definition stands in for the C library's in this test program.
// The call numbered gFailingWrite (from 0) fails as a terminal gone bad.
// It reaches the kernel through Linux's syscall(SYS_write); elsewhere the
// C library's write stays, and the tests that count writes are skipped.
std::atomic<int> gWatchedFd{-1};
std::atomic<int> gFailingWrite{-1};
std::mutex gWritesLock;
std::vector<std::string> gWrites;

}  // namespace

#if defined(__linux__)
extern "C" ssize_t write(int fd, const void* data, std::size_t size) {
  if (fd == gWatchedFd.load()) {
    const std::lock_guard<std::mutex> guard(gWritesLock);
    gWrites.emplace_back(static_cast<const char*>(data), size);
    if (static_cast<int>(gWrites.size()) - 1 == gFailingWrite.load()) {
      errno = EIO;
      return -1;
    }
  }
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

bool handlerIsDefault(int signal) {
  struct sigaction current {};
  sigaction(signal, nullptr, &current);
  return current.sa_handler == SIG_DFL;
}

bool sameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// The environment a terminal announces itself by, for one test.
struct TerminalNamed {
  explicit TerminalNamed(const char* term, const char* colorTerm = nullptr) {
    setenv("TERM", term, 1);
    if (colorTerm == nullptr) {
      unsetenv("COLORTERM");
    } else {
      setenv("COLORTERM", colorTerm, 1);
    }
  }
  ~TerminalNamed() {
    unsetenv("COLORTERM");
    if (saved.empty()) {
      unsetenv("TERM");
    } else {
      setenv("TERM", saved.c_str(), 1);
    }
  }
  TerminalNamed(const TerminalNamed&) = delete;
  TerminalNamed& operator=(const TerminalNamed&) = delete;
  std::string saved = std::getenv("TERM") == nullptr ? "" : std::getenv("TERM");
};

// Written out by hand, not from the constants: the take, the terminal's
// own colours and the restore, as the terminal receives them.
constexpr std::string_view kTakeBytes =
    "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[?2004h\x1b[0m\x1b[40m\x1b[2J";
constexpr std::string_view kRestoreBytes = "\x1b[0m\x1b[?2004l\x1b[?7h\x1b[?25h\x1b[2J\x1b[?1049l";
constexpr std::string_view kDefaultsBytes = "\x1b]10;rgb:aa/aa/aa\x1b\\\x1b]11;rgb:00/00/00\x1b\\";
// ANSI entry by entry, in the order of the PC colours shown on them, one
// sequence each.
constexpr std::string_view kPaletteBytes =
    "\x1b]4;0;rgb:00/00/00\x1b\\\x1b]4;4;rgb:00/00/aa\x1b\\\x1b]4;2;rgb:00/aa/00\x1b\\"
    "\x1b]4;6;rgb:00/aa/aa\x1b\\\x1b]4;1;rgb:aa/00/00\x1b\\\x1b]4;5;rgb:aa/00/aa\x1b\\"
    "\x1b]4;3;rgb:aa/55/00\x1b\\\x1b]4;7;rgb:aa/aa/aa\x1b\\\x1b]4;8;rgb:55/55/55\x1b\\"
    "\x1b]4;12;rgb:55/55/ff\x1b\\\x1b]4;10;rgb:55/ff/55\x1b\\\x1b]4;14;rgb:55/ff/ff\x1b\\"
    "\x1b]4;9;rgb:ff/55/55\x1b\\\x1b]4;13;rgb:ff/55/ff\x1b\\\x1b]4;11;rgb:ff/ff/55\x1b\\"
    "\x1b]4;15;rgb:ff/ff/ff\x1b\\";
constexpr std::string_view kPaletteBackBytes = "\x1b]104\x1b\\";
// The questions for them, closed by a request for the device attributes.
constexpr std::string_view kAskDefaultsBytes = "\x1b]10;?\x1b\\\x1b]11;?\x1b\\";
constexpr std::string_view kAskPaletteBytes =
    "\x1b]4;0;?\x1b\\\x1b]4;1;?\x1b\\\x1b]4;2;?\x1b\\\x1b]4;3;?\x1b\\\x1b]4;4;?\x1b\\\x1b]4;5;?"
    "\x1b\\"
    "\x1b]4;6;?\x1b\\\x1b]4;7;?\x1b\\\x1b]4;8;?\x1b\\\x1b]4;9;?\x1b\\\x1b]4;10;?\x1b\\\x1b]4;11;?"
    "\x1b\\"
    "\x1b]4;12;?\x1b\\\x1b]4;13;?\x1b\\\x1b]4;14;?\x1b\\\x1b]4;15;?\x1b\\";
constexpr std::string_view kAskAttributesBytes = "\x1b[c";

struct FrameRow {
  const char* term;
  const char* colorTerm;
  std::string take;     // everything before the first frame
  std::string restore;  // the last bytes the terminal gets
};

std::vector<FrameRow> frameRows() {
  const std::string take(kTakeBytes);
  const std::string restore(kRestoreBytes);
  const std::string asked = std::string(kAskDefaultsBytes) + std::string(kAskAttributesBytes);
  // This terminal answers nothing: its default colours, which it could not
  // be given back, are left alone.
  return {
      // No depth announced: the 16 entries the ANSI colours are drawn from
      // become the PC shades.
      {"xterm", nullptr,
       take + std::string(kAskDefaultsBytes) + std::string(kAskPaletteBytes) +
           std::string(kAskAttributesBytes) + std::string(kPaletteBytes),
       std::string(kPaletteBackBytes) + restore},
      {"xterm-256color", nullptr, take + asked, restore},
      {"xterm", "truecolor", take + asked, restore},
      // The Linux console takes no OSC colours.
      {"linux", nullptr, take, restore},
  };
}

TEST(TerminalBackend, TypedAheadInputOfAnyLengthNeverShortensASleep) {
  for (std::size_t length : {10u, 300u, 5000u}) {
    SCOPED_TRACE(length);
    PtyConsole pty;
    pty.type(std::string(length, '7'));
    std::this_thread::sleep_for(20ms);  // all of it there before the sleep
    const auto start = Clock::now();
    sleepSeconds(pty.console, 1);
    EXPECT_GE(secondsSince(start), 0.95);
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
  EXPECT_GE(slept, 0.09);
  EXPECT_LT(slept, 2.0);
  EXPECT_EQ(pollKey(pty.console), "5");
}

TEST(TerminalBackend, AResizeDuringASleepRedrawsAtOnce) {
  PtyConsole pty;
  moveTo(pty.console, 5, 5);
  write(pty.console, "x");
  pollKey(pty.console);
  ASSERT_TRUE(pty.waitForOutput("x", 1000ms));
  double redrawnAfter = -1;
  std::thread emulator([&] {
    std::this_thread::sleep_for(100ms);
    pty.clearOutput();
    const auto sent = Clock::now();
    kill(getpid(), SIGWINCH);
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
  pollKey(pty.console);
  gWatchedFd = pty.slave;
  moveTo(pty.console, 10, 52);
  write(pty.console, "1.000,00");
  beep(pty.console);
  gWatchedFd = -1;
  const std::lock_guard<std::mutex> guard(gWritesLock);
  ASSERT_EQ(gWrites.size(), 1u);
  EXPECT_NE(gWrites[0].find("1.000,00"), std::string::npos);
  EXPECT_EQ(gWrites[0].back(), '\a');
  gWrites.clear();
}

TEST(TerminalBackend, OpenAndCloseMirrorEachOther) {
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
  EXPECT_FALSE(sameSettings(raw, before));
  closeConsole(console);

  termios after{};
  tcgetattr(pty.slave, &after);
  EXPECT_TRUE(sameSettings(after, before));
  EXPECT_TRUE(handlerIsDefault(SIGWINCH));
  EXPECT_TRUE(handlerIsDefault(SIGINT));
  ASSERT_TRUE(pty.waitForOutput(ansi::kRestore, 1000ms));
  EXPECT_EQ(pty.output().rfind(ansi::kTake, 0), 0u);
  closeConsole(console);  // a second time changes nothing
}

// Every signal whose default ends the program is caught while the terminal
// is taken, so that it is given back first; one the parent ignored stays
// ignored, and closing puts back what each had.
TEST(TerminalBackend, EverySignalThatWouldEndTheProgramIsCaughtUnlessIgnored) {
  const int ending[] = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT,   SIGUSR1,  SIGUSR2,
                        SIGALRM, SIGXCPU, SIGXFSZ,   SIGVTALRM, SIGPROF,  SIGSYS,
                        SIGTRAP, SIGIO,   SIGSTKFLT, SIGPWR,    SIGRTMIN, SIGRTMAX};
  std::signal(SIGUSR2, SIG_IGN);
  PtyConsole pty(false);
  TextConsole console;
  std::string error;
  ASSERT_TRUE(openConsole(console, error, pty.slave, pty.slave));
  for (int signal : ending) {
    SCOPED_TRACE(strsignal(signal));
    struct sigaction current {};
    sigaction(signal, nullptr, &current);
    if (signal == SIGUSR2) {
      EXPECT_EQ(current.sa_handler, SIG_IGN);
    } else {
      EXPECT_NE(current.sa_handler, SIG_DFL);
      EXPECT_NE(current.sa_handler, SIG_IGN);
    }
  }
  closeConsole(console);
  for (int signal : ending) {
    SCOPED_TRACE(strsignal(signal));
    struct sigaction current {};
    sigaction(signal, nullptr, &current);
    EXPECT_EQ(current.sa_handler, signal == SIGUSR2 ? SIG_IGN : SIG_DFL);
  }
  std::signal(SIGUSR2, SIG_DFL);
}

TEST(TerminalBackend, TheTerminalsOwnColoursAreTakenAndGivenBackByteByByte) {
  for (const FrameRow& row : frameRows()) {
    SCOPED_TRACE(std::string(row.term) + (row.colorTerm != nullptr ? " truecolor" : ""));
    const TerminalNamed named(row.term, row.colorTerm);
    PtyConsole pty(false);
    TextConsole console;
    std::string error;
    ASSERT_TRUE(openConsole(console, error, pty.slave, pty.slave));
    moveTo(console, 3, 3);
    write(console, "x");
    pollKey(console);
    closeConsole(console);
    ASSERT_TRUE(pty.waitForOutput(row.restore, 1000ms));
    const std::string out = pty.output();
    EXPECT_EQ(out.substr(0, row.take.size()), row.take);
    ASSERT_GE(out.size(), row.take.size() + row.restore.size());
    EXPECT_EQ(out.substr(out.size() - row.restore.size()), row.restore);
    // The frame between them sets no colour of the terminal's own.
    const std::string frame =
        out.substr(row.take.size(), out.size() - row.take.size() - row.restore.size());
    EXPECT_EQ(frame.find("\x1b]"), std::string::npos);
  }
}

TEST(TerminalBackend, TheColoursTheTerminalAnswersAreSetBackAndTypedKeysKept) {
  const TerminalNamed named("xterm");
  PtyConsole pty(false);
  // An emulator's answers as they come, split, among keys typed meanwhile,
  // ended by ST, BEL or a lone ESC; one that is no colour is never sent
  // back.
  std::thread emulator([&] {
    if (!pty.waitForOutput(kAskAttributesBytes, 1000ms)) return;
    pty.type("\x1b]10;rgb:0000/0000/0000\x1b\\\x1b]11;rgb:ffff/ff");
    std::this_thread::sleep_for(5ms);
    pty.type("ff/ffff\a7\x1b]4;1;rgb:cdcd/0000/0000\x1b\x1b]4;3;red;2J\x1b\\");
    pty.type("\x1b[?64;1;2c8");
  });
  TextConsole console;
  std::string error;
  const bool opened = openConsole(console, error, pty.slave, pty.slave);
  emulator.join();
  ASSERT_TRUE(opened);
  EXPECT_EQ(console.keys.size(), 2u);
  EXPECT_EQ(pollKey(console), "7");
  EXPECT_EQ(pollKey(console), "8");
  closeConsole(console);
  const std::string restore =
      std::string(kPaletteBackBytes) + "\x1b]4;1;rgb:cdcd/0000/0000\x1b\\\x1b]111\x1b\\" +
      "\x1b]11;rgb:ffff/ffff/ffff\x1b\\\x1b]110\x1b\\\x1b]10;rgb:0000/0000/0000\x1b\\" +
      std::string(kRestoreBytes);
  ASSERT_TRUE(pty.waitForOutput(kRestoreBytes, 1000ms));
  const std::string out = pty.output();
  ASSERT_GE(out.size(), restore.size());
  EXPECT_EQ(out.substr(out.size() - restore.size()), restore);
  // Answered, the defaults are set, once, right after the question.
  const std::string question = std::string(kAskDefaultsBytes) + std::string(kAskPaletteBytes) +
                               std::string(kAskAttributesBytes);
  EXPECT_EQ(out.find(question + std::string(kDefaultsBytes) + std::string(kPaletteBytes)),
            kTakeBytes.size());
}

TEST(TerminalBackend, ATakeThatFailsAtTheColoursGivesTheScreenBack) {
#if !defined(__linux__)
  GTEST_SKIP() << "fails a write(2) through a stand-in that needs Linux's syscall(SYS_write)";
#endif
  const TerminalNamed named("xterm");
  PtyConsole pty(false);
  termios before{};
  tcgetattr(pty.slave, &before);
  gWatchedFd = pty.slave;
  gFailingWrite = 1;  // the screen taken, the question about its colours refused
  TextConsole console;
  std::string error;
  const bool opened = openConsole(console, error, pty.slave, pty.slave);
  gWatchedFd = -1;
  gFailingWrite = -1;
  {
    const std::lock_guard<std::mutex> guard(gWritesLock);
    gWrites.clear();
  }
  EXPECT_FALSE(opened);
  EXPECT_EQ(error, "impossibile impostare il terminale: errore di ingresso/uscita");
  // Nothing was answered, so only the palette was to be set.
  const std::string restore = std::string(kPaletteBackBytes) + std::string(kRestoreBytes);
  ASSERT_TRUE(pty.waitForOutput(restore, 1000ms));
  EXPECT_EQ(pty.output(), std::string(kTakeBytes) + restore);
  termios after{};
  tcgetattr(pty.slave, &after);
  EXPECT_TRUE(sameSettings(after, before));
  EXPECT_TRUE(handlerIsDefault(SIGWINCH));
  EXPECT_TRUE(handlerIsDefault(SIGINT));
  EXPECT_EQ(console.device, nullptr);
}

TEST(TerminalBackend, AFailedTakeLeavesTheTerminalAsItWas) {
  PtyConsole pty(false);
  termios before{};
  tcgetattr(pty.slave, &before);
  // A terminal that cannot be written to: raw mode succeeds, the take fails.
  const int readOnly = open(ttyname(pty.slave), O_RDONLY | O_NOCTTY);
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
  EXPECT_EQ(console.device, nullptr);
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(pty.output(), "");
}

TEST(TerminalBackend, ANeverOpenedConsoleHasNoKeysAndTheSystemClock) {
  TextConsole console;
  moveTo(console, 2, 3);
  write(console, "a");
  EXPECT_EQ(pollKey(console), "");
  beep(console);
  sleepSeconds(console, 0);
  EXPECT_GE(currentYear(console), 2024);
  const float now = secondsSinceMidnight(console);
  EXPECT_TRUE(now >= 0 && now < 86400);
  EXPECT_EQ(support::rowText(console, 2).substr(2, 1), "a");
}

}  // namespace
}  // namespace velmorantis
