// The console's device on Windows 10 and later: the frames go out as the
// same VT sequences as on a terminal, one write each, and the keys come as
// the console's key records. The console's modes and code pages are given
// back on every way out.
#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include <cstdlib>
#include <string_view>

#include "console/escape_sequences.hpp"
#include "console/key_codes.hpp"
#include "console/terminal_backend.hpp"
#include "console/text_console.hpp"
#include "text/utf8.hpp"

namespace velmorantis {

namespace {

// What the control handler and the exit need to give the console back; the
// handler runs on a thread of its own, without arguments, so this is global.
struct RestoreRecord {
  HANDLE in = INVALID_HANDLE_VALUE;
  HANDLE out = INVALID_HANDLE_VALUE;
  DWORD inMode = 0;
  DWORD outMode = 0;
  UINT inCodePage = 0;
  UINT outCodePage = 0;
  volatile LONG taken = 0;
};
RestoreRecord gRestore;

// Ctrl-C or Ctrl-Break came: the program ends at its next look at the
// console, never inside a frame. The event wakes a sleep at once.
volatile LONG gInterrupted = 0;
HANDLE gWake = nullptr;
LPTOP_LEVEL_EXCEPTION_FILTER gPreviousFilter = nullptr;

// The statuses of the terminal's ways out: an interrupt, a console gone.
constexpr int kInterruptStatus = 128 + 2;
constexpr int kHangUpStatus = 128 + 1;
constexpr DWORD kMostRecords = 128;
// A console that is not asked for VT input turns a paste into key records
// of its characters, and would turn bracketed-paste marks into an Esc
// that ends the form: none are asked for here.
constexpr std::string_view kTake =
    ansi::Joined<ansi::kEnterAlternateScreen, ansi::kHideCursor, ansi::kAutowrapOff,
                 ansi::kResetAttributes, ansi::kBlackBackground, ansi::kClearScreen>::text;
constexpr std::string_view kRestore =
    ansi::Joined<ansi::kResetAttributes, ansi::kAutowrapOn, ansi::kShowCursor, ansi::kClearScreen,
                 ansi::kLeaveAlternateScreen>::text;
// Not every console reports a change of the window's size: it is asked
// for at this pace as well, in seconds.
constexpr double kSizeInterval = 0.25;

struct WindowsConsole {
  HANDLE in = INVALID_HANDLE_VALUE;
  HANDLE out = INVALID_HANDLE_VALUE;
  RenderState render;     // what the console shows
  std::string frame;      // the frame being built
  double nextAsk = 0;     // monotonic second from which to ask the console again
  double nextSize = 0;    // monotonic second from which to ask its size again
  bool tooSmall = false;  // smaller than 80 x 43: a notice instead of the grid
  bool noticeShown = false;
  wchar_t highSurrogate = 0;  // the first half of a character typed in two records
  LocalClock clock;
};

WindowsConsole& consoleOf(TextConsole& console) { return deviceState<WindowsConsole>(console); }

double monotonicSeconds() { return static_cast<double>(monotonicNs()) * 1e-9; }

bool writeAllTo(HANDLE out, std::string_view data) {
  while (!data.empty()) {
    DWORD written = 0;
    if (!WriteFile(out, data.data(), static_cast<DWORD>(data.size()), &written, nullptr) ||
        written == 0)
      return false;
    data.remove_prefix(written);
  }
  return true;
}

BOOL WINAPI onControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      InterlockedExchange(&gInterrupted, 1);
      if (gWake != nullptr) SetEvent(gWake);
      return TRUE;
    default:
      // The window closes, the user logs off or the system shuts down: the
      // process ends when this returns, so the console is given back here.
      restoreTerminal();
      ExitProcess(kHangUpStatus);
  }
}

// A crash gives the console back before Windows reports it.
LONG WINAPI onCrash(EXCEPTION_POINTERS*) {
  restoreTerminal();
  return EXCEPTION_CONTINUE_SEARCH;
}

[[noreturn]] void endProgram(int status) {
  restoreTerminal();
  std::_Exit(status);
}

void writeFrame(WindowsConsole& terminal, std::string_view data) {
  if (!writeAllTo(terminal.out, data)) endProgram(kHangUpStatus);
}

