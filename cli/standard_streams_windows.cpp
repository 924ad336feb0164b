#ifdef _WIN32
// windows.h first: the other system headers need its types.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "cli/messages.hpp"
#include "cli/standard_streams.hpp"

namespace velmorantis {

namespace {

std::string narrowed(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  out.pop_back();  // the terminating NUL
  return out;
}

std::wstring widened(std::string_view text) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), length, out.data(), size);
  return out;
}

HANDLE handleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

// The system's failures as the errno values whose reasons the program
// gives in Italian; the C library's own mapping leaves a closed pipe
// (ERROR_NO_DATA) as "invalid argument".
int errnoOf(DWORD error) {
  switch (error) {
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED: return EPIPE;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return EACCES;
    case ERROR_INVALID_HANDLE: return EBADF;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_FILE_TOO_LARGE: return EFBIG;
    default: return EIO;
  }
}

// Where Ctrl-C and Ctrl-Break are marked; null: they end the program.
volatile std::sig_atomic_t* gInterrupted = nullptr;

// A read of typed lines waits for a line end: one is typed for the user,
// so that the read comes back and sees the interrupt. A second interrupt
// before the program has looked ends it as Windows would.
BOOL WINAPI onInterrupt(DWORD event) {
  if (gInterrupted == nullptr || *gInterrupted != 0 ||
      (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT))
    return FALSE;
  *gInterrupted = SIGINT;
  INPUT_RECORD enter[2] = {};
  for (int i = 0; i < 2; ++i) {
    enter[i].EventType = KEY_EVENT;
    enter[i].Event.KeyEvent.bKeyDown = i == 0 ? TRUE : FALSE;
    enter[i].Event.KeyEvent.wRepeatCount = 1;
    enter[i].Event.KeyEvent.wVirtualKeyCode = VK_RETURN;
    enter[i].Event.KeyEvent.uChar.UnicodeChar = L'\r';
  }
  DWORD written = 0;
  WriteConsoleInputW(GetStdHandle(STD_INPUT_HANDLE), enter, 2, &written);
  return TRUE;
}

// A read that ended because of an interrupt, which may look like its end.
bool interrupted() { return gInterrupted != nullptr && *gInterrupted != 0; }

std::string environment(const wchar_t* name) {
  const wchar_t* value = _wgetenv(name);
  return value == nullptr ? std::string() : narrowed(value);
}

// The console shows characters, not bytes: UTF-8 handed to it through the
// byte interface comes out in the console's code page.
bool writeConsole(HANDLE console, std::string_view text) {
  const std::wstring wide = widened(text);
  std::size_t done = 0;
  while (done < wide.size()) {
    const std::size_t left = wide.size() - done;
    DWORD written = 0;
    const DWORD part = static_cast<DWORD>(left < 32768 ? left : 32768);
    if (!WriteConsoleW(console, wide.data() + done, part, &written, nullptr) || written == 0) {
      errno = errnoOf(GetLastError());
      return false;
    }
    done += written;
  }
  return true;
}

}  // namespace

std::vector<std::string> programArguments(int, char**) {
  // The narrow arguments come in the ANSI code page, which has no room for
  // most of Unicode (and for "€" only by chance); the wide ones are whole.
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  if (wide == nullptr) return arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(narrowed(wide[i]));
  LocalFree(wide);
  return arguments;
}

std::pair<std::string, bool> programSettingsPath() {
  if (_wgetenv(L"VELMORANTIS_CONF") != nullptr) {
    const std::string conf = environment(L"VELMORANTIS_CONF");
    return {conf, !conf.empty()};
  }
  const std::string appData = environment(L"APPDATA");
  if (appData.empty()) return {"", false};
  const std::string name(kProgramName);
  return {appData + "\\" + name + "\\" + name + ".conf", false};
}

void prepareStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) _setmode(fd, _O_BINARY);
}

bool writeText(std::FILE* stream, std::string_view text) {
  const HANDLE handle = handleOf(_fileno(stream));
  if (!isConsole(handle)) return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
  return std::fflush(stream) == 0 && writeConsole(handle, text);
}

int openInputFile(const std::string& name) {
  return _wopen(widened(name).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

void closeDescriptor(int fd) { _close(fd); }

// Deleted by the system once closed, or when the program ends however it
// ends; marked temporary, so that it is kept in memory where it fits.
int openScratchFile() {
  wchar_t folder[MAX_PATH + 1];
  wchar_t name[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH || GetTempFileNameW(folder, L"vlm", 0, name) == 0) {
    errno = errnoOf(GetLastError());
    return -1;
  }
  const HANDLE handle = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    errno = errnoOf(GetLastError());
    DeleteFileW(name);
    return -1;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    errno = EMFILE;
  }
  return fd;
}

namespace {

// A read or write at offset on a handle opened without overlapped I/O,
// which waits till it is done: the handle, and the offset as the call takes it.
bool atOffset(int fd, std::uint64_t offset, HANDLE& handle, OVERLAPPED& at) {
  handle = handleOf(fd);
  if (handle == INVALID_HANDLE_VALUE) {
    errno = EBADF;
    return false;
  }
  at = OVERLAPPED{};
  at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFU);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return true;
}

}  // namespace

