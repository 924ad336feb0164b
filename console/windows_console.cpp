// The console's device on Windows. The grid goes to a screen buffer of the
// program's own through the console's cell interface (WriteConsoleOutputW:
// a character and an attribute a cell, whose 16 colours are the PC's), one
// write per changed region. Every Windows console draws that the same,
// wine's and the old ones included, whether or not it takes VT sequences:
// a console that says it takes them may still print them as text. The
// keys come as the console's key records. The user's own buffer, its size,
// modes and code pages, are never changed: on every way out the user's
// buffer is shown again as it was.
#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/cell_regions.hpp"
#include "console/key_codes.hpp"
#include "console/terminal_backend.hpp"
#include "console/text_console.hpp"
#include "text/utf8.hpp"

namespace velmorantis {

namespace {

// What the control handler and the exit need to give the console back; the
// handler runs on a thread of its own, without arguments, so this is global.
struct RestoreRecord {
  HANDLE in = INVALID_HANDLE_VALUE;      // the console's input
  HANDLE out = INVALID_HANDLE_VALUE;     // the user's screen buffer
  HANDLE screen = INVALID_HANDLE_VALUE;  // the program's own, shown while it runs
  DWORD inMode = 0;
  // The user's buffer's mode, window and cursor, put back where a console
  // lets the program's buffer change them (wine's drops VT processing and
  // hides the cursor).
  DWORD outMode = 0;
  SMALL_RECT window{};
  CONSOLE_CURSOR_INFO cursor{};
  COORD cursorAt{};
  COORD size{};                  // the user's buffer's columns and rows
  std::vector<CHAR_INFO> cells;  // its first rows, as they were
  SHORT rows = 0;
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
// Not every console reports a change of the window's size: it is asked
// for at this pace as well, in seconds.
constexpr double kSizeInterval = 0.25;

// Shown instead of the grid while the window is smaller than it: what is
// needed, what there is (the two numbered lines), how to get more and how
// to leave. Short lines, so that they fit a narrow window too.
constexpr std::array<std::string_view, 7> kSizeNotice = {
    "Finestra troppo piccola.",
    "",  // what is needed
    "",  // what there is
    "Ingrandire la finestra per continuare, o",
    "scegliere un carattere piu' piccolo (menu della",
    "finestra, Proprieta'), o avviare velmorantis.cmd.",
    "Premere Ctrl-C per uscire.",
};

struct WindowsConsole {
  HANDLE in = INVALID_HANDLE_VALUE;
  HANDLE screen = INVALID_HANDLE_VALUE;  // the buffer the grid is drawn on
  Grid shown{};                          // what the buffer shows of the grid
  bool shownValid = false;               // false: the next frame paints every cell
  int windowRows = kRows;
  int windowColumns = kColumns;
  double nextAsk = 0;     // monotonic second from which to ask the console again
  double nextSize = 0;    // monotonic second from which to ask its size again
  bool tooSmall = false;  // smaller than 80 x 43: a notice instead of the grid
  bool noticeShown = false;
  wchar_t highSurrogate = 0;     // the first half of a character typed in two records
  std::vector<CHAR_INFO> cells;  // the region being written
  LocalClock clock;
};

WindowsConsole& consoleOf(TextConsole& console) { return deviceState<WindowsConsole>(console); }

double monotonicSeconds() { return static_cast<double>(monotonicNs()) * 1e-9; }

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

// The console's attribute of a PC colour on black: its bits are the PC's
// (blue 1, green 2, red 4, bright 8), so the number is the attribute.
WORD attributeOf(int colour) { return static_cast<WORD>(colour & 0x0F); }

// A full block also gets a background of its colour: console fonts (wine's
// among them) draw the glyph with gaps, and a cell it fills whole looks
// the same either way.
WORD attributeOf(const Cell& cell) {
  const WORD colour = attributeOf(cell.colour);
  return cell.glyph == U'█' ? static_cast<WORD>(colour | colour << 4) : colour;
}

wchar_t unitOf(char32_t glyph) {
  return glyph < 0x10000 && (glyph < 0xD800 || glyph > 0xDFFF) ? static_cast<wchar_t>(glyph) : L'?';
}

// The window's rows and columns; false when the console does not say.
bool windowSize(HANDLE screen, int& rows, int& columns) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(screen, &info)) return false;
  rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  columns = info.srWindow.Right - info.srWindow.Left + 1;
  return rows > 0 && columns > 0;
}

// Gives the buffer's window 80 x 43 cells at least, as far as the screen
// and the font allow, without making it smaller in either direction: the
// buffer first (a window never exceeds its buffer), then the window, then
// the buffer down to the window, so that nothing scrolls. Where the window
// cannot grow the buffer stays large enough for the user to enlarge it.
void fitGrid(HANDLE screen) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(screen, &info)) return;
  SHORT columns = static_cast<SHORT>(
      std::max(info.srWindow.Right - info.srWindow.Left + 1, static_cast<int>(kColumns)));
  SHORT rows = static_cast<SHORT>(
      std::max(info.srWindow.Bottom - info.srWindow.Top + 1, static_cast<int>(kRows)));
  // Not beyond what the screen shows at the console's font: some consoles
  // (wine's) would make the window taller than the screen.
  const COORD largest = GetLargestConsoleWindowSize(screen);
  if (largest.X > 0 && largest.Y > 0) {
    columns = std::min(columns, largest.X);
    rows = std::min(rows, largest.Y);
  }
  const COORD larger = {std::max(info.dwSize.X, columns), std::max(info.dwSize.Y, rows)};
  SetConsoleScreenBufferSize(screen, larger);
  const SMALL_RECT window = {0, 0, static_cast<SHORT>(columns - 1), static_cast<SHORT>(rows - 1)};
  if (SetConsoleWindowInfo(screen, TRUE, &window))
    SetConsoleScreenBufferSize(screen, {columns, rows});
}

