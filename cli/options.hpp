// The options as one table: each row names an option, says what value it
// takes and where it may stand, carries its effect on the command line
// and its messages, and its lines in --help.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.hpp"

namespace velmorantis {

enum class OptionId {
  kFixedRateList,
  kTotal,
  kVat,
  kTaxable,
  kRate,
  kMethod,
  kDecimal,
  kEncoding,
  kEuro,
  kLire,
  kColumn,
  kRateColumn,
  kSeparator,
  kHeader,
  kSummary,
  kPeriod,
  kDateColumn,
  kGroupColumn,
  kMerge,
  kInvoice,
  kCsv,
  kHelp,
  kVersion,
};

// Options of one group exclude one another, and an option excludes itself:
// each is given once at most. Those of a register need --colonna, those
// of an invoice check --fattura.
enum class OptionGroup { kOwn, kAmount, kCurrency, kRegister, kInvoice };
constexpr bool exclusive(OptionGroup group) {
  return group == OptionGroup::kAmount || group == OptionGroup::kCurrency;
}

struct Option {
  OptionId id;
  std::string_view name;
  std::string_view alias;  // a short form, or empty
  // The name of its value in the help; empty: it takes none; ending in
  // "...": it takes every argument after it up to the next option.
  std::string_view value;
  OptionGroup group;
  bool forCalculation;       // means something only with an amount
  bool inSettings;           // may stand in the settings file
  std::string_view missing;  // what is said when its value is missing
  // Sets what the option means in line; false, with message, when the
  // value is not one.
  bool (*apply)(const Option& option, const std::string& value, CommandLine& line,
                std::string& message);
  std::string_view help;  // its lines in --help
};

// Every option, in the order --help lists them.
std::span<const Option> options();
std::string_view optionName(OptionId id);

enum class Taken { kAll, kStop, kBad };

// Takes the options of arguments into line, given collecting those taken
// for the rule that each is given once; help and version stop at once.
// From a settings file only the options that may stand there.
Taken takeOptions(const std::vector<std::string>& arguments, bool settingsFile, CommandLine& line,
                  std::vector<const Option*>& given, std::string& message);

bool gave(const std::vector<const Option*>& given, OptionId id);

}  // namespace velmorantis