long readDescriptorAt(int fd, char* buffer, std::size_t size, std::uint64_t offset) {
  HANDLE handle = nullptr;
  OVERLAPPED at;
  if (!atOffset(fd, offset, handle, at)) return -1;
  DWORD read = 0;
  const DWORD part = static_cast<DWORD>(size < INT_MAX ? size : INT_MAX);
  if (!ReadFile(handle, buffer, part, &read, &at)) {
    const DWORD error = GetLastError();
    if (error == ERROR_HANDLE_EOF) return 0;
    errno = errnoOf(error);
    return -1;
  }
  return static_cast<long>(read);
}

long writeDescriptorAt(int fd, const char* data, std::size_t size, std::uint64_t offset) {
  HANDLE handle = nullptr;
  OVERLAPPED at;
  if (!atOffset(fd, offset, handle, at)) return -1;
  DWORD written = 0;
  const DWORD part = static_cast<DWORD>(size < INT_MAX ? size : INT_MAX);
  if (!WriteFile(handle, data, part, &written, &at)) {
    errno = errnoOf(GetLastError());
    return -1;
  }
  return static_cast<long>(written);
}

bool isTerminal(int fd) { return isConsole(handleOf(fd)); }

std::FILE* openSettingsFile(const std::string& name) {
  const std::wstring wide = widened(name);
  std::FILE* file = _wfopen(wide.c_str(), L"rb");
  // NUL or CON open as devices, a pipe as a pipe: no settings file, and
  // one that could hold the program in its read.
  if (file != nullptr && GetFileType(handleOf(_fileno(file))) != FILE_TYPE_DISK) {
    std::fclose(file);
    errno = ENODEV;
    return nullptr;
  }
  if (file == nullptr && errno == EACCES) {
    // A folder cannot be opened at all here; the reason is the one a
    // read of it gives elsewhere.
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
      errno = EISDIR;
  }
  return file;
}

namespace {

// What the user types at a console, as UTF-8: the byte interface would
// give it in the console's code page.
long readConsole(HANDLE console, char* buffer, std::size_t size) {
  // Each UTF-16 unit becomes at most three bytes.
  std::wstring wide(size / 3 < 4096 ? (size / 3 > 0 ? size / 3 : 1) : 4096, L'\0');
  DWORD read = 0;
  if (!ReadConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &read, nullptr) ||
      interrupted()) {
    errno = interrupted() ? EINTR : errnoOf(GetLastError());
    return -1;
  }
  // Ctrl-Z on a line of its own is how the user ends the input.
  if (read > 0 && wide[0] == L'\x1a') return 0;
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(read), buffer,
                                         static_cast<int>(size), nullptr, nullptr);
  return length;
}

}  // namespace

long readDescriptor(int fd, char* buffer, std::size_t size) {
  const HANDLE handle = handleOf(fd);
  if (handle == INVALID_HANDLE_VALUE) {
    errno = EBADF;
    return -1;
  }
  if (isConsole(handle)) return readConsole(handle, buffer, size);
  DWORD read = 0;
  const DWORD part = static_cast<DWORD>(size < INT_MAX ? size : INT_MAX);
  if (!ReadFile(handle, buffer, part, &read, nullptr) || (read == 0 && interrupted())) {
    const DWORD error = GetLastError();
    if (interrupted()) {
      errno = EINTR;
      return -1;
    }
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;  // the writer is done
    errno = errnoOf(error);
    return -1;
  }
  return static_cast<long>(read);
}

long writeDescriptor(int fd, const char* data, std::size_t size) {
  const HANDLE handle = handleOf(fd);
  if (handle == INVALID_HANDLE_VALUE) {
    errno = EBADF;
    return -1;
  }
  if (isConsole(handle)) return writeConsole(handle, {data, size}) ? static_cast<long>(size) : -1;
  DWORD written = 0;
  const DWORD part = static_cast<DWORD>(size < INT_MAX ? size : INT_MAX);
  if (!WriteFile(handle, data, part, &written, nullptr)) {
    // A handle without the right to write is what POSIX calls a descriptor
    // not open for writing.
    const DWORD error = GetLastError();
    errno = error == ERROR_ACCESS_DENIED ? EBADF : errnoOf(error);
    return -1;
  }
  return static_cast<long>(written);
}

void catchConsoleInterrupts(volatile std::sig_atomic_t* flag) {
  if ((flag != nullptr) != (gInterrupted != nullptr))
    SetConsoleCtrlHandler(onInterrupt, flag != nullptr ? TRUE : FALSE);
  gInterrupted = flag;
}

int waitDescriptor(int fd, bool output, int timeoutMs) {
  // Writes and reads of files, consoles and pipes wait inside the call
  // itself; only whether a pipe or a console has input now can be asked.
  if (output || timeoutMs != 0) return 1;
  const HANDLE handle = handleOf(fd);
  switch (GetFileType(handle)) {
    case FILE_TYPE_PIPE: {
      DWORD available = 0;
      if (!PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr)) return 1;
      return available > 0 ? 1 : 0;
    }
    case FILE_TYPE_CHAR: return 0;
    default: return 1;
  }
}

}  // namespace velmorantis
#endif
