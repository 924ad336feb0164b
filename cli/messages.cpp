#include "cli/messages.hpp"

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#endif

#include <cerrno>

namespace velmorantis {

std::string writeReason(int error, int fd) {
#ifdef _WIN32
  // An open descriptor that refuses a write is open for reading only.
  if (error == EBADF && _get_osfhandle(fd) != -1) return "aperto solo in lettura";
#else
  if (error == EBADF) {
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0 && (flags & O_ACCMODE) == O_RDONLY) return "aperto solo in lettura";
  }
#endif
  return systemReason(error);
}

}  // namespace velmorantis
