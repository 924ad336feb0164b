// Taking the POSIX terminal: raw mode, the take sequence, the question
// about the terminal's own colours and the restore built from the answer,
// and taking it again after a stop. Either it is all done or nothing is.
#ifndef _WIN32
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>

#include "console/posix_terminal.hpp"
#include "console/terminal_colours.hpp"
#include "text/ascii.hpp"
#include "text/system_reason.hpp"

namespace velmorantis {
namespace posix_terminal {

namespace {

// Where the restore is kept: built before the terminal is taken, only read
// while it is.
std::array<char, 4096> gRestoreText{};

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

bool localeIsUtf8() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') continue;
    const std::string text = asciiLowered(value);
    return text.find("utf-8") != std::string::npos || text.find("utf8") != std::string::npos;
  }
  return false;
}

void suspend(TerminalBackend& terminal) {
  stopUntilContinued();
  if (!takeTerminal(terminal)) terminalGone();
  querySize(terminal);
}

}  // namespace

bool takeTerminal(TerminalBackend& terminal, int when, KeyQueue* firstKeys) {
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

}  // namespace posix_terminal

using namespace posix_terminal;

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
