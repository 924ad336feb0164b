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

// What a list and a register share: how their figures are computed.
template <typename Settings>
Settings figureSettings(const CommandLine& line, Currency currency) {
  Settings settings;
  settings.currency = currency;
  settings.known = line.known;
  settings.rate = calculationRate(line);
  settings.method = line.method;
  settings.mark = decimalMarkOf(line);
  settings.watchPoints = !line.decimalMark;
  settings.markChoice = optionName(OptionId::kDecimal);
  return settings;
}

// The descriptors of a list or register, read and written in the
// encoding the input has (or --codifica gives).
struct BookStreams {
  explicit BookStreams(const CommandLine& line, int in, int out, int err)
      : descriptors{in, out, err}, io(descriptorStreams(descriptors)) {
    codec.given = line.encoding;
    io.codec = &codec;
  }
  BookStreams(const BookStreams&) = delete;
  BookStreams& operator=(const BookStreams&) = delete;
  const ListSignals signals;
  DescriptorStreams descriptors;
  TextCodec codec;
  ListIo io;
};

}  // namespace

int computeList(const CommandLine& line, Currency currency, int in, int out, int err) {
  BookStreams streams(line, in, out, err);
  return keepList(figureSettings<ListSettings>(line, currency), streams.io);
}

int computeRegister(const CommandLine& line, Currency currency, int in, int out, int err) {
  BookStreams streams(line, in, out, err);
  ListIo& io = streams.io;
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
  RegisterSettings settings = figureSettings<RegisterSettings>(line, currency);
  settings.column = line.column;
  settings.rateColumn = line.rateColumn;
  settings.dateColumn = line.dateColumn;
  settings.groupColumn = line.groupColumn;
  settings.separator = line.separator;
  settings.header = line.header;
  settings.summary = line.summary;
  settings.period = line.period;
  return keepRegister(settings, io);
}

}  // namespace velmorantis
