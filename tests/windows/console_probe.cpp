// Runs the form in the console the probe was started in and reads what it
// shows back through the console's own read interface (ReadConsoleOutputW),
// cell by cell, glyphs and attributes, as a user's console holds them.
//
//   console_probe.exe FOLDER vt|plain esc|ctrl-c|notice COMMAND...
//
// The console's output is first set with VT processing on or off. Then
// COMMAND starts in the same console; the probe types its way through the
// introduction to the form, then a total of 122,00 at a custom rate of 22 %,
// and ends it with Esc or a Ctrl-C event. In FOLDER it writes the form's
// first screen (form.txt) and the screen after the total (total.txt) in the
// golden screens' format, the console's state before and after
// (before.txt, after.txt: modes, code pages, buffer, window, cursor), the
// window while the form showed (window.txt) and the status (status.txt).
// With "notice" the console is expected to be too small for the form: the
// screen with the notice (notice.txt) instead of the two screens, then
// Ctrl-C.
// It exits 0 when all of that was written, 1 when a step timed out.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 43;
constexpr int kColumns = 80;

std::string folder;

std::string utf8(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                      nullptr, nullptr);
  return out;
}

void save(const char* name, const std::string& text) {
  const std::string path = folder + "\\" + name;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return;
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
}

// The buffer the console shows now, whichever process made it.
HANDLE activeBuffer() {
  return CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

struct Screen {
  std::vector<CHAR_INFO> cells;  // the grid's 80 x 43 from the buffer's top left
  std::wstring text;             // its glyphs, a line a row
};

Screen readScreen() {
  Screen screen;
  screen.cells.resize(kRows * kColumns);
  const HANDLE buffer = activeBuffer();
  SMALL_RECT place = {0, 0, kColumns - 1, kRows - 1};
  if (!ReadConsoleOutputW(buffer, screen.cells.data(), {kColumns, kRows}, {0, 0}, &place))
    screen.cells.assign(kRows * kColumns, CHAR_INFO{});
  CloseHandle(buffer);
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column)
      screen.text +=
          screen.cells[static_cast<std::size_t>(row * kColumns + column)].Char.UnicodeChar;
    screen.text += L'\n';
  }
  return screen;
}

// The golden screens' format: 43 rows of glyphs, "--", 43 rows of colours,
// a hex digit for each cell that is not blank and "." for a blank; a cell
// with a background other than black shows as "?" there, but for a full
// block on its own colour, which looks the same as on black.
std::string goldenText(const Screen& screen) {
  std::wstring glyphs;
  std::string colours;
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const CHAR_INFO& cell = screen.cells[static_cast<std::size_t>(row * kColumns + column)];
      glyphs += cell.Char.UnicodeChar;
      const WORD attribute = cell.Attributes;
      const bool solid =
          cell.Char.UnicodeChar == L'\u2588' && (attribute >> 4) == (attribute & 0x0F);
      if ((attribute & 0xF0) != 0 && !solid) {
        colours += '?';
      } else {
        colours += cell.Char.UnicodeChar == L' ' ? '.' : "0123456789abcdef"[attribute & 0x0F];
      }
    }
    glyphs += L'\n';
    colours += '\n';
  }
  return utf8(glyphs) + "--\n" + colours;
}

// Waits until the screen holds the text and has stayed the same for a
// moment, so that a frame is read whole.
bool waitFor(const wchar_t* text, Screen& screen, DWORD timeoutMs = 30000) {
  const ULONGLONG end = GetTickCount64() + timeoutMs;
  std::wstring last;
  while (GetTickCount64() < end) {
    screen = readScreen();
    if (screen.text.find(text) != std::wstring::npos && screen.text == last) return true;
    last = screen.text;
    Sleep(300);
  }
  return false;
}

void press(WORD key, wchar_t character) {
  INPUT_RECORD records[2] = {};
  for (int i = 0; i < 2; ++i) {
    records[i].EventType = KEY_EVENT;
    records[i].Event.KeyEvent.bKeyDown = i == 0 ? TRUE : FALSE;
    records[i].Event.KeyEvent.wRepeatCount = 1;
    records[i].Event.KeyEvent.wVirtualKeyCode = key;
    records[i].Event.KeyEvent.wVirtualScanCode =
        static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
    records[i].Event.KeyEvent.uChar.UnicodeChar = character;
  }
  DWORD written = 0;
  WriteConsoleInputW(GetStdHandle(STD_INPUT_HANDLE), records, 2, &written);
  Sleep(60);
}

