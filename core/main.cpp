/*
 * Settles the command line first: unless the action is to run, it prints the text and leaves with
 * its status; otherwise the calculator runs on a fresh state between openConsole and closeConsole.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "core/application.hpp"
#include "core/command_line.hpp"
#include "screen/text_console.hpp"

int main(int argc, char** argv) {
  using namespace velmorantis;
  const CommandLine commandLine = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (commandLine.action != CommandLine::kRun) {
    std::fputs(commandLine.text.c_str(),
               commandLine.action == CommandLine::kError ? stderr : stdout);
    return commandLine.status;
  }

  CalculatorState state;
  TextConsole console;
  std::string error;
  if (!openConsole(console, error)) {
    std::fprintf(stderr, "velmorantis: %s\n", error.c_str());
    return 1;
  }
  // Kept in a variable because the console is closed before main returns.
  const int status = runCalculator(state, console);
  closeConsole(console);
  return status;
}
