#include "books/summary_reader.hpp"

#include "arithmetic/amount_syntax.hpp"
#include "books/list_io.hpp"
#include "books/record_fields.hpp"
#include "text/ascii.hpp"

namespace velmorantis {

namespace {

// A count has at most this many digits, so that it fits.
constexpr std::size_t kMostCountDigits = 18;

std::vector<std::string> fieldsOf(std::string_view record, char separator) {
  std::vector<std::string_view> spans;
  splitFields(record, separator, spans);
  std::vector<std::string> fields;
  for (std::string_view span : spans) fields.push_back(fieldText(span));
  return fields;
}

std::string at(long line) { return "riga " + std::to_string(line) + ": "; }

bool count(std::string_view text, std::int64_t& value) {
  if (!allDigits(text) || text.size() > kMostCountDigits) return false;
  value = 0;
  for (char c : text) value = value * 10 + (c - '0');
  return true;
}

// A count as a summary writes it: empty once it passed its limit.
bool writtenCount(std::string_view text, std::int64_t& value) {
  if (!text.empty()) return count(text, value);
  value = kMostCount + 1;
  return true;
}

// What every row's figures satisfy, as the records' do: total = taxable
// + VAT, no VAT where the rate is exempt, nothing in a row of no records.
// Empty when they do, else why not.
std::string contradiction(std::int64_t records, const UnitAmounts& units, bool exempt) {
  if (records == 0 && (units.total != 0 || units.taxable != 0 || units.vat != 0))
    return "una riga di 0 record ha importi diversi da zero";
  if (units.total != units.taxable + units.vat)
    return "il totale non e' la somma di imponibile e I.V.A.";
  if (exempt && units.vat != 0) return "un'aliquota esente ha I.V.A.";
  return {};
}

}  // namespace

bool summaryUnits(std::string_view text, Currency currency, std::int64_t& units) {
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) text.remove_prefix(1);
  std::string digits(text);
  if (currency == Currency::kEuro) {
    // The decimal comma, or the point of a file written with points.
    if (digits.size() < 4 || (digits[digits.size() - 3] != ',' && digits[digits.size() - 3] != '.'))
      return false;
    digits.erase(digits.size() - 3, 1);
  }
  std::int64_t value = 0;
  if (!count(digits, value)) return false;
  units = negative ? -value : value;
  return true;
}

