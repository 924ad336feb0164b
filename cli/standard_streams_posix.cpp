#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <string>

#include "cli/settings_file.hpp"
#include "cli/standard_streams.hpp"

namespace velmorantis {

std::vector<std::string> programArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

std::pair<std::string, bool> programSettingsPath() {
  return settingsPath(std::getenv("VELMORANTIS_CONF"), std::getenv("XDG_CONFIG_HOME"),
                      std::getenv("HOME"));
}

// Nothing to do: POSIX makes no difference between text and binary streams.
void prepareStandardStreams() {}

bool writeText(std::FILE* stream, std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

// Above the standard descriptors: where one of those is closed, a file
// that took its number would be written to as the output, or read as the
// input.
int openInputFile(const std::string& name) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || fd > 2) return fd;
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  const int error = errno;
  ::close(fd);
  errno = error;
  return moved;
}

void closeDescriptor(int fd) { ::close(fd); }

// Unlinked at once, so that nothing is left behind however the program ends.
int openScratchFile() {
  const char* folder = std::getenv("TMPDIR");
  std::string name = folder != nullptr && *folder != '\0' ? folder : "/tmp";
  name += "/velmorantis-XXXXXX";
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return -1;
  ::unlink(name.c_str());
  // Above the standard descriptors and closed in a child, as openInputFile's.
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  const int error = errno;
  ::close(fd);
  errno = error;
  return moved;
}

long readDescriptorAt(int fd, char* buffer, std::size_t size, std::uint64_t offset) {
  if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
    errno = EINVAL;
    return -1;
  }
  return static_cast<long>(::pread(fd, buffer, size, static_cast<off_t>(offset)));
}

long writeDescriptorAt(int fd, const char* data, std::size_t size, std::uint64_t offset) {
  if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
    errno = EFBIG;
    return -1;
  }
  return static_cast<long>(::pwrite(fd, data, size, static_cast<off_t>(offset)));
}

bool isTerminal(int fd) { return ::isatty(fd) == 1; }

long readDescriptor(int fd, char* buffer, std::size_t size) {
  return static_cast<long>(::read(fd, buffer, size));
}

long writeDescriptor(int fd, const char* data, std::size_t size) {
  return static_cast<long>(::write(fd, data, size));
}

int waitDescriptor(int fd, bool output, int timeoutMs) {
  pollfd ready = {fd, static_cast<short>(output ? POLLOUT : POLLIN), 0};
  // Only a timeout gives 0. A failed poll or a hang-up gives 1, so that the caller's next read or
  // write meets the condition itself.
  return poll(&ready, 1, timeoutMs) == 0 ? 0 : 1;
}

}  // namespace velmorantis
#endif
