#include "cli/register_mode.hpp"

#include <map>
#include <vector>

#include "arithmetic/amount_syntax.hpp"
#include "arithmetic/amount_text.hpp"
#include "arithmetic/summary_text.hpp"
#include "cli/list_io.hpp"
#include "cli/messages.hpp"
#include "cli/options.hpp"
#include "cli/record_fields.hpp"
#include "text/ascii.hpp"

namespace velmorantis {

namespace {

// A record longer than this is no record of a register: it is reported,
// and its bytes are not kept.
constexpr std::size_t kLongestRecord = 1 << 16;

constexpr std::string_view kComputedNames[] = {"imponibile", "iva", "totale"};
constexpr std::string_view kSummaryNames[] = {
    "aliquota", "righe", "totale", "imponibile", "iva", "imponibile_sul_totale", "iva_sul_totale"};
constexpr std::string_view kExempt = "esente";

// A field for the output: quoted when it holds the separator or a quote.
void appendField(std::string& out, std::string_view text, char separator) {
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

void appendUnits(std::string& out, std::int64_t units, Currency currency, char separator) {
  // Only "," can stand in a figure: "1220,00".
  if (separator != ',' || currency == Currency::kLire) {
    appendPlainUnits(out, units, currency);
    return;
  }
  out += '"';
  appendPlainUnits(out, units, currency);
  out += '"';
}

// "22", "4,50": a rate as the summary names it.
std::string rateName(int hundredths) {
  return hundredths == 0 ? std::string(kExempt) : rateText(hundredths);
}

struct Sums {
  std::int64_t records = 0;
  UnitAmounts units;
  bool overflow = false;
};

bool addTo(std::int64_t& sum, std::int64_t value) {
  return !__builtin_add_overflow(sum, value, &sum);
}

void add(Sums& sums, const UnitAmounts& units) {
  ++sums.records;
  sums.overflow = sums.overflow || !addTo(sums.units.total, units.total) ||
                  !addTo(sums.units.taxable, units.taxable) || !addTo(sums.units.vat, units.vat);
}

// Where the amount and the rate are read, once the header has been seen.
struct Fields {
  std::size_t amount = 0;  // from 1
  std::size_t rate = 0;    // from 1; 0: the one rate of the command line
};

// The field a column names: its number, or its name among the fields of
// the header (compared without case and surrounding blanks); 0 when it is
// not there.
std::size_t columnOf(const std::string& column, const std::vector<std::string_view>& header) {
  if (allDigits(column)) return static_cast<std::size_t>(std::stoull(column));
  const std::string wanted = asciiLowered(trimmed(column));
  for (std::size_t index = 0; index < header.size(); ++index) {
    if (asciiLowered(trimmed(fieldText(header[index]))) == wanted) return index + 1;
  }
  return 0;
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
  std::map<int, Sums> sums;
  std::vector<std::string_view> inHand;  // the fields of the record in hand

  // The text of field index (from 1) of the record split last, if it has one.
  std::optional<std::string> fieldAt(std::size_t index) const {
    if (index == 0 || index > inHand.size()) return std::nullopt;
    return fieldText(inHand[index - 1]);
  }

  char separator() const { return line.separator; }

  void end(const Record& record) { io.rows += record.crlf ? "\r\n" : "\n"; }

  // Before the first record written: the byte-order mark the input began with.
  void begin() {
    if (started) return;
    started = true;
    if (reader.byteOrderMark) io.rows += kByteOrderMark;
  }

  void emptyFields() { io.rows.append(3, separator()); }

  void takeHeader(const Record& record) {
    headerPending = false;
    splitFields(record.text, separator(), inHand);
    fields.amount = columnOf(line.column, inHand);
    fields.rate = line.rateColumn.empty() ? 0 : columnOf(line.rateColumn, inHand);
    for (const auto& [column, found] :
         {std::pair{&line.column, fields.amount}, std::pair{&line.rateColumn, fields.rate}}) {
      if (!column->empty() && found == 0) {
        reportProgram(io, "la colonna \"" + *column + "\" non c'e' nell'intestazione (riga " +
                              std::to_string(record.line) + ")");
        stopped = true;
        return;
      }
    }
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
    if (record.unclosed) {
      why = "un campo tra virgolette non si chiude prima della fine";
      return std::nullopt;
    }
    splitFields(record.text, separator(), inHand);
    const std::optional<std::string> amount = fieldAt(fields.amount);
    if (!amount) {
      why = "manca il campo " + std::to_string(fields.amount) + " dell'importo";
      return std::nullopt;
    }
    rate = calculationRate(line);
    if (fields.rate != 0) {
      const std::optional<std::string> text = fieldAt(fields.rate);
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
      if (headerPending) {
        // The records after it are data all the same; a column it should
        // have named cannot be found.
        headerPending = false;
        inHand.clear();
        fields.amount = columnOf(line.column, inHand);
        fields.rate = line.rateColumn.empty() ? 0 : columnOf(line.rateColumn, inHand);
        for (const auto& [column, found] :
             {std::pair{&line.column, fields.amount}, std::pair{&line.rateColumn, fields.rate}}) {
          if (column->empty() || found != 0) continue;
          reportProgram(io, "l'intestazione (riga " + std::to_string(record.line) +
                                ") e' troppo lunga: non vi si cerca la colonna \"" + *column +
                                "\"");
          stopped = true;
          return;
        }
      }
      reportLine(io, record.line, "record troppo lungo");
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
    const std::optional<UnitAmounts> units = figures(record, rate, why);
    if (!units) reportLine(io, record.line, why);
    if (line.summary) {
      if (units) add(sums[rate], *units);
      return;
    }
    begin();
    io.rows += record.text;
    if (!units) {
      emptyFields();
    } else {
      for (std::int64_t figure : {units->taxable, units->vat, units->total}) {
        io.rows += separator();
        appendUnits(io.rows, figure, currency, separator());
      }
    }
    end(record);
  }

  // The split of a summed total, as the method splits one total.
  std::optional<UnitAmounts> splitOfTotal(std::int64_t total, int rate) {
    if (rate == 0) return UnitAmounts{.total = total, .vat = 0, .taxable = total};
    if (total == 0) return UnitAmounts{};
    std::string figure;
    appendPlainUnits(figure, total, currency);
    const Calculation split = calculate(figure, KnownAmount::kTotal, rate, currency, line.method);
    if (split.outcome != Calculation::kDone) return std::nullopt;
    return split.units;
  }

  void summaryRow(std::string_view name, const Sums& sum, const std::optional<UnitAmounts>& split) {
    std::string& out = io.rows;
    appendField(out, name, separator());
    out += separator();
    out += std::to_string(sum.records);
    for (std::int64_t figure : {sum.units.total, sum.units.taxable, sum.units.vat}) {
      out += separator();
      if (!sum.overflow) appendUnits(out, figure, currency, separator());
    }
    for (int i = 0; i < 2; ++i) {
      out += separator();
      if (split) appendUnits(out, i == 0 ? split->taxable : split->vat, currency, separator());
    }
    out += '\n';
  }

  void writeSummary() {
    for (std::size_t i = 0; i < std::size(kSummaryNames); ++i) {
      if (i > 0) io.rows += separator();
      io.rows += kSummaryNames[i];
    }
    io.rows += '\n';
    Sums all;
    std::optional<UnitAmounts> splits = UnitAmounts{};
    for (const auto& [rate, sum] : sums) {
      std::optional<UnitAmounts> split;
      if (sum.overflow) {
        reportProgram(io, "riepilogo: una somma al " + rateName(rate) + "% supera il limite");
      } else if (!(split = splitOfTotal(sum.units.total, rate))) {
        reportProgram(
            io, "riepilogo: il totale al " + rateName(rate) + "% e' troppo grande per dividerlo");
      }
      summaryRow(rateName(rate), sum, split);
      all.records += sum.records;
      all.overflow = all.overflow || sum.overflow || !addTo(all.units.total, sum.units.total) ||
                     !addTo(all.units.taxable, sum.units.taxable) ||
                     !addTo(all.units.vat, sum.units.vat);
      if (splits && split && addTo(splits->taxable, split->taxable) &&
          addTo(splits->vat, split->vat)) {
        continue;
      }
      splits.reset();
    }
    if (all.overflow) reportProgram(io, "riepilogo: una somma di tutte le righe supera il limite");
    summaryRow("tutte", all, splits);
    if (all.overflow || !splits) io.anyBad = true;
  }
};

}  // namespace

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
  reader.separator = line.separator;
  reader.longest = kLongestRecord;
  const bool byName = !allDigits(line.column);
  RegisterRun run{line, currency, io, reader, {}, line.header || byName, false, false, {}, {}};
  if (!run.headerPending) {
    run.fields.amount = static_cast<std::size_t>(std::stoull(line.column));
    if (!line.rateColumn.empty()) {
      if (!allDigits(line.rateColumn)) {
        reportProgram(io, std::string(optionName(OptionId::kRateColumn)) +
                              " per nome vuole un'intestazione: " +
                              std::string(optionName(OptionId::kHeader)));
        finishList(io);
        return kStatusUsage;
      }
      run.fields.rate = static_cast<std::size_t>(std::stoull(line.rateColumn));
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
