#include "cli/register_mode.hpp"

#include <unordered_map>
#include <utility>
#include <vector>

#include "arithmetic/amount_syntax.hpp"
#include "arithmetic/amount_text.hpp"
#include "arithmetic/summary_text.hpp"
#include "cli/list_io.hpp"
#include "cli/messages.hpp"
#include "cli/options.hpp"
#include "cli/record_period.hpp"
#include "cli/summary_table.hpp"
#include "text/ascii.hpp"

namespace velmorantis {

namespace {

// A record longer than this is no record of a register: it is reported,
// and its bytes are not kept.
constexpr std::size_t kLongestRecord = 1 << 16;

constexpr std::string_view kComputedNames[] = {"imponibile", "iva", "totale"};
constexpr std::string_view kExempt = "esente";

// Where the amount and the rate are read, once the header has been seen.
struct Fields {
  std::size_t amount = 0;  // from 1
  std::size_t rate = 0;    // from 1; 0: the one rate of the command line
  std::size_t date = 0;    // from 1; 0: no period
  std::size_t group = 0;   // from 1; 0: no group
};

// The options that name a field, and where its number goes.
struct FieldOption {
  OptionId option;
  std::string CommandLine::*column;
  std::size_t Fields::*field;
};
constexpr FieldOption kFieldOptions[] = {
    {OptionId::kColumn, &CommandLine::column, &Fields::amount},
    {OptionId::kRateColumn, &CommandLine::rateColumn, &Fields::rate},
    {OptionId::kDateColumn, &CommandLine::dateColumn, &Fields::date},
    {OptionId::kGroupColumn, &CommandLine::groupColumn, &Fields::group},
};

// The field a column names: its number, or its name in the header
// (compared without case and surrounding blanks); 0 when it is not there.
std::size_t columnOf(const std::string& column, std::string_view header, char separator) {
  if (allDigits(column)) return static_cast<std::size_t>(std::stoull(column));
  const std::string wanted = asciiLowered(trimmed(column));
  for (std::size_t index = 1;; ++index) {
    const std::optional<std::string> name = fieldAt(header, separator, index);
    if (!name) return 0;
    if (asciiLowered(trimmed(*name)) == wanted) return index;
  }
}

struct RegisterRun {
  const CommandLine& line;
  Currency currency;
  ListIo& io;
  RecordReader& reader;
  Fields fields;
  bool headerPending;  // the next record is the header
  bool started = false;
  bool stopped = false;  // a named column is missing: nothing can be computed
  SummaryTable table{};
  std::string groupTitle{};  // the header's name of a group field given by number
  // The groups by a key quicker to find than their place in the table's
  // order, and the last record's, as consecutive records mostly share one.
  std::unordered_map<std::int64_t, RateSums*> periods{};
  std::unordered_map<std::string, RateSums*> values{};
  RateSums* lastGroup = nullptr;
  std::int64_t lastPeriod = 0;
  std::string lastValue{};  // the last record's date or value

  char separator() const { return line.separator; }

  void end(const Record& record) { io.rows += record.crlf ? "\r\n" : "\n"; }

  // Before the first record written: the byte-order mark the input began with.
  void begin() {
    if (started) return;
    started = true;
    if (reader.byteOrderMark) io.rows += records::kByteOrderMark;
  }

  void emptyFields() { io.rows.append(3, separator()); }

  void takeHeader(const Record& record) {
    headerPending = false;
    for (const auto& [option, column, field] : kFieldOptions) {
      const std::string& name = line.*column;
      if (name.empty()) continue;
      fields.*field = columnOf(name, record.text, separator());
      if (fields.*field == 0) {
        reportProgram(io, "la colonna \"" + name + "\" non c'e' nell'intestazione (riga " +
                              std::to_string(record.line) + ")");
        stopped = true;
        return;
      }
    }
    if (allDigits(line.groupColumn))
      groupTitle = trimmed(fieldAt(record.text, separator(), fields.group).value_or(""));
    if (line.summary) return;
    begin();
    io.rows += record.text;
    for (std::string_view name : kComputedNames) {
      io.rows += separator();
      io.rows += name;
    }
    end(record);
  }