// The window's rows and columns; false when the console does not say.
bool windowSize(HANDLE out, int& rows, int& columns) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(out, &info)) return false;
  rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  columns = info.srWindow.Right - info.srWindow.Left + 1;
  return rows > 0 && columns > 0;
}

void querySize(WindowsConsole& terminal) {
  int rows = 0;
  int columns = 0;
  if (windowSize(terminal.out, rows, columns)) {
    terminal.render.terminalRows = rows;
    terminal.render.terminalColumns = columns;
  }
  terminal.tooSmall =
      terminal.render.terminalRows < kRows || terminal.render.terminalColumns < kColumns;
  terminal.noticeShown = false;
  terminal.render.shownValid = false;
}

void showSizeNotice(WindowsConsole& terminal) {
  std::string out(ansi::kResetAttributes);
  out += blackBackground(terminal.render.depth);
  out += ansi::kClearScreen;
  appendForeground(out, kWhite, terminal.render.depth);
  ansi::appendCursorPosition(out, 1, 1);
  const std::string notice = "Finestra troppo piccola: servono " + std::to_string(kColumns) +
                             " colonne e " + std::to_string(kRows) + " righe.";
  out += notice.substr(0, static_cast<std::size_t>(terminal.render.terminalColumns));
  writeFrame(terminal, out);
  terminal.render.colour = -1;
  terminal.render.background = -1;
  terminal.render.row = 0;
  terminal.noticeShown = true;
}

// A frame as a console takes it: the runs of glyphs that a NUL ends on a
// terminal (see appendRunGlyph) are the console's own business, and it
// shows a NUL as a glyph.
std::string forConsole(std::string_view frame) {
  std::string out(frame);
  std::erase(out, ansi::kRunBreak);
  return out;
}

// A size that changed without an event is noticed here.
void followSize(WindowsConsole& terminal, double now) {
  if (now < terminal.nextSize) return;
  terminal.nextSize = now + kSizeInterval;
  int rows = 0;
  int columns = 0;
  if (windowSize(terminal.out, rows, columns) &&
      (rows != terminal.render.terminalRows || columns != terminal.render.terminalColumns))
    querySize(terminal);
}

// Makes the grid visible, with the bell after it in the same write when
// one is asked for.
void present(WindowsConsole& terminal, TextConsole& console, std::string_view bell = {}) {
  if (terminal.tooSmall) {
    if (!terminal.noticeShown) showSizeNotice(terminal);
    if (!bell.empty()) writeFrame(terminal, bell);
    return;
  }
  if (console.cleared) terminal.render.shownValid = false;
  console.cleared = false;
  if (console.changed || !terminal.render.shownValid) {
    renderFrame(console.grid, terminal.render, terminal.frame);
    console.changed = false;
  }
  if (terminal.frame.empty() && bell.empty()) return;
  writeFrame(terminal, forConsole(terminal.frame) + std::string(bell));
  terminal.frame.clear();
}

void catchUp(WindowsConsole& terminal, TextConsole& console) {
  if (gInterrupted != 0) endProgram(kInterruptStatus);
  if (console.changed || !terminal.render.shownValid) present(terminal, console);
}

// The key of a virtual-key code that produces no character, or 0.
char scanCodeOf(WORD key) {
  switch (key) {
    case VK_UP: return scan::kUp;
    case VK_DOWN: return scan::kDown;
    case VK_LEFT: return scan::kLeft;
    case VK_RIGHT: return scan::kRight;
    case VK_HOME: return scan::kHome;
    case VK_END: return scan::kEnd;
    case VK_INSERT: return scan::kInsert;
    case VK_DELETE: return scan::kDelete;
    case VK_PRIOR: return scan::kPageUp;
    case VK_NEXT: return scan::kPageDown;
    case VK_F11: return scan::kF11;
    case VK_F12: return scan::kF12;
    default:
      if (key >= VK_F1 && key <= VK_F10) return scan::function(key - VK_F1 + 1);
      return 0;
  }
}

