// What the command line needs from the system, so that it behaves alike on
// every one: the arguments as UTF-8, the settings file's place, the standard
// streams as raw bytes, and text shown whole on a console.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmorantis {

// The arguments after the program's name, as UTF-8.
std::vector<std::string> programArguments(int argc, char** argv);

// The settings file's name, and whether the user named it (see settingsPath).
std::pair<std::string, bool> programSettingsPath();

// The standard streams carry bytes unchanged: no line end or end-of-file
// byte is added or acted on.
void prepareStandardStreams();

// The text whole on the stream; to a console in characters, to anything
// else as its bytes. False, with errno set, when a write failed.
bool writeText(std::FILE* stream, std::string_view text);

// One read or write on a descriptor: the bytes moved, or -1 with errno set
// (EAGAIN from a descriptor that would wait).
long readDescriptor(int fd, char* buffer, std::size_t size);
long writeDescriptor(int fd, const char* data, std::size_t size);

// A file opened for reading as a descriptor, or -1 with errno set; and
// its close.
int openInputFile(const std::string& name);
void closeDescriptor(int fd);

// A file of the program's own for what is too large to hold, written and
// read at offsets: a descriptor, or -1 with errno set. It
// is gone once closed, or when the program ends however it ends.
int openScratchFile();
// One read or write of the file at offset: the bytes moved (0 at its end
// when reading), or -1 with errno set.
long readDescriptorAt(int fd, char* buffer, std::size_t size, std::uint64_t offset);
long writeDescriptorAt(int fd, const char* data, std::size_t size, std::uint64_t offset);

// Whether the descriptor is a terminal, or a console on Windows.
bool isTerminal(int fd);

#ifdef _WIN32
// The settings file opened for reading, or nullptr with errno set: ENODEV
// for a device or a pipe, EISDIR for a folder (as reading one gives
// elsewhere).
std::FILE* openSettingsFile(const std::string& name);

// While flag is not null, Ctrl-C and Ctrl-Break at the console set it to
// SIGINT instead of ending the program, and a read they cut short fails
// with EINTR: what signals do elsewhere (see ListSignals).
void catchConsoleInterrupts(volatile std::sig_atomic_t* flag);
#endif

// Waits up to timeoutMs (-1: no limit) until a read, or a write when output
// is true, would not wait: 1 when it would not, 0 when the time ran out.
int waitDescriptor(int fd, bool output, int timeoutMs);

}  // namespace velmorantis