bool SummaryReader::take(std::string_view record, long line, std::string& why) {
  const SummaryLayout& layout = expected.layout;
  const bool grouped = !layout.groupColumn.empty();
  std::vector<std::string> fields = fieldsOf(record, layout.separator);
  if (stage == Stage::kHeader) {
    // The first column names the grouping; the same for every summary.
    SummaryLayout own = layout;
    if (grouped && expected.anyGroupName && !fields.empty() && fields[0] != "aliquota")
      own.groupColumn = fields[0];
    const std::string header = summaryHeader(own);
    if (record != header) {
      why = at(line) + "l'intestazione \"" + std::string(record) + "\" non e' \"" + header +
            "\": un riepilogo scritto con un altro raggruppamento o separatore, o non un riepilogo";
      return false;
    }
    expected.layout.groupColumn = own.groupColumn;
    expected.anyGroupName = false;  // the first summary's name holds for the others
    stage = Stage::kRows;
    records.clear();
    blocks.clear();
    current.reset();
    refused = 0;
    records.emplace_back(line, std::string(record));
    return true;
  }
  records.emplace_back(line, std::string(record));
  const std::size_t first = grouped ? 1 : 0;  // the rate's column
  if (stage == Stage::kMethod) {
    if (fields.size() != first + 2 || fields[first] != kMethodRow) {
      why = at(line) + "manca la riga " + std::string(kMethodRow) + " dopo " +
            std::string(kRefusedRow);
      return false;
    }
    if (fields[first + 1] != methodName(layout.method)) {
      why = at(line) + "un riepilogo scritto col metodo " + fields[first + 1] + ", non " +
            std::string(methodName(layout.method));
      return false;
    }
    return check(line, why);
  }
  if (fields.size() != first + 7) {
    why = at(line) + "ha " + std::to_string(fields.size()) + " campi invece di " +
          std::to_string(first + 7);
    return false;
  }
  const std::string& key = grouped ? fields[0] : std::string();
  const std::string& label = fields[first];
  if (current && current->key != key) {
    why = at(line) + "il gruppo \"" + current->key + "\" finisce senza la riga " +
          std::string(kAllRates);
    return false;
  }
  if (label == kRefusedRow) {
    if (!writtenCount(fields[first + 1], refused)) {
      why = at(line) + "il numero delle scartate \"" + fields[first + 1] + "\" non e' un numero";
      return false;
    }
    stage = Stage::kMethod;
    return true;
  }
  if (!current) current = Block{.key = key, .line = line, .rates = {}};
  const bool all = label == kAllRates;
  RateKey rate = 0;
  if (!all && !rateOfName(label, layout.mark, rate)) {
    why = at(line) + "\"" + label + "\" non e' un'aliquota di un riepilogo";
    return false;
  }
  Sums sums;
  if (!writtenCount(fields[first + 1], sums.records)) {
    why = at(line) + "il numero delle righe \"" + fields[first + 1] + "\" non e' un numero";
    return false;
  }
  // A row whose sum or count passed its limit has no figures.
  sums.unknown =
      sums.records > kMostCount ||
      (fields[first + 2].empty() && fields[first + 3].empty() && fields[first + 4].empty());
  if (!sums.unknown) {
    UnitAmounts units;
    std::int64_t* figures[] = {&units.total, &units.taxable, &units.vat};
    for (std::size_t i = 0; i < std::size(figures); ++i) {
      if (!summaryUnits(fields[first + 2 + i], layout.currency, *figures[i])) {
        why = at(line) + "la somma \"" + fields[first + 2 + i] + "\" non e' un importo";
        return false;
      }
    }
    if (const std::string wrong = contradiction(sums.records, units, !all && isExempt(rate));
        !wrong.empty()) {
      why = at(line) + wrong;
      return false;
    }
    sums.total = units.total;
    sums.taxable = units.taxable;
    sums.vat = units.vat;
  }
  // "tutte" is written again from the rows by the check.
  if (all) {
    blocks.push_back(std::move(*current));
    current.reset();
  } else {
    add(current->rates[rate], sums);
  }
  return true;
}

bool SummaryReader::check(long line, std::string& why) {
  const SummaryLayout& layout = expected.layout;
  SummaryTable table;
  table.refused = refused;
  // The last block is that over all groups, which the check writes again.
  const bool grouped = !layout.groupColumn.empty();
  if (grouped && !blocks.empty() && blocks.back().key == kAllGroups) blocks.pop_back();
  for (const Block& block : blocks) {
    const std::string key = keyOfWritten(block.key);
    if (expected.period && !isPeriodKey(key, *expected.period)) {
      why = at(block.line) + "\"" + key + "\" non e' un periodo di questo riepilogo";
      return false;
    }
    RateSums& into = table.groups[key];
    for (const auto& [rate, sum] : block.rates) add(into[rate], sum);
  }
  std::string written;
  std::vector<std::string> problems;
  writeSummaryTable(table, layout, written, problems);
  // Its records as a reader cuts them, since a key may hold a line end.
  std::vector<std::string> wanted;
  RecordReader cutter;
  cutter.quoted = true;
  cutter.separator = layout.separator;
  cutter.longest = written.size() + 1;
  feedRecords(cutter, written, true,
              [&](const Record& record) { wanted.emplace_back(record.text); });
  for (std::size_t i = 0; i < records.size(); ++i) {
    const auto& [number, text] = records[i];
    if (i >= wanted.size() || text != wanted[i]) {
      why = at(number) + "il riepilogo non torna: \"" + text + "\" invece di \"" +
            (i < wanted.size() ? wanted[i] : std::string()) + "\"";
      return false;
    }
  }
  if (records.size() != wanted.size()) {
    why = at(line) + "il riepilogo non torna: mancano righe";
    return false;
  }
  add(total, table);
  ++summaries;
  stage = Stage::kHeader;
  return true;
}

bool SummaryReader::finish(long line, std::string& why) {
  if (stage != Stage::kHeader) {
    why = at(line) + "il riepilogo finisce a meta'";
    return false;
  }
  if (summaries == summariesBefore) {
    why = at(line) + "nessun riepilogo";
    return false;
  }
  summariesBefore = summaries;
  return true;
}

}  // namespace velmorantis