// The keys the program names by their character, whatever character the
// console put in the record (some give none for Esc).
std::string_view namedKeyOf(WORD key) {
  switch (key) {
    case VK_RETURN: return kEnterKey;
    case VK_ESCAPE: return kEscKey;
    case VK_BACK: return kBackspaceKey;
    default: return {};
  }
}

void addKey(WindowsConsole& terminal, const KEY_EVENT_RECORD& record, KeyQueue& keys) {
  if (!record.bKeyDown) return;
  KeyCode key;
  if (const char code = scanCodeOf(record.wVirtualKeyCode); code != 0) {
    key = extendedKey(code);
  } else if (const std::string_view named = namedKeyOf(record.wVirtualKeyCode); !named.empty()) {
    key = named;
  } else {
    const wchar_t unit = record.uChar.UnicodeChar;
    if (unit == 0) return;  // Shift, Ctrl and the like alone
    if (unit >= 0xD800 && unit < 0xDC00) {
      terminal.highSurrogate = unit;
      return;
    }
    char32_t character = unit;
    if (unit >= 0xDC00 && unit < 0xE000) {
      if (terminal.highSurrogate == 0) return;
      character = 0x10000 + ((static_cast<char32_t>(terminal.highSurrogate) - 0xD800) << 10) +
                  (unit - 0xDC00);
    }
    terminal.highSurrogate = 0;
    appendUtf8(key, character);
  }
  for (WORD i = 0; i < record.wRepeatCount; ++i) keys.push_back(key);
}

// The records waiting, turned into keys; true when there were any.
bool readInput(WindowsConsole& terminal, TextConsole& console) {
  // The handle is signalled while records wait; asking it is also what
  // makes some consoles look for input at all.
  if (WaitForSingleObject(terminal.in, 0) != WAIT_OBJECT_0) return false;
  DWORD waiting = 0;
  if (!GetNumberOfConsoleInputEvents(terminal.in, &waiting)) endProgram(kHangUpStatus);
  if (waiting == 0) return false;
  INPUT_RECORD records[kMostRecords];
  DWORD read = 0;
  if (!ReadConsoleInputW(terminal.in, records, kMostRecords, &read)) endProgram(kHangUpStatus);
  const std::size_t queued = console.keys.size();
  for (DWORD i = 0; i < read; ++i) {
    if (records[i].EventType == KEY_EVENT)
      addKey(terminal, records[i].Event.KeyEvent, console.keys);
    if (records[i].EventType == WINDOW_BUFFER_SIZE_EVENT) querySize(terminal);
  }
  if (terminal.tooSmall) console.keys.resize(queued);  // typed where nobody could see
  return read > 0;
}

void windowsPoll(TextConsole& console) {
  WindowsConsole& terminal = consoleOf(console);
  catchUp(terminal, console);
  if (!console.keys.empty()) return;
  const double now = monotonicSeconds();
  if (now < terminal.nextAsk) return;
  terminal.nextAsk = now + kAskInterval;
  followSize(terminal, now);
  readInput(terminal, console);
  catchUp(terminal, console);
}