void querySize(WindowsConsole& terminal) {
  int rows = 0;
  int columns = 0;
  if (windowSize(terminal.screen, rows, columns)) {
    terminal.windowRows = rows;
    terminal.windowColumns = columns;
  }
  terminal.tooSmall = terminal.windowRows < kRows || terminal.windowColumns < kColumns;
  terminal.noticeShown = false;
  terminal.shownValid = false;
}

// Blanks the whole buffer in the attribute.
void fillBuffer(HANDLE screen, WORD attribute) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(screen, &info)) return;
  const DWORD count = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
  DWORD done = 0;
  FillConsoleOutputCharacterW(screen, L' ', count, {0, 0}, &done);
  FillConsoleOutputAttribute(screen, attribute, count, {0, 0}, &done);
}

// Black cells beyond the grid too, over whatever the console filled a new
// buffer with (its default colours may have a blue or white background).
void blankBuffer(const WindowsConsole& terminal) {
  fillBuffer(terminal.screen, attributeOf(kBlack));
}

// Writes the cells of a region of the grid in one call.
void writeRegion(WindowsConsole& terminal, const Grid& grid, const CellRegion& region) {
  const int width = region.right - region.left + 1;
  const int height = region.bottom - region.top + 1;
  terminal.cells.resize(static_cast<std::size_t>(width * height));
  std::size_t at = 0;
  for (int row = region.top; row <= region.bottom; ++row) {
    for (int column = region.left; column <= region.right; ++column) {
      const Cell& cell = grid[cellIndex(row, column)];
      terminal.cells[at].Char.UnicodeChar = unitOf(cell.glyph);
      terminal.cells[at].Attributes = attributeOf(cell);
      ++at;
    }
  }
  SMALL_RECT place = {static_cast<SHORT>(region.left - 1), static_cast<SHORT>(region.top - 1),
                      static_cast<SHORT>(region.right - 1), static_cast<SHORT>(region.bottom - 1)};
  if (!WriteConsoleOutputW(terminal.screen, terminal.cells.data(),
                           {static_cast<SHORT>(width), static_cast<SHORT>(height)}, {0, 0}, &place))
    endProgram(kHangUpStatus);
}

