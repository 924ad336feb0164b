#include "books/summary_reader.hpp"

#include "arithmetic/amount_syntax.hpp"
#include "books/group_order.hpp"
#include "books/list_io.hpp"
#include "books/record_fields.hpp"
#include "text/ascii.hpp"

namespace velmorantis {

namespace {

// A count has at most this many digits, so that it fits.
constexpr std::size_t kMostCountDigits = 18;

// The fields of record into fields: views of record, or of texts kept in
// quoted for the quoted ones; their room is kept from record to record.
void fieldsOf(std::string_view record, char separator, std::vector<std::string_view>& fields,
              std::vector<std::string>& quoted) {
  splitFields(record, separator, fields);
  std::size_t count = 0;
  for (std::string_view field : fields) {
    if (!field.empty() && field[0] == '"') ++count;
  }
  if (quoted.size() < count) quoted.resize(count);
  count = 0;
  for (std::string_view& field : fields) {
    if (field.empty() || field[0] != '"') continue;
    quoted[count] = fieldText(field);
    field = quoted[count++];
  }
}

std::string at(long line) { return "riga " + std::to_string(line) + ": "; }

bool count(std::string_view text, std::int64_t& value) {
  if (text.empty() || text.size() > kMostCountDigits) return false;
  value = 0;
  for (char c : text) {
    const auto digit = static_cast<unsigned char>(c - '0');
    if (digit > 9) return false;
    value = value * 10 + digit;
  }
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
  std::string_view cents;
  if (currency == Currency::kEuro) {
    // The decimal comma, or the point of a file written with points.
    if (text.size() < 4 || (text[text.size() - 3] != ',' && text[text.size() - 3] != '.'))
      return false;
    cents = text.substr(text.size() - 2);
    text.remove_suffix(3);
  }
  std::int64_t value = 0;
  std::int64_t fraction = 0;
  if (text.size() + cents.size() > kMostCountDigits || !count(text, value) ||
      (!cents.empty() && !count(cents, fraction)))
    return false;
  value = value * (cents.empty() ? 1 : 100) + fraction;
  units = negative ? -value : value;
  return true;
}

SummaryExpectation expectationAfter(const SummaryExpectation& expected, std::string_view header) {
  SummaryExpectation after = expected;
  after.anyGroupName = false;
  if (expected.layout.groupColumn.empty() || !expected.anyGroupName) return after;
  // The first column names the grouping; the same for every summary.
  std::vector<std::string_view> fields;
  std::vector<std::string> quoted;
  fieldsOf(header, expected.layout.separator, fields, quoted);
  if (!fields.empty() && fields[0] != "aliquota") after.layout.groupColumn = std::string(fields[0]);
  return after;
}

bool endsSummary(std::string_view record, const SummaryLayout& layout) {
  const std::size_t first = layout.groupColumn.empty() ? 0 : 1;
  // A field that reads "metodo" holds the word as written, quoted or not.
  if (record.find(kMethodRow) == std::string_view::npos) return false;
  std::vector<std::string_view> fields;
  std::vector<std::string> quoted;
  fieldsOf(record, layout.separator, fields, quoted);
  return fields.size() == first + 2 && fields[first] == kMethodRow;
}

bool SummaryReader::take(std::string_view record, long line, std::string& why) {
  const SummaryLayout& layout = expected.layout;
  const bool grouped = !layout.groupColumn.empty();
  fieldsOf(record, layout.separator, fields, quoted);
  if (stage == Stage::kHeader) {
    const SummaryLayout own = expectationAfter(expected, record).layout;
    const std::string header = summaryHeader(own);
    if (record != header) {
      why = at(line) + "l'intestazione \"" + std::string(record) + "\" non e' \"" + header +
            "\": un riepilogo scritto con un altro raggruppamento o separatore, o non un riepilogo";
      return false;
    }
    expected.layout.groupColumn = own.groupColumn;
    expected.anyGroupName = false;  // the first summary's name holds for the others
    stage = Stage::kRows;
    clearRecords();
    current.reset();
    lastKey.reset();
    allGroups = false;
    allBlock.reset();
    wrongRows.clear();
    wrongPeriod.clear();
    refused = 0;
    table = {};
    written.clear();
    writer.emplace(SummaryWriter{expected.layout, written, writtenProblems});
    writer->begin();
    keepRecord(record, line);
    return true;
  }
  keepRecord(record, line);
  const std::size_t first = grouped ? 1 : 0;  // the rate's column
  if (stage == Stage::kMethod) {
    if (fields.size() != first + 2 || fields[first] != kMethodRow) {
      why = at(line) + "manca la riga " + std::string(kMethodRow) + " dopo " +
            std::string(kRefusedRow);
      return false;
    }
    if (fields[first + 1] != methodName(layout.method)) {
      why = at(line) + "un riepilogo scritto col metodo " + std::string(fields[first + 1]) +
            ", non " + std::string(methodName(layout.method));
      return false;
    }
    return check(line, why);
  }
  if (fields.size() != first + 7) {
    why = at(line) + "ha " + std::to_string(fields.size()) + " campi invece di " +
          std::to_string(first + 7);
    return false;
  }
  const std::string_view key = grouped ? fields[0] : std::string_view();
  const std::string_view label = fields[first];
  if (current && current->key != key) {
    why = at(line) + "il gruppo \"" + current->key + "\" finisce senza la riga " +
          std::string(kAllRates);
    return false;
  }
  if (label == kRefusedRow) {
    if (!writtenCount(fields[first + 1], refused)) {
      why = at(line) + "il numero delle scartate \"" + std::string(fields[first + 1]) +
            "\" non e' un numero";
      return false;
    }
    stage = Stage::kMethod;
    return true;
  }
  if (!current) {
    // A block "tutti" with groups after it was a group, written unmarked.
    if (allGroups) {
      current = std::move(*allBlock);
      allBlock.reset();
      allGroups = false;
      checkBlock();
    }
    allGroups = grouped && key == kAllGroups;
    // The groups come each after the one before, as the summary writes
    // them, so that a merge can read them as they come.
    if (!allGroups && lastKey && wrongRows.empty() &&
        compareKeys(keyOfWritten(*lastKey), keyOfWritten(key)) >= 0) {
      wrongRows = at(line) + "il gruppo \"" + std::string(key) + "\" viene dopo \"" + *lastKey +
                  "\": righe fuori ordine";
    }
    if (!allGroups && expected.period && wrongPeriod.empty() &&
        !isPeriodKey(keyOfWritten(key), *expected.period)) {
      wrongPeriod =
          at(line) + "\"" + keyOfWritten(key) + "\" non e' un periodo di questo riepilogo";
    }
    current = Block{.key = std::string(key), .line = line, .rates = {}};
  }
  const bool all = label == kAllRates;
  RateKey rate = 0;
  if (!all && !rateNamed(label, rate)) {
    why = at(line) + "\"" + std::string(label) + "\" non e' un'aliquota di un riepilogo";
    return false;
  }
  Sums sums;
  if (!writtenCount(fields[first + 1], sums.records)) {
    why = at(line) + "il numero delle righe \"" + std::string(fields[first + 1]) +
          "\" non e' un numero";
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
        why =
            at(line) + "la somma \"" + std::string(fields[first + 2 + i]) + "\" non e' un importo";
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
  // "tutte" is written again from the rows by the check; that over all
  // groups at the end, from the groups.
  if (all) {
    if (allGroups) {
      allBlock = std::move(current);
    } else {
      checkBlock();
    }
    current.reset();
  } else {
    add(current->rates[rate], sums);
  }
  return true;
}

void SummaryReader::checkBlock() {
  const std::string key = keyOfWritten(current->key);
  if (!wrongRows.empty() || !wrongPeriod.empty()) {
    clearRecords();  // refused at its end already: no more to check
    lastKey = std::move(current->key);
    return;
  }
  const std::size_t from = written.size();  // after the header, for the first group
  writer->group(key, current->rates);
  if (!compareWritten(current->line, false, wrongRows)) return;
  if (onGroup) {
    // Rows that said a problem are written again by the merge, which says it.
    onGroup(key, current->rates,
            writtenProblems.empty() ? std::string_view(written).substr(from) : std::string_view());
  } else {
    RateSums& into = table.groups[key];
    for (const auto& [rate, sum] : current->rates) add(into[rate], sum);
  }
  lastKey = std::move(current->key);
  written.clear();
  writtenProblems.clear();
}

bool SummaryReader::rateNamed(std::string_view label, RateKey& rate) {
  for (const auto& [name, code] : rateNames) {
    if (name == label) {
      rate = code;
      return true;
    }
  }
  if (!rateOfName(label, expected.layout.mark, rate)) return false;
  // A register has a few rates, each named on every group's rows.
  constexpr std::size_t kRatesKept = 16;
  if (rateNames.size() < kRatesKept) rateNames.emplace_back(label, rate);
  return true;
}

void SummaryReader::keepRecord(std::string_view record, long line) {
  recordText += record;
  records.emplace_back(line, record.size());
}

void SummaryReader::clearRecords() {
  recordText.clear();
  records.clear();
}

bool SummaryReader::compareWritten(long line, bool whole, std::string& why) {
  // Most often written is the records, each with its line end.
  std::string_view rest = written;
  std::string_view text = recordText;
  bool same = true;
  for (const auto& [number, size] : records) {
    if (rest.size() <= size || rest.compare(0, size, text.substr(0, size)) != 0 ||
        rest[size] != '\n') {
      same = false;
      break;
    }
    rest.remove_prefix(size + 1);
    text.remove_prefix(size);
  }
  if (!same || !rest.empty()) {
    // Its records as a reader cuts them, since a key may hold a line end.
    std::vector<std::string> wanted;
    RecordReader cutter;
    cutter.quoted = true;
    cutter.separator = expected.layout.separator;
    cutter.longest = written.size() + 1;
    feedRecords(cutter, written, true,
                [&](const Record& record) { wanted.emplace_back(record.text); });
    text = recordText;
    for (std::size_t i = 0; i < records.size(); ++i) {
      const auto& [number, size] = records[i];
      const std::string_view own = text.substr(0, size);
      text.remove_prefix(size);
      if (i >= wanted.size() || own != wanted[i]) {
        why = at(number) + "il riepilogo non torna: \"" + std::string(own) + "\" invece di \"" +
              (i < wanted.size() ? wanted[i] : std::string()) + "\"";
        return false;
      }
    }
    if (records.size() != wanted.size()) {
      why = at(whole ? line : records.back().first) + "il riepilogo non torna: mancano righe";
      return false;
    }
  }
  clearRecords();
  return true;
}

bool SummaryReader::check(long line, std::string& why) {
  if (!wrongPeriod.empty() || !wrongRows.empty()) {
    why = wrongPeriod.empty() ? wrongRows : wrongPeriod;
    return false;
  }
  writer->finish(refused);
  if (!compareWritten(line, true, why)) return false;
  written.clear();
  writtenProblems.clear();
  writer.reset();
  table.refused = refused;
  if (onGroup) {
    addCount(total.refused, refused);
  } else {
    add(total, table);
  }
  table = {};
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
