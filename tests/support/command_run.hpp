// One run of the command line's calculations, as main() would make it:
// the input on standard input, standard output and error captured.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/book_modes.hpp"
#include "cli/command_line.hpp"
#include "cli/quick_calculation.hpp"
#include "support/captured_file.hpp"

namespace velmorantis::support {

struct Printed {
  int status;
  std::string out, err;
};

// The program's run for these arguments, in Euro, with input on standard input.
inline Printed runCommandLine(const std::vector<std::string>& arguments, const std::string& input) {
  const CommandLine line = parseCommandLine(arguments);
  EXPECT_NE(line.action, CommandLine::kError) << line.text;
  std::FILE* in = std::tmpfile();
  std::fwrite(input.data(), 1, input.size(), in);
  std::rewind(in);
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  int status = line.status;
  switch (line.action) {
    case CommandLine::kCompute: status = computeOne(line, Currency::kEuro, out, err); break;
    case CommandLine::kList:
      status = computeList(line, Currency::kEuro, fileno(in), fileno(out), fileno(err));
      break;
    case CommandLine::kRegister:
      status = computeRegister(line, Currency::kEuro, fileno(in), fileno(out), fileno(err));
      break;
    default: break;
  }
  std::fclose(in);
  return {status, contents(out), contents(err)};
}

}  // namespace velmorantis::support