// While it shows, keys are thrown away: nothing may happen that the user
// cannot see.
void showSizeNotice(WindowsConsole& terminal) {
  Grid notice{};
  const std::string lines[] = {
      "Servono almeno " + std::to_string(kColumns) + " colonne e " + std::to_string(kRows) +
          " righe;",
      "ora sono " + std::to_string(terminal.windowColumns) + " colonne e " +
          std::to_string(terminal.windowRows) + " righe.",
  };
  int row = 1;
  for (std::string_view line : kSizeNotice) {
    if (line.empty()) line = lines[row == 2 ? 0 : 1];
    int column = 1;
    for (char32_t glyph : decodeUtf8(line)) {
      if (column > kColumns) break;
      notice[cellIndex(row, column++)] = Cell{glyph, static_cast<std::uint8_t>(kWhite)};
    }
    ++row;
  }
  blankBuffer(terminal);
  const int rows = std::min(terminal.windowRows, static_cast<int>(kSizeNotice.size()));
  const int columns = std::min(terminal.windowColumns, static_cast<int>(kColumns));
  writeRegion(terminal, notice, {1, rows, 1, columns});
  terminal.noticeShown = true;
}

// A size that changed without an event is noticed here.
void followSize(WindowsConsole& terminal, double now) {
  if (now < terminal.nextSize) return;
  terminal.nextSize = now + kSizeInterval;
  int rows = 0;
  int columns = 0;
  if (windowSize(terminal.screen, rows, columns) &&
      (rows != terminal.windowRows || columns != terminal.windowColumns))
    querySize(terminal);
}

// Makes the grid visible: everything after a clear or a change of size,
// else each changed region.
void present(WindowsConsole& terminal, TextConsole& console) {
  if (terminal.tooSmall) {
    if (!terminal.noticeShown) showSizeNotice(terminal);
    return;
  }
  if (console.cleared) terminal.shownValid = false;
  console.cleared = false;
  if (!terminal.shownValid) {
    blankBuffer(terminal);
    writeRegion(terminal, console.grid, CellRegion{});
    terminal.shown = console.grid;
    terminal.shownValid = true;
  } else if (console.changed) {
    for (const CellRegion& region : changedRegions(terminal.shown, console.grid))
      writeRegion(terminal, console.grid, region);
    terminal.shown = console.grid;
  }
  console.changed = false;
}

void catchUp(WindowsConsole& terminal, TextConsole& console) {
  if (gInterrupted != 0) endProgram(kInterruptStatus);
  if (console.changed || !terminal.shownValid) present(terminal, console);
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

// The bell as a character written to the program's own buffer, whose
// processed output sounds it; its cursor is hidden and nothing moves.
void windowsBell(TextConsole& console) {
  WindowsConsole& terminal = consoleOf(console);
  present(terminal, console);
  DWORD written = 0;
  WriteConsoleW(terminal.screen, L"\a", 1, &written, nullptr);
}

void windowsClose(TextConsole&) {
  SetConsoleCtrlHandler(onControl, FALSE);
  SetUnhandledExceptionFilter(gPreviousFilter);
  restoreTerminal();
}

constexpr ConsoleDevice kWindowsDevice = {windowsPoll, windowsSleep, windowsClock,
                                          windowsYear, windowsBell,  windowsClose};

// The cells of the user's buffer from the top to its window's foot or the
// cursor, whichever is lower, in pieces the cell interface takes at once.
constexpr int kMostCellsPerCall = 8000;

// Calls call(first cell, its rows' size, their place) for each piece.
template <typename Call>
void eachPiece(SHORT width, SHORT rows, Call call) {
  if (width <= 0) return;
  const SHORT rowsPerPiece = static_cast<SHORT>(std::max(1, kMostCellsPerCall / width));
  for (SHORT top = 0; top < rows; top = static_cast<SHORT>(top + rowsPerPiece)) {
    const SHORT height = std::min<SHORT>(rowsPerPiece, static_cast<SHORT>(rows - top));
    SMALL_RECT place = {0, top, static_cast<SHORT>(width - 1),
                        static_cast<SHORT>(top + height - 1)};
    call(static_cast<std::size_t>(top * width), COORD{width, height}, place);
  }
}

void saveCells(RestoreRecord& saved, const CONSOLE_SCREEN_BUFFER_INFO& info) {
  const SHORT lowest = std::max(info.srWindow.Bottom, info.dwCursorPosition.Y);
  saved.rows = std::min(info.dwSize.Y, static_cast<SHORT>(lowest + 1));
  saved.cells.assign(static_cast<std::size_t>(saved.rows * saved.size.X), CHAR_INFO{});
  eachPiece(saved.size.X, saved.rows, [&](std::size_t first, COORD size, SMALL_RECT place) {
    ReadConsoleOutputW(saved.out, &saved.cells[first], size, {0, 0}, &place);
  });
}

// Puts back what the take changed so far: the user's buffer shown, and as
// the program found it. Some consoles (wine's) let the program's buffer
// change the user's: its size, window, cursor and mode, and the cells a
// smaller size cut off. And one that draws through a terminal does not
// repaint the buffer it shows again: the program's buffer is blanked
// before it goes, and the user's cells are written again.
void putBack(const RestoreRecord& saved) {
  if (saved.screen != INVALID_HANDLE_VALUE) {
    fillBuffer(saved.screen, attributeOf(kLightGrey));
    SetConsoleActiveScreenBuffer(saved.out);
    SetConsoleScreenBufferSize(saved.out, saved.size);
    SetConsoleWindowInfo(saved.out, TRUE, &saved.window);
    SetConsoleCursorInfo(saved.out, &saved.cursor);
    SetConsoleCursorPosition(saved.out, saved.cursorAt);
    SetConsoleMode(saved.out, saved.outMode);
    eachPiece(saved.size.X, saved.rows, [&](std::size_t first, COORD size, SMALL_RECT place) {
      WriteConsoleOutputW(saved.out, &saved.cells[first], size, {0, 0}, &place);
    });
    CloseHandle(saved.screen);
  }
  SetConsoleMode(saved.in, saved.inMode);
}

std::string setUpError() {
  return "impossibile impostare la console (errore " + std::to_string(GetLastError()) + ")";
}

}  // namespace

