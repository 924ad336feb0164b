#include "cli/register_mode.hpp"

#include <array>
#include <map>
#include <vector>

#include "arithmetic/amount_syntax.hpp"
#include "arithmetic/amount_text.hpp"
#include "arithmetic/rate_code.hpp"
#include "arithmetic/summary_text.hpp"
#include "cli/list_io.hpp"
#include "cli/messages.hpp"
#include "cli/options.hpp"
#include "cli/point_check.hpp"
#include "cli/record_fields.hpp"
#include "text/ascii.hpp"
#include "text/csv_field.hpp"

namespace velmorantis {

namespace {

// A record longer than this is no record of a register: it is reported,
// and its bytes are not kept.
constexpr std::size_t kLongestRecord = 1 << 16;

// The names of the figures appended, and those they take when the input
// has a column of that name already.
constexpr std::string_view kComputedNames[] = {"imponibile", "iva", "totale"};
constexpr std::string_view kRenamedNames[] = {"imponibile_calcolato", "iva_calcolata",
                                              "totale_calcolato"};
constexpr std::string_view kSummaryNames[] = {
    "aliquota", "righe", "totale", "imponibile", "iva", "imponibile_sul_totale", "iva_sul_totale"};
// The rows after those of the rates: all of them, and the records refused.
constexpr std::string_view kAllRatesName = "tutte";
constexpr std::string_view kRefusedName = "scartate";

void appendUnits(std::string& out, std::int64_t units, Currency currency, char separator,
                 DecimalMark mark) {
  // Only the decimal mark can stand in a figure: "1220,00" or "1220.00".
  const char decimal = decimalChar(mark);
  if (separator != decimal || currency == Currency::kLire) {
    appendPlainUnits(out, units, currency, decimal);
    return;
  }
  out += '"';
  appendPlainUnits(out, units, currency, decimal);
  out += '"';
}

struct Sums {
  std::int64_t records = 0;
  UnitAmounts units;
  bool overflow = false;
};

// A sum goes as far as one amount may: past that it is no figure.
bool addTo(std::int64_t& sum, std::int64_t value) {
  sum += value;  // both within kLineRange: far from the 64-bit limit
  return magnitude(sum) <= static_cast<std::uint64_t>(kLineRange.mostTotal);
}

// The rows of a summary in the order of their rate codes.
struct ByRateOrder {
  bool operator()(int a, int b) const { return rateCodeOrder(a) < rateCodeOrder(b); }
};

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
  Fields fields{};
  bool headerPending;  // the next record is the header
  bool started = false;
  bool stopped = false;  // a named column is missing: nothing can be computed
  DecimalMark mark = DecimalMark::kComma;
  PointCheck points;
  std::int64_t refused = 0;  // records reported, with no figures
  // A register repeats a few rates: the texts read last, and their codes.
  struct KnownRate {
    std::string text;
    int rate;
  };
  std::array<KnownRate, 8> knownRates{};
  std::size_t nextKnown = 0;

  // The rate code of a rate field, or why there is none.
  std::optional<int> rateOf(const std::string& text, std::string& why) {
    for (const KnownRate& known : knownRates) {
      if (!known.text.empty() && known.text == text) return known.rate;
    }
    const ParsedNumber given = parseRateCode(text);
    if (!given.ok) {
      why = given.error;
      return std::nullopt;
    }
    knownRates[nextKnown++ % knownRates.size()] = {text, static_cast<int>(given.units)};
    return static_cast<int>(given.units);
  }
  std::map<int, Sums, ByRateOrder> sums{};
  std::vector<std::string_view> inHand{};  // the fields of the record in hand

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
    for (std::size_t i = 0; i < std::size(kComputedNames); ++i) {
      io.rows += separator();
      io.rows += columnOf(std::string(kComputedNames[i]), inHand) == 0 ? kComputedNames[i]
                                                                       : kRenamedNames[i];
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
      const std::optional<int> given = rateOf(*text, why);
      if (!given) return std::nullopt;
      rate = *given;
    }
    const std::string_view text = trimmed(*amount);
    const Calculation calculation = calculate(text, line.known, rate, currency, line.method, mark);
    if (calculation.outcome == Calculation::kDone || calculation.outcome == Calculation::kNothing) {
      points.see(io, record.line, text, calculation.point);
      return calculation.units;
    }
    why = calculation.outcome == Calculation::kBadText
              ? calculation.message
              : "importo \"" + std::string(text) + "\": " + calculation.message;
    return std::nullopt;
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
      ++refused;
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
    if (!units) {
      ++refused;
      reportLine(io, record.line, why);
    }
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
        appendUnits(io.rows, figure, currency, separator(), mark);
      }
    }
    end(record);
  }

  // The split of a summed total, as the method splits one total.
  std::optional<UnitAmounts> splitOfTotal(std::int64_t total, int rate) {
    const Calculation split =
        calculateUnits(total, KnownAmount::kTotal, rate, currency, line.method);
    if (split.outcome != Calculation::kDone && split.outcome != Calculation::kNothing)
      return std::nullopt;
    return split.units;
  }

  void summaryRow(std::string_view name, const Sums& sum, const std::optional<UnitAmounts>& split) {
    std::string& out = io.rows;
    appendCsvField(out, name, separator());
    out += separator();
    out += std::to_string(sum.records);
    for (std::int64_t figure : {sum.units.total, sum.units.taxable, sum.units.vat}) {
      out += separator();
      if (!sum.overflow) appendUnits(out, figure, currency, separator(), mark);
    }
    for (int i = 0; i < 2; ++i) {
      out += separator();
      if (split)
        appendUnits(out, i == 0 ? split->taxable : split->vat, currency, separator(), mark);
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
      const std::string name = rateCodeName(rate, mark);
      const std::string where = isExempt(rate) ? " (" + name + ")" : " al " + name + "%";
      if (sum.overflow) {
        reportProgram(io, "riepilogo: una somma" + where + " supera il limite");
      } else if (!(split = splitOfTotal(sum.units.total, rate))) {
        reportProgram(io, "riepilogo: il totale" + where + " e' troppo grande per dividerlo");
      }
      summaryRow(name, sum, split);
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
    summaryRow(kAllRatesName, all, splits);
    io.rows += kRefusedName;
    io.rows += separator();
    io.rows += std::to_string(refused);
    io.rows.append(std::size(kSummaryNames) - 2, separator());
    io.rows += '\n';
    if (all.overflow || !splits) io.anyBad = true;
  }
};

}  // namespace

int computeRegister(const CommandLine& line, Currency currency, int in, int out, int err) {
  const ListSignals signals;
  ListIo io(in, out, err);
  RecordReader reader;
  reader.quoted = true;
  reader.separator = line.separator;
  reader.longest = kLongestRecord;
  const bool byName = !allDigits(line.column);
  RegisterRun run{.line = line,
                  .currency = currency,
                  .io = io,
                  .reader = reader,
                  .headerPending = line.header || byName,
                  .mark = decimalMarkOf(line),
                  .points = PointCheck::watching(!line.decimalMark)};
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
