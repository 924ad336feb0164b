// The yardstick of the list mode's speed: a plain line copy with the same
// I/O, 64 KiB reads, a memchr for each line, each line copied into a
// 64 KiB block written when full. It computes nothing.
#include <unistd.h>

#include <cstring>
#include <string>

int main() {
  constexpr std::size_t kBlock = 1 << 16;
  std::string in(kBlock, '\0');
  std::string out;
  out.reserve(2 * kBlock);
  std::string partial;
  for (;;) {
    const ssize_t n = read(0, in.data(), kBlock);
    if (n <= 0) break;
    const char* at = in.data();
    const char* end = at + n;
    while (at < end) {
      const char* newline =
          static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
      if (newline == nullptr) {
        partial.append(at, static_cast<std::size_t>(end - at));
        break;
      }
      if (!partial.empty()) {
        out += partial;
        partial.clear();
      }
      out.append(at, static_cast<std::size_t>(newline + 1 - at));
      at = newline + 1;
      if (out.size() >= kBlock) {
        if (write(1, out.data(), out.size()) < 0) return 1;
        out.clear();
      }
    }
  }
  out += partial;
  return write(1, out.data(), out.size()) < 0 ? 1 : 0;
}
