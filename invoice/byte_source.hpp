// Where the bytes of a file come from: the command line reads a file or
// standard input, a test a text of its own.
#pragma once

#include <cstddef>
#include <functional>

namespace velmorantis {

// Fills up to size bytes at buffer: the count read, 0 at the end, or the
// negated system error number.
using ByteSource = std::function<std::ptrdiff_t(char* buffer, std::size_t size)>;

}  // namespace velmorantis
