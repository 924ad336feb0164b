// The program takes no arguments for its work; only --help and --version.
#pragma once

#include <string>
#include <vector>

namespace velmorantis {

struct CommandLine {
  enum Action { kRun, kHelp, kVersion, kError } action = kRun;
  std::string text;  // what to print for help, version or error
  int status = 0;    // exit status when not running
};

CommandLine parseCommandLine(const std::vector<std::string>& arguments);

}  // namespace velmorantis
