// How the program ends and how it speaks on the standard error: each
// status and the name its messages begin with, named once.
#pragma once

#include <string>
#include <string_view>

namespace velmorantis {

inline constexpr int kStatusDone = 0;
// An amount that cannot be computed, a bad line of a list, a write or a
// terminal that failed.
inline constexpr int kStatusFailed = 1;
// A command line (or a settings file) that cannot be read.
inline constexpr int kStatusUsage = 2;

inline constexpr std::string_view kProgramName = "velmorantis";

// "velmorantis: text\n", the line every message of the program is.
inline std::string programMessage(std::string_view text) {
  std::string line(kProgramName);
  line += ": ";
  line += text;
  line += '\n';
  return line;
}

}  // namespace velmorantis
