// What a test's temporary file received.
#pragma once

#include <cstdio>
#include <string>

namespace velmorantis::support {

// Everything written to file, which is closed.
inline std::string contents(std::FILE* file) {
  std::string text;
  std::rewind(file);
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
  std::fclose(file);
  return text;
}

}  // namespace velmorantis::support
