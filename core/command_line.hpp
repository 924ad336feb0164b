// The command line: without arguments the full-screen calculator; with
// options, the same calculation printed for one amount or a list, the
// form's fixed rates for the run, help and version.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/calculator_state.hpp"

namespace velmorantis {

struct CommandLine {
  enum Action {
    kRun,      // the full-screen calculator
    kCompute,  // one amount, printed as the summary lines
    kList,     // amounts from standard input, one a line, to CSV
    kHelp,
    kVersion,
    kError,
  } action = kRun;
  std::string text;  // help, version or error text to print
  int status = 0;    // exit status for help, version and error

  std::array<int, kFixedRateCount> fixedRates = kDefaultFixedRates;  // --aliquote
  KnownAmount known = KnownAmount::kTotal;                           // which amount is given
  std::string amount;                 // its text as given; "-" for a list
  std::optional<int> rateHundredths;  // --aliquota
  std::optional<Currency> currency;   // --euro or --lire; empty: by the year, as the form
};

CommandLine parseCommandLine(const std::vector<std::string>& arguments);

// The rate of a calculation: --aliquota, else the first fixed rate.
int calculationRate(const CommandLine& line);

// The help text, shown by --help.
const std::string& helpText();

}  // namespace velmorantis