  // The three figures of a record, or why there are none.
  std::optional<UnitAmounts> figures(const Record& record, int& rate, std::string& why) {
    const std::optional<std::string> amount = fieldAt(record.text, separator(), fields.amount);
    if (!amount) {
      why = "manca il campo " + std::to_string(fields.amount) + " dell'importo";
      return std::nullopt;
    }
    rate = calculationRate(line);
    if (fields.rate != 0) {
      const std::optional<std::string> text = fieldAt(record.text, separator(), fields.rate);
      if (!text) {
        why = "manca il campo " + std::to_string(fields.rate) + " dell'aliquota";
        return std::nullopt;
      }
      const std::optional<int> given = fieldRate(*text, why);
      if (!given) return std::nullopt;
      rate = *given;
    }
    const std::string_view text = trimmed(*amount);
    if (rate == 0) return exempt(text, why);
    const Calculation calculation = calculate(text, line.known, rate, currency, line.method);
    if (calculation.outcome == Calculation::kDone) return calculation.units;
    why = calculation.outcome == Calculation::kBadText
              ? calculation.message
              : "importo \"" + std::string(text) + "\": " + calculation.message;
    return std::nullopt;
  }

  // An exempt row: the taxable amount is the total, the VAT nothing.
  std::optional<UnitAmounts> exempt(std::string_view text, std::string& why) {
    const ParsedNumber amount = parseAmount(text, currency);
    if (!amount.ok) {
      why = amount.error;
      return std::nullopt;
    }
    if (amount.units == 0) {
      why =
          "importo \"" + std::string(text) + "\": l'importo e' zero: non c'e' niente da calcolare";
      return std::nullopt;
    }
    if (line.known == KnownAmount::kVat) {
      why = "importo \"" + std::string(text) + "\": un'aliquota esente non ha I.V.A.";
      return std::nullopt;
    }
    return UnitAmounts{.total = amount.units, .vat = 0, .taxable = amount.units};
  }

  void take(const Record& record) {
    if (stopped) return;
    if (record.tooLong) {
      reportLine(io, record.line, "record troppo lungo");
      ++table.refused;
      if (!line.summary) {
        begin();
        emptyFields();
        io.rows += '\n';
      }
      return;
    }
    if (headerPending) {
      takeHeader(record);
      return;
    }
    if (record.text.empty()) {  // a blank line stays a blank line
      if (!line.summary) {
        begin();
        end(record);
      }
      return;
    }
    int rate = 0;
    std::string why;
    std::optional<UnitAmounts> units = figures(record, rate, why);
    if (line.summary) {
      RateSums* group = units ? groupOf(record, why) : nullptr;
      if (group == nullptr) {
        reportLine(io, record.line, why);
        ++table.refused;
        return;
      }
      add((*group)[rate], *units);
      return;
    }
    if (!units) reportLine(io, record.line, why);
    begin();
    io.rows += record.text;
    if (!units) {
      emptyFields();
    } else {
      for (std::int64_t figure : {units->taxable, units->vat, units->total}) {
        io.rows += separator();
        appendRegisterUnits(io.rows, figure, currency, separator());
      }
    }
    end(record);
  }

  // The sums of the record's group: its period or its field's value, or
  // the one group; null, with why, when the record has none.
  RateSums* groupOf(const Record& record, std::string& why) {
    if (fields.date != 0) {
      const std::optional<std::string> text = fieldAt(record.text, separator(), fields.date);
      if (!text) {
        why = "manca il campo " + std::to_string(fields.date) + " della data";
        return nullptr;
      }
      // A register in date order has many records of each day.
      if (lastGroup != nullptr && *text == lastValue) return lastGroup;
      const std::optional<CalendarDate> date = readDate(*text, why);
      if (!date) return nullptr;
      const std::int64_t period = periodNumber(*date, *line.period);
      if (lastGroup == nullptr || period != lastPeriod) {
        RateSums*& group = periods[period];
        if (group == nullptr) group = &table.groups[periodKey(*date, *line.period)];
        lastGroup = group;
        lastPeriod = period;
      }
      lastValue = std::move(*text);
    } else if (fields.group != 0) {
      std::optional<std::string> text = fieldAt(record.text, separator(), fields.group);
      if (!text) {
        why = "manca il campo " + std::to_string(fields.group) + " del gruppo";
        return nullptr;
      }
      if (lastGroup == nullptr || *text != lastValue) {
        RateSums*& group = values[*text];
        if (group == nullptr) group = &table.groups[*text];
        lastGroup = group;
        lastValue = std::move(*text);
      }
    } else if (lastGroup == nullptr) {
      lastGroup = &table.groups[std::string()];
    }
    return lastGroup;
  }

