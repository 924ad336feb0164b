/*
 * Reads the settings and the command line, then either runs one mode to its exit status or opens
 * the interactive calculator. The arguments are parsed twice: once alone, for help and version,
 * and again over the defaults of the settings file. The interactive part runs when the chosen
 * action is kRun.
 */
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/application.hpp"
#include "cli/book_modes.hpp"
#include "cli/command_line.hpp"
#include "cli/invoice_mode.hpp"
#include "cli/merge_mode.hpp"
#include "cli/messages.hpp"
#include "cli/quick_calculation.hpp"
#include "cli/settings_file.hpp"
#include "cli/standard_streams.hpp"
#include "console/system_clock.hpp"
#include "console/text_console.hpp"

int main(int argc, char** argv) {
  using namespace velmorantis;
  prepareStandardStreams();
  const std::vector<std::string> arguments = programArguments(argc, argv);
  // Help and version whatever the settings file holds, without opening it.
  if (const CommandLine plain = parseCommandLine(arguments);
      plain.action == CommandLine::kHelp || plain.action == CommandLine::kVersion) {
    return printText(plain.text, stdout, stderr);
  }
  // The settings file gives defaults; the command line replaces each.
  const CommandLine defaults = loadSettings(programSettingsPath());
  // A settings file in error ends the program before the command line is parsed over it.
  if (defaults.action == CommandLine::kError) {
    writeText(stderr, defaults.text);
    return defaults.status;
  }
  const CommandLine line = parseCommandLine(arguments, defaults);
  // Without a currency option the command line takes the form's choice.
  const auto currency = [&] { return line.currency.value_or(preselectedCurrency(systemYear())); };
  // The rate taken when none was given; out before the list's own messages,
  // which go straight to the descriptor.
  const auto sayRate = [&] {
    writeText(stderr, rateNotice(line));
    std::fflush(stderr);
  };
  // currency() runs only in the cases that call it, and there the system year is read even with a
  // currency given, since the argument of value_or is evaluated first.
  switch (line.action) {
    case CommandLine::kHelp:
    case CommandLine::kVersion: return printText(line.text, stdout, stderr);
    case CommandLine::kError: writeText(stderr, line.text); return line.status;
    case CommandLine::kCompute:
      if (!line.rateHundredths) sayRate();
      return computeOne(line, currency(), stdout, stderr);
    case CommandLine::kList:
      if (!line.rateHundredths) sayRate();
      return computeList(line, currency(), 0, 1, 2);
    case CommandLine::kRegister:
      // Here a rate column silences the notice just as a given rate does.
      if (!line.rateHundredths && line.rateColumn.empty()) sayRate();
      return computeRegister(line, currency(), 0, 1, 2);
    case CommandLine::kMerge: return mergeSummaries(line, currency(), 0, 1, 2);
    case CommandLine::kInvoices:
      return checkInvoices(
          {.files = line.invoiceFiles, .csv = line.csv, .summary = line.summary, .today = {}}, 0, 1,
          2);
    case CommandLine::kRun: break;
  }

  CalculatorState state;
  state.fixedRates = line.fixedRates;
  state.method = line.method;
  // Handed on still optional, without the preselected currency that currency() would fill in.
  state.givenCurrency = line.currency;
  TextConsole console;
  std::string error;
  if (!openConsole(console, error)) {
    writeText(stderr, programMessage(error));
    return kStatusFailed;
  }
  // The status is held so that the console is closed before main returns.
  const int status = runCalculator(state, console);
  closeConsole(console);
  return status;
}
