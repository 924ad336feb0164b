// The command line: without arguments the full-screen calculator; with
// options, the same calculation printed for one amount or a list, the
// form's fixed rates for the run, help and version.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "arithmetic/amount_syntax.hpp"
#include "books/record_period.hpp"
#include "state/calculator_state.hpp"
#include "text/text_encoding.hpp"

namespace velmorantis {

// Where the form's fixed rates of a run came from.
enum class RatesSource { kDefaults, kCommandLine, kSettingsFile };

struct CommandLine {
  enum Action {
    kRun,       // the full-screen calculator
    kCompute,   // one amount, printed as the summary lines
    kList,      // amounts from standard input, one a line, to CSV
    kRegister,  // a column of a delimited file from standard input, every record kept
    kMerge,     // summaries of registers read and written as the summary of their union
    kInvoices,  // e-invoice files checked
    kHelp,
    kVersion,
    kError,
  } action = kRun;
  std::string text;  // help, version or error text to print
  int status = 0;    // exit status for help, version and error

  std::array<int, kFixedRateCount> fixedRates = kDefaultFixedRates;  // --aliquote
  KnownAmount known = KnownAmount::kTotal;                           // which amount is given
  std::string amount;                       // its text as given; "-" for a list
  std::optional<int> rateHundredths;        // --aliquota: a rate code (rate_code.hpp)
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
  // A summary by group: by the period of a date field, or by the value
  // of a field (a number from 1 or a header's name; empty: none).
  std::optional<PeriodKind> period;
  std::string dateColumn;
  std::string groupColumn;
  std::vector<std::string> mergeFiles;     // summaries to merge; "-" for standard input
  std::optional<DecimalMark> decimalMark;  // --decimale; empty: by the separator
  // --codifica: a list's or register's encoding where it has no mark.
  TextEncoding encoding = TextEncoding::kUtf8;
  std::vector<std::string> invoiceFiles;  // --fattura and the files after it
  bool csv = false;                       // an invoice check's findings in CSV
  RatesSource fixedRatesFrom = RatesSource::kDefaults;
  std::string settingsName;  // the settings file the defaults came from, if any
};

// The options of the command line over the defaults (those of the
// settings file): each option given replaces its default.
CommandLine parseCommandLine(const std::vector<std::string>& arguments,
                             const CommandLine& defaults = {});

// A command line or settings file that cannot be taken: the message as
// the program says it, pointing to --help where that helps, status 2.
CommandLine usageError(const std::string& message, bool seeHelp = true);

// The rate of a calculation: --aliquota, else the first fixed rate.
int calculationRate(const CommandLine& line);

// The decimal mark of the figures: --decimale, else the point in a
// comma-separated register (whose unquoted figures cannot hold a decimal
// comma) and the comma everywhere else.
DecimalMark decimalMarkOf(const CommandLine& line);

}  // namespace velmorantis