void restoreTerminal() {
  if (InterlockedExchange(&gRestore.taken, 0) == 0) return;
  FlushConsoleInputBuffer(gRestore.in);
  putBack(gRestore);
}

bool openTerminal(TextConsole& console, std::string& error, int inFd, int outFd) {
  RestoreRecord saved;
  saved.in = reinterpret_cast<HANDLE>(_get_osfhandle(inFd));
  saved.out = reinterpret_cast<HANDLE>(_get_osfhandle(outFd));
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleMode(saved.in, &saved.inMode) || !GetConsoleMode(saved.out, &saved.outMode) ||
      !GetConsoleScreenBufferInfo(saved.out, &info) ||
      !GetConsoleCursorInfo(saved.out, &saved.cursor)) {
    error = "serve una console: l'ingresso e l'uscita standard non lo sono";
    return false;
  }
  saved.window = info.srWindow;
  saved.size = info.dwSize;
  saved.cursorAt = info.dwCursorPosition;
  // Keys one by one, not echoed; Ctrl-C reaches the control handler; no
  // quick edit, whose selection would stop the program.
  if (!SetConsoleMode(saved.in,
                      ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS)) {
    error = setUpError();
    return false;
  }
  if (gWake == nullptr) gWake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  saved.screen =
      CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (gWake == nullptr || saved.screen == INVALID_HANDLE_VALUE) {
    error = setUpError();
    saved.screen = INVALID_HANDLE_VALUE;
    putBack(saved);
    return false;
  }
  saveCells(saved, info);
  // Wine's console window draws the user's buffer's cursor over the
  // program's buffer: both are hidden.
  const CONSOLE_CURSOR_INFO hidden = {1, FALSE};
  SetConsoleCursorInfo(saved.screen, &hidden);
  SetConsoleCursorInfo(saved.out, &hidden);
  fitGrid(saved.screen);
  if (!SetConsoleActiveScreenBuffer(saved.screen)) {
    error = setUpError();
    putBack(saved);
    return false;
  }
  SetConsoleCursorInfo(saved.screen, &hidden);  // wine's takes it only for the buffer shown
  FlushConsoleInputBuffer(saved.in);            // what was typed before the program ran
  gRestore = std::move(saved);
  InterlockedExchange(&gRestore.taken, 1);
  InterlockedExchange(&gInterrupted, 0);
  SetConsoleCtrlHandler(onControl, TRUE);
  gPreviousFilter = SetUnhandledExceptionFilter(onCrash);
  static const bool registered = std::atexit(restoreTerminal) == 0;
  (void)registered;

  auto terminal = std::make_shared<WindowsConsole>();
  terminal->in = saved.in;
  terminal->screen = saved.screen;
  querySize(*terminal);
  console.device = &kWindowsDevice;
  console.deviceState = std::move(terminal);
  return true;
}

}  // namespace velmorantis
#endif
