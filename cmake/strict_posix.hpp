// Included first into every source of the strict POSIX build, which turns
// off the GNU extensions of the C library (-U_GNU_SOURCE) so that a call
// outside POSIX.1-2008 does not compile. The C++ library's own headers
// were built against those extensions and use these few; they are
// declared for them alone, and no source of the program calls them.
#pragma once

#include <pthread.h>
#include <time.h>

extern "C" {
long syscall(long number, ...) noexcept;
int pthread_cond_clockwait(pthread_cond_t* condition, pthread_mutex_t* mutex, clockid_t clock,
                           const struct timespec* deadline) noexcept;
int pthread_mutex_clocklock(pthread_mutex_t* mutex, clockid_t clock,
                            const struct timespec* deadline) noexcept;
}
