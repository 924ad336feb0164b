#include "cli/book_modes.hpp"

#include <string>

#include "books/amount_list.hpp"
#include "books/register_mode.hpp"
#include "cli/descriptor_streams.hpp"
#include "cli/messages.hpp"
#include "cli/options.hpp"
#include "text/ascii.hpp"

namespace velmorantis {

namespace {

// The options that name a field of a register.
struct FieldOption {
  OptionId option;
  std::string CommandLine::*column;
};
constexpr FieldOption kFieldOptions[] = {
    {OptionId::kColumn, &CommandLine::column},
    {OptionId::kRateColumn, &CommandLine::rateColumn},
    {OptionId::kDateColumn, &CommandLine::dateColumn},
    {OptionId::kGroupColumn, &CommandLine::groupColumn},
};

}  // namespace

int computeList(const CommandLine& line, Currency currency, int in, int out, int err) {
  const ListSignals signals;
  DescriptorStreams descriptors{in, out, err};
  ListIo io(descriptorStreams(descriptors));
  const ListSettings settings{.currency = currency,
                              .known = line.known,
                              .rate = calculationRate(line),
                              .method = line.method,
                              .mark = decimalMarkOf(line),
                              .watchPoints = !line.decimalMark,
                              .markChoice = optionName(OptionId::kDecimal)};
  return keepList(settings, io);
}

int computeRegister(const CommandLine& line, Currency currency, int in, int out, int err) {
  const ListSignals signals;
  DescriptorStreams descriptors{in, out, err};
  ListIo io(descriptorStreams(descriptors));
  // A field named, not numbered, is looked up in a header: without
  // --intestazione only --colonna may name one, which makes one.
  if (!line.header && allDigits(line.column)) {
    for (const auto& [option, column] : kFieldOptions) {
      const std::string& name = line.*column;
      if (name.empty() || allDigits(name)) continue;
      reportProgram(io, std::string(optionName(option)) + " per nome vuole un'intestazione: " +
                            std::string(optionName(OptionId::kHeader)));
      finishList(io);
      return kStatusUsage;
    }
  }
  const RegisterSettings settings{.currency = currency,
                                  .known = line.known,
                                  .rate = calculationRate(line),
                                  .method = line.method,
                                  .mark = decimalMarkOf(line),
                                  .watchPoints = !line.decimalMark,
                                  .markChoice = optionName(OptionId::kDecimal),
                                  .column = line.column,
                                  .rateColumn = line.rateColumn,
                                  .dateColumn = line.dateColumn,
                                  .groupColumn = line.groupColumn,
                                  .separator = line.separator,
                                  .header = line.header,
                                  .summary = line.summary,
                                  .period = line.period};
  return keepRegister(settings, io);
}

}  // namespace velmorantis
