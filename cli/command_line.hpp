// The command line: without arguments the full-screen calculator; with
// options, the same calculation printed for one amount or a list, the
// form's fixed rates for the run, help and version.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "state/calculator_state.hpp"

namespace velmorantis {

struct CommandLine {
  enum Action {
    kRun,       // the full-screen calculator
    kCompute,   // one amount, printed as the summary lines
    kList,      // amounts from standard input, one a line, to CSV
    kRegister,  // a column of a delimited file from standard input, every record kept
    kHelp,
    kVersion,
    kError,
  } action = kRun;
  std::string text;  // help, version or error text to print
  int status = 0;    // exit status for help, version and error

  std::array<int, kFixedRateCount> fixedRates = kDefaultFixedRates;  // --aliquote
  KnownAmount known = KnownAmount::kTotal;                           // which amount is given
  std::string amount;                       // its text as given; "-" for a list
  std::optional<int> rateHundredths;        // --aliquota
  std::optional<Currency> currency;         // --euro or --lire; empty: by the year, as the form
  SplitMethod method = SplitMethod::kForm;  // --metodo
  // A register: the field of the amount and of the rate (a number from 1
  // or a header's name; empty: none), the separator, whether the first
  // record is a header, and totals per rate instead of the records.
  std::string column;
  std::string rateColumn;
  char separator = ';';
  bool header = false;
  bool summary = false;
  // Where the fixed rates came from: empty for the defaults, else
  // "--aliquote" or the settings file's name.
  std::string fixedRatesFrom;
};

// The options of the command line over the defaults (those of the
// settings file): each option given replaces its default.
CommandLine parseCommandLine(const std::vector<std::string>& arguments,
                             const CommandLine& defaults = {});

// The options of a settings file, one or more a line, "#" comments and
// blank lines allowed; only --aliquote, --aliquota, --metodo, --euro and
// --lire. A bad line gives an error naming the file and the line.
CommandLine parseSettings(std::string_view text, const std::string& name);

// The settings file: VELMORANTIS_CONF when set (empty: none), else
// XDG_CONFIG_HOME or HOME/.config, then velmorantis/velmorantis.conf.
// The values are those of the environment, any of them null; the second
// of the pair is true when the file was named and so must exist.
std::pair<std::string, bool> settingsPath(const char* conf, const char* configHome,
                                          const char* home);

// The settings as defaults, read from the file at path; the plain
// defaults when there is none, an error when it cannot be read.
CommandLine loadSettings(const std::pair<std::string, bool>& path);

// The rate of a calculation: --aliquota, else the first fixed rate.
int calculationRate(const CommandLine& line);

// The help text, shown by --help.
const std::string& helpText();

}  // namespace velmorantis