void windowsSleep(TextConsole& console, int seconds) {
  WindowsConsole& terminal = consoleOf(console);
  catchUp(terminal, console);
  while (readInput(terminal, console)) {
  }
  catchUp(terminal, console);
  const std::size_t before = console.keys.size();
  const std::int64_t deadline = monotonicNs() + static_cast<std::int64_t>(seconds) * 1'000'000'000;
  for (;;) {
    const std::int64_t now = monotonicNs();
    if (seconds > 0 && now >= deadline) return;
    const DWORD timeout =
        seconds > 0 ? static_cast<DWORD>((deadline - now + 999'999) / 1'000'000) : INFINITE;
    const HANDLE handles[] = {terminal.in, gWake};
    const DWORD pace = static_cast<DWORD>(kSizeInterval * 1000);
    WaitForMultipleObjects(2, handles, FALSE, timeout < pace ? timeout : pace);
    followSize(terminal, monotonicSeconds());
    readInput(terminal, console);
    catchUp(terminal, console);
    if (console.keys.size() > before) return;
  }
}

float windowsClock(TextConsole& console) {
  WindowsConsole& terminal = consoleOf(console);
  catchUp(terminal, console);
  return systemClock(terminal.clock);
}

int windowsYear(TextConsole&) { return systemYear(); }

void windowsBell(TextConsole& console) { present(consoleOf(console), console, ansi::kBell); }

void windowsClose(TextConsole&) {
  SetConsoleCtrlHandler(onControl, FALSE);
  SetUnhandledExceptionFilter(gPreviousFilter);
  restoreTerminal();
}

constexpr ConsoleDevice kWindowsDevice = {windowsPoll, windowsSleep, windowsClock,
                                          windowsYear, windowsBell,  windowsClose};

// Puts back what the take changed so far.
void putBack(const RestoreRecord& saved) {
  SetConsoleMode(saved.in, saved.inMode);
  SetConsoleMode(saved.out, saved.outMode);
  SetConsoleCP(saved.inCodePage);
  SetConsoleOutputCP(saved.outCodePage);
}

}  // namespace

void restoreTerminal() {
  if (InterlockedExchange(&gRestore.taken, 0) == 0) return;
  writeAllTo(gRestore.out, kRestore);
  FlushConsoleInputBuffer(gRestore.in);
  putBack(gRestore);
}

bool openTerminal(TextConsole& console, std::string& error, int inFd, int outFd) {
  const HANDLE in = reinterpret_cast<HANDLE>(_get_osfhandle(inFd));
  const HANDLE out = reinterpret_cast<HANDLE>(_get_osfhandle(outFd));
  RestoreRecord saved;
  saved.in = in;
  saved.out = out;
  if (!GetConsoleMode(in, &saved.inMode) || !GetConsoleMode(out, &saved.outMode)) {
    error = "serve una console: l'ingresso e l'uscita standard non lo sono";
    return false;
  }
  saved.inCodePage = GetConsoleCP();
  saved.outCodePage = GetConsoleOutputCP();
  // Without the VT sequences the frames would show as text: a console that
  // refuses them gets a message instead of a garbled screen.
  if (!SetConsoleMode(out, ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING |
                               DISABLE_NEWLINE_AUTO_RETURN)) {
    putBack(saved);
    error =
        "questa console non interpreta le sequenze VT: serve Windows 10 o successivo "
        "(consigliato Windows Terminal)";
    return false;
  }
  // Keys one by one, not echoed; Ctrl-C reaches the control handler.
  if (!SetConsoleMode(in, ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS) ||
      !SetConsoleOutputCP(CP_UTF8) || !SetConsoleCP(CP_UTF8)) {
    putBack(saved);
    error = "impossibile impostare la console (errore " + std::to_string(GetLastError()) + ")";
    return false;
  }
  if (gWake == nullptr) gWake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  FlushConsoleInputBuffer(in);  // what was typed before the program ran
  if (gWake == nullptr || !writeAllTo(out, kTake)) {
    putBack(saved);
    error = "impossibile impostare la console (errore " + std::to_string(GetLastError()) + ")";
    return false;
  }
  gRestore.in = saved.in;
  gRestore.out = saved.out;
  gRestore.inMode = saved.inMode;
  gRestore.outMode = saved.outMode;
  gRestore.inCodePage = saved.inCodePage;
  gRestore.outCodePage = saved.outCodePage;
  InterlockedExchange(&gRestore.taken, 1);
  InterlockedExchange(&gInterrupted, 0);
  SetConsoleCtrlHandler(onControl, TRUE);
  gPreviousFilter = SetUnhandledExceptionFilter(onCrash);
  static const bool registered = std::atexit(restoreTerminal) == 0;
  (void)registered;

  auto terminal = std::make_shared<WindowsConsole>();
  terminal->in = in;
  terminal->out = out;
  terminal->render.utf8 = true;
  // The console's own 16 colours: the classic console's palette is the
  // PC's, and every console with VT takes them, where not all take 24 bits
  // and some lose their place in 256-colour sequences. Its fonts draw the
  // full block whole.
  terminal->render.depth = ColourDepth::k16;
  terminal->render.solidBlocks = false;
  querySize(*terminal);
  console.device = &kWindowsDevice;
  console.deviceState = std::move(terminal);
  return true;
}

}  // namespace velmorantis
#endif
