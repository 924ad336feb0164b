/*
 * Turns the arguments into one CommandLine, starting from a copy of the defaults, and settles
 * which mode runs. takeOptions fills the fields and the list of options given; the checks after it
 * refuse combinations that contradict each other, returning a usageError in place of the
 * half-filled line. Their order matters: an invoice check returns first, then a merge, and only
 * what is left can become a calculation, a list, a register or the full screen. decimalMarkOf
 * reads the action, so it is right only once parsing has set it.
 */
#include "cli/command_line.hpp"

#include <optional>
#include <string_view>

#include "cli/help_text.hpp"
#include "cli/messages.hpp"
#include "cli/options.hpp"

namespace velmorantis {

namespace {

// The names of the amount options: "--totale, --iva o --imponibile".
std::string amountOptionNames() {
  // Collected before joining, because the word before the last name depends on how many there are:
  // of three, i = 1 gets ", " and i = 2 gets " o ".
  std::vector<std::string_view> names;
  for (const Option& option : options()) {
    if (option.group == OptionGroup::kAmount) names.push_back(option.name);
  }
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " o " : ", ";
    text += names[i];
  }
  return text;
}

std::string name(OptionId id) { return std::string(optionName(id)); }

// A grouping of the summary that cannot be: two of them, a period without
// its date or a date without a period, a group without a summary.
std::optional<CommandLine> badGrouping(const CommandLine& line,
                                       const std::vector<const Option*>& given) {
  // A merge is excused from the two later checks, but not from the first: a period and a group
  // column clash there too.
  const bool merge = gave(given, OptionId::kMerge);
  if (gave(given, OptionId::kPeriod) && gave(given, OptionId::kGroupColumn))
    return usageError(name(OptionId::kPeriod) + " e " + name(OptionId::kGroupColumn) +
                      ": un raggruppamento solo");
  // Unequal flags mean exactly one of the two was given; the message then asks for the other.
  if (!merge && gave(given, OptionId::kPeriod) != gave(given, OptionId::kDateColumn))
    return usageError(gave(given, OptionId::kPeriod)
                          ? name(OptionId::kPeriod) +
                                " vuole la data di ogni record: " + name(OptionId::kDateColumn)
                          : name(OptionId::kDateColumn) + " vale con " + name(OptionId::kPeriod));
  for (OptionId id : {OptionId::kPeriod, OptionId::kGroupColumn}) {
    // Reads line.summary, not the options given, so a summary set by the defaults counts too.
    if (!merge && !line.summary && gave(given, id))
      return usageError(name(id) + " raggruppa il riepilogo: serve anche " +
                        name(OptionId::kSummary));
  }
  return std::nullopt;
}

}  // namespace

CommandLine usageError(const std::string& message, bool seeHelp) {
  // A fresh line, so nothing parsed before the error reaches the caller.
  CommandLine line;
  line.action = CommandLine::kError;
  line.text = programMessage(
      seeHelp ? message + " (vedere " + std::string(kProgramName) + " --help)" : message);
  line.status = kStatusUsage;
  return line;
}

int calculationRate(const CommandLine& line) {
  // Presence decides, not value: a given rate of 0 is kept.
  return line.rateHundredths.value_or(line.fixedRates[0]);
}

DecimalMark decimalMarkOf(const CommandLine& line) {
  if (line.decimalMark) return *line.decimalMark;
  // A merge reads and writes what the register wrote, so it takes the
  // register's default.
  const bool register_ =
      line.action == CommandLine::kRegister || line.action == CommandLine::kMerge;
  // The separator counts only in these two modes: with ',' a register gets the point, a list still
  // the comma.
  return register_ && line.separator == ',' ? DecimalMark::kPoint : DecimalMark::kComma;
}

CommandLine parseCommandLine(const std::vector<std::string>& arguments,
                             const CommandLine& defaults) {
  CommandLine line = defaults;
  // Tells what was typed from what the defaults had already put in line.
  std::vector<const Option*> given;
  std::string message;
  switch (takeOptions(arguments, false, line, given, message)) {
    case Taken::kBad: return usageError(message);
    // Help and version skip the combination checks below.
    case Taken::kStop:
      line.text = line.action == CommandLine::kHelp ? helpText() : versionText();
      return line;
    case Taken::kAll: break;
  }
  if (gave(given, OptionId::kFixedRateList)) line.fixedRatesFrom = RatesSource::kCommandLine;

  // An invoice check takes its own options and --riepilogo.
  const std::string invoice(optionName(OptionId::kInvoice));
  // Refuses the mix both ways, naming the first offender in given.
  for (const Option* option : given) {
    if (line.action == CommandLine::kInvoices && option->group != OptionGroup::kInvoice &&
        option->id != OptionId::kSummary)
      return usageError(std::string(option->name) + " non vale con " + invoice);
    if (line.action != CommandLine::kInvoices && option->group == OptionGroup::kInvoice)
      return usageError(std::string(option->name) + " vale per " + invoice + ": serve anche " +
                        invoice);
  }
  if (line.action == CommandLine::kInvoices) return line;

  bool calculation = false;
  for (const Option* option : given)
    calculation = calculation || option->group == OptionGroup::kAmount;
  if (const std::optional<CommandLine> wrong = badGrouping(line, given)) return *wrong;
  // One rate for every record and a rate for each: one would be ignored.
  if (gave(given, OptionId::kRate) && gave(given, OptionId::kRateColumn))
    return usageError(name(OptionId::kRate) + " e " + name(OptionId::kRateColumn) +
                      ": un'aliquota sola, per tutti i record o da un campo");
  if (gave(given, OptionId::kMerge)) {
    // The mapper's own command line with --unisci merges what it wrote.
    if (calculation && line.amount != "-")
      return usageError(std::string(optionName(OptionId::kMerge)) +
                        " unisce riepiloghi: non calcola un importo");
    // Returning here spares a merge the demand for a column, and it is a summary even when that
    // option was not given.
    line.action = CommandLine::kMerge;
    line.summary = true;
    return line;
  }
  const std::string column(optionName(OptionId::kColumn));
  if (!gave(given, OptionId::kColumn)) {
    for (const Option* option : given) {
      if (option->group == OptionGroup::kRegister)
        return usageError(std::string(option->name) + " vale per un registro: serve anche " +
                          column);
    }
  } else if (line.amount != "-") {
    // A missing amount ends here too, since an empty text is not "-".
    return usageError(column + " vale per una lista: serve l'importo \"-\", come " +
                      std::string(optionName(OptionId::kTotal)) + " -");
  }
  if (!calculation) {
    // Options not meant for a calculation pass, and the action stays as the defaults had it.
    for (const Option* option : given) {
      if (option->forCalculation)
        return usageError(std::string(option->name) + " vale per un calcolo: serve anche " +
                          amountOptionNames());
    }
    return line;  // the full-screen calculator
  }
  // An amount of "-" with column "3" makes a register, without a column a list; any other amount
  // is computed alone.
  line.action = line.amount != "-"    ? CommandLine::kCompute
                : line.column.empty() ? CommandLine::kList
                                      : CommandLine::kRegister;
  return line;
}

}  // namespace velmorantis