void type(const wchar_t* digits) {
  for (const wchar_t* c = digits; *c != 0; ++c) press(static_cast<WORD>('0' + (*c - L'0')), *c);
}

std::string number(unsigned long value) { return std::to_string(value); }

// What the program must leave as it found it.
std::string consoleState() {
  const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD inMode = 0;
  DWORD outMode = 0;
  GetConsoleMode(in, &inMode);
  GetConsoleMode(out, &outMode);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(out, &info);
  CONSOLE_CURSOR_INFO cursor{};
  GetConsoleCursorInfo(out, &cursor);
  return "input mode " + number(inMode) + "\noutput mode " + number(outMode) +
         "\ninput code page " + number(GetConsoleCP()) + "\noutput code page " +
         number(GetConsoleOutputCP()) + "\nbuffer " +
         number(static_cast<unsigned long>(info.dwSize.X)) + " x " +
         number(static_cast<unsigned long>(info.dwSize.Y)) + "\nwindow " +
         number(static_cast<unsigned long>(info.srWindow.Right - info.srWindow.Left + 1)) + " x " +
         number(static_cast<unsigned long>(info.srWindow.Bottom - info.srWindow.Top + 1)) +
         "\ncursor " + number(cursor.dwSize) + (cursor.bVisible ? " shown" : " hidden") + "\n";
}

std::string activeWindow() {
  const HANDLE buffer = activeBuffer();
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(buffer, &info);
  CloseHandle(buffer);
  return number(static_cast<unsigned long>(info.srWindow.Right - info.srWindow.Left + 1)) + " x " +
         number(static_cast<unsigned long>(info.srWindow.Bottom - info.srWindow.Top + 1)) + "\n";
}

int fail(const char* step) {
  save("failed.txt", std::string(step) + "\n" + utf8(readScreen().text));
  return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 5) {
    std::fputs("usage: console_probe FOLDER vt|plain esc|ctrl-c|notice COMMAND...\n", stderr);
    return 2;
  }
  folder = utf8(argv[1]);
  const bool vt = std::wcscmp(argv[2], L"vt") == 0;
  const bool notice = std::wcscmp(argv[3], L"notice") == 0;
  const bool ctrlC = notice || std::wcscmp(argv[3], L"ctrl-c") == 0;
  std::wstring command;
  for (int i = 4; i < argc; ++i) {
    if (!command.empty()) command += L' ';
    command += argv[i];
  }

  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  GetConsoleMode(out, &mode);
  mode = vt ? mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING
            : mode & ~DWORD{ENABLE_VIRTUAL_TERMINAL_PROCESSING};
  SetConsoleMode(out, mode);
  const std::string before = consoleState();
  save("before.txt", before);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process))
    return fail("start");
  // The probe itself lives through the Ctrl-C it sends; the program was
  // started before, with the console's default handling.
  SetConsoleCtrlHandler(nullptr, TRUE);

  Screen screen;
  if (notice) {
    if (!waitFor(L"Finestra troppo piccola.", screen)) return fail("notice");
    save("notice.txt", utf8(screen.text));
  } else {
    if (!waitFor(L"S P A Z I O", screen)) return fail("introduction");
    Sleep(500);
    press('Q', L'q');
    Sleep(1000);
    press('Q', L'q');
    if (!waitFor(L"Inserimento dati noti:", screen)) return fail("form");
    save("form.txt", goldenText(screen));
    save("window.txt", activeWindow());

    for (int i = 0; i < 5; ++i) press(VK_DOWN, 0);  // to the custom rate
    press(VK_RETURN, L'\r');
    type(L"2200");
    press(VK_RETURN, L'\r');
    press(VK_DOWN, 0);  // to the total
    type(L"12200");
    press(VK_RETURN, L'\r');
    if (!waitFor(L"100,00", screen)) return fail("total");
    save("total.txt", goldenText(screen));
  }

  if (ctrlC) {
    GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
  } else {
    press(VK_ESCAPE, L'\x1b');
  }
  if (WaitForSingleObject(process.hProcess, 20000) != WAIT_OBJECT_0) return fail("end");
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  save("status.txt", number(status) + "\n");
  save("after.txt", consoleState());
  save("shown_after.txt", utf8(readScreen().text));
  return 0;
}