  // The name of the summary's first column: the period's, the group
  // field's as the option names it, or as the header names a field given
  // by number; empty when not grouped. The same for every part of a
  // register, so that their summaries merge.
  std::string groupColumnName() const {
    if (line.period) return std::string(kPeriodColumn);
    if (line.groupColumn.empty() || !allDigits(line.groupColumn)) return line.groupColumn;
    return groupTitle.empty() ? "campo_" + line.groupColumn : groupTitle;
  }

  void writeSummary() {
    SummaryLayout layout{.separator = separator(),
                         .currency = currency,
                         .method = line.method,
                         .groupColumn = groupColumnName()};
    std::vector<std::string> problems;
    writeSummaryTable(table, layout, io.rows, problems);
    for (const std::string& problem : problems) reportProgram(io, problem);
    if (!problems.empty()) io.anyBad = true;
  }
};

}  // namespace

// A field for the output: quoted when it holds the separator or a quote.
void appendRegisterField(std::string& out, std::string_view text, char separator) {
  if (text.find(separator) == std::string_view::npos && text.find('"') == std::string_view::npos) {
    out += text;
    return;
  }
  out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void appendRegisterUnits(std::string& out, std::int64_t units, Currency currency, char separator) {
  // Only "," can stand in a figure: "1220,00".
  if (separator != ',' || currency == Currency::kLire) {
    appendPlainUnits(out, units, currency);
    return;
  }
  out += '"';
  appendPlainUnits(out, units, currency);
  out += '"';
}

std::optional<std::string> fieldAt(std::string_view record, char separator, std::size_t index) {
  std::size_t at = 0;
  for (std::size_t field = 1;; ++field) {
    std::string value;
    if (at < record.size() && record[at] == '"') {
      // Quoted: up to the quote that is not doubled; then up to the separator.
      ++at;
      for (; at < record.size(); ++at) {
        if (record[at] != '"') {
          value += record[at];
        } else if (at + 1 < record.size() && record[at + 1] == '"') {
          value += '"';
          ++at;
        } else {
          ++at;
          break;
        }
      }
      const std::size_t end = record.find(separator, at);
      value.append(record.substr(at, end == std::string_view::npos ? end : end - at));
      at = end;
    } else {
      const std::size_t end = record.find(separator, at);
      if (field == index)
        return std::string(record.substr(at, end == std::string_view::npos ? end : end - at));
      at = end;
    }
    if (field == index) return value;
    if (at == std::string_view::npos) return std::nullopt;
    ++at;
  }
}

std::optional<int> fieldRate(std::string_view text, std::string& message) {
  const std::string_view rate = trimmed(text);
  if (asciiLowered(rate) == kExempt) return 0;
  // "0", "0,00", "0 %": exempt, where a rate would be refused.
  std::string_view number = rate;
  if (!number.empty() && number.back() == '%')
    number = trimmed(number.substr(0, number.size() - 1));
  if (!number.empty() && number.find_first_not_of("0.,") == std::string_view::npos &&
      number.find('0') != std::string_view::npos)
    return 0;
  const ParsedNumber parsed = parseRate(rate);
  if (!parsed.ok) {
    message = parsed.error + " (oppure 0 o esente)";
    return std::nullopt;
  }
  return static_cast<int>(parsed.units);
}

int computeRegister(const CommandLine& line, Currency currency, int in, int out, int err) {
  const ListSignals signals;
  ListIo io(in, out, err);
  RecordReader reader;
  reader.quoted = true;
  reader.longest = kLongestRecord;
  const bool byName = !allDigits(line.column);
  RegisterRun run{.line = line,
                  .currency = currency,
                  .io = io,
                  .reader = reader,
                  .fields = {},
                  .headerPending = line.header || byName};
  if (!run.headerPending) {
    for (const auto& [option, column, field] : kFieldOptions) {
      const std::string& name = line.*column;
      if (name.empty()) continue;
      if (!allDigits(name)) {
        reportProgram(io, std::string(optionName(option)) + " per nome vuole un'intestazione: " +
                              std::string(optionName(OptionId::kHeader)));
        finishList(io);
        return kStatusUsage;
      }
      run.fields.*field = static_cast<std::size_t>(std::stoull(name));
    }
  }
  readRecords(
      io, reader, [] {},
      [&](const Record& record, std::string_view) {
        run.take(record);
        return !run.stopped;
      },
      [] { return true; });
  if (run.stopped) {
    finishList(io);
    return kStatusUsage;
  }
  if (line.summary && !io.failed) run.writeSummary();
  return finishList(io);
}

}  // namespace velmorantis
