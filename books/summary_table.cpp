#include "books/summary_table.hpp"

#include <algorithm>
#include <optional>

#include "arithmetic/amount_syntax.hpp"
#include "arithmetic/amount_text.hpp"
#include "arithmetic/summary_text.hpp"
#include "books/register_mode.hpp"
#include "text/ascii.hpp"
#include "text/csv_field.hpp"

namespace velmorantis {

namespace {

constexpr std::string_view kSummaryNames[] = {
    "aliquota", "righe", "totale", "imponibile", "iva", "imponibile_sul_totale", "iva_sul_totale"};
bool withinSum(ExactSum sum) { return sum >= -kMostSum && sum <= kMostSum; }

// Adds a row to a sum over rows (a block's "tutte", a rate over all
// groups). A row written without figures leaves the sum over it without
// them too, though the other rows bring it back within the limit: a
// reader of the summary could not add it up.
void addWritten(Sums& into, const Sums& row) {
  add(into, row);
  into.unknown = into.unknown || !figuresOf(row);
}

// The words of the summary's own rows, which no key may be read as.
constexpr std::string_view kOwnWords[] = {kAllGroups, kAllRates, kRefusedRow, kMethodRow};

bool needsMark(std::string_view key) {
  if (!key.empty() && key[0] == kKeyMark) return true;
  const std::size_t from = key.find_first_not_of(" \t");
  if (from == std::string_view::npos) return false;
  key = key.substr(from, key.find_last_not_of(" \t") + 1 - from);
  const std::string lowered = asciiLowered(key);
  return std::find(std::begin(kOwnWords), std::end(kOwnWords), lowered) != std::end(kOwnWords);
}

// The split of a summed total, as the method splits one total.
std::optional<UnitAmounts> splitOfTotal(std::int64_t total, RateKey rate,
                                        const SummaryLayout& layout) {
  const Calculation split =
      calculateUnits(total, KnownAmount::kTotal, rate, layout.currency, layout.method);
  if (split.outcome != Calculation::kDone && split.outcome != Calculation::kNothing)
    return std::nullopt;
  return split.units;
}

struct Writer {
  const SummaryLayout& layout;
  std::string& out;
  std::vector<std::string>& problems;

  char separator() const { return layout.separator; }

  void units(std::int64_t figure) {
    appendRegisterUnits(out, figure, layout.currency, separator(), layout.mark);
  }

  // The group's column as written, made once a block: every row repeats it.
  std::string key{};

  // The group's column, then the rate's; own: the summary's own rows.
  void labels(std::string_view group, std::string_view name, bool own) {
    if (!layout.groupColumn.empty()) {
      if (key.empty()) {
        appendCsvField(key, own ? std::string(group) : writtenKey(group), separator());
        key += separator();
      }
      out += key;
    }
    appendCsvField(out, name, separator());
  }

  void count(std::int64_t records) {
    if (records <= kMostCount) out += std::to_string(records);
  }

  void row(std::string_view group, bool own, std::string_view name, const Sums& sum,
           const std::optional<UnitAmounts>& split) {
    labels(group, name, own);
    out += separator();
    count(sum.records);
    const std::optional<UnitAmounts> figures = figuresOf(sum);
    for (int i = 0; i < 3; ++i) {
      out += separator();
      if (figures) units(i == 0 ? figures->total : i == 1 ? figures->taxable : figures->vat);
    }
    for (int i = 0; i < 2; ++i) {
      out += separator();
      if (split) units(i == 0 ? split->taxable : split->vat);
    }
    out += '\n';
  }

  // The rows of one group by rate, then its "tutte"; own: the block over
  // all groups.
  void block(std::string_view group, bool own, const RateSums& sums) {
    Sums all;
    Sums splitSums;        // the rates' splits, summed as exactly
    bool unsplit = false;  // a rate's total could not be split: already said
    key.clear();
    const std::string in = layout.groupColumn.empty() ? "" : " di " + std::string(group);
    for (const auto& [rate, sum] : sums) {
      std::optional<UnitAmounts> split;
      const std::string name = rateCodeName(rate, layout.mark);
      const auto where = [&, exempt = isExempt(rate)] {
        return (exempt ? " (" + name + ")" : " al " + name + "%") + in;
      };
      const std::optional<UnitAmounts> figures = figuresOf(sum);
      if (sum.records > kMostCount) {
        problems.push_back("riepilogo: il numero delle righe" + where() + " supera il limite");
      } else if (!figures) {
        problems.push_back("riepilogo: una somma" + where() + " supera il limite");
      } else if (!(split = splitOfTotal(figures->total, rate, layout))) {
        problems.push_back("riepilogo: il totale" + where() + " e' troppo grande per dividerlo");
      }
      unsplit = unsplit || !split;
      row(group, own, name, sum, split);
      addWritten(all, sum);
      if (split) add(splitSums, *split);
      splitSums.unknown = splitSums.unknown || !split;
    }
    const std::optional<UnitAmounts> splits = figuresOf(splitSums);
    if (all.records > kMostCount) {
      problems.push_back("riepilogo: il numero di tutte le righe" + in + " supera il limite");
    } else if (!figuresOf(all)) {
      problems.push_back("riepilogo: una somma di tutte le righe" + in + " supera il limite");
    } else if (!splits && !unsplit) {
      problems.push_back("riepilogo: le divisioni di tutte le righe" + in + " superano il limite");
    }
    row(group, own, kAllRates, all, splits);
  }
};

}  // namespace

bool addCount(std::int64_t& count, std::int64_t more) {
  if (count > kMostCount || more > kMostCount - count) {
    count = kMostCount + 1;
    return false;
  }
  count += more;
  return true;
}

void add(Sums& sums, const UnitAmounts& units) {
  if (!addCount(sums.records, 1) || sums.unknown) return;
  sums.total += units.total;
  sums.taxable += units.taxable;
  sums.vat += units.vat;
}

void add(Sums& sums, const Sums& more) {
  sums.unknown = sums.unknown || more.unknown;
  if (!addCount(sums.records, more.records) || sums.unknown) return;
  sums.total += more.total;
  sums.taxable += more.taxable;
  sums.vat += more.vat;
}

std::optional<UnitAmounts> figuresOf(const Sums& sums) {
  if (sums.unknown || sums.records > kMostCount || !withinSum(sums.total) ||
      !withinSum(sums.taxable) || !withinSum(sums.vat))
    return std::nullopt;
  return UnitAmounts{.total = static_cast<std::int64_t>(sums.total),
                     .vat = static_cast<std::int64_t>(sums.vat),
                     .taxable = static_cast<std::int64_t>(sums.taxable)};
}

void add(SummaryTable& table, const SummaryTable& more) {
  for (const auto& [key, rates] : more.groups) {
    RateSums& into = table.groups[key];
    for (const auto& [rate, sum] : rates) add(into[rate], sum);
  }
  addCount(table.refused, more.refused);
}

std::string writtenKey(std::string_view key) {
  return needsMark(key) ? kKeyMark + std::string(key) : std::string(key);
}

std::string keyOfWritten(std::string_view written) {
  if (!written.empty() && written[0] == kKeyMark) written.remove_prefix(1);
  return std::string(written);
}

bool rateOfName(std::string_view name, DecimalMark mark, RateKey& rate) {
  const ParsedNumber parsed = parseRateCode(name);
  if (!parsed.ok || rateCodeName(static_cast<RateKey>(parsed.units), mark) != name) return false;
  rate = static_cast<RateKey>(parsed.units);
  return true;
}

std::string_view methodName(SplitMethod method) {
  return method == SplitMethod::kForm ? "modulo" : "registro";
}

std::string summaryHeader(const SummaryLayout& layout) {
  std::string out;
  if (!layout.groupColumn.empty()) {
    appendCsvField(out, layout.groupColumn, layout.separator);
    out += layout.separator;
  }
  for (std::size_t i = 0; i < std::size(kSummaryNames); ++i) {
    if (i > 0) out += layout.separator;
    out += kSummaryNames[i];
  }
  return out;
}

void SummaryWriter::begin() {
  out += summaryHeader(layout);
  out += '\n';
}

void SummaryWriter::group(std::string_view key, const RateSums& rates) {
  Writer writer{layout, out, problems};
  anyGroup = true;
  if (layout.groupColumn.empty()) {
    writer.block({}, true, rates);
    return;
  }
  writer.block(key, false, rates);
  for (const auto& [rate, sum] : rates) addWritten(all[rate], sum);
}

void SummaryWriter::groupAsWritten(const RateSums& rates, std::string_view text) {
  anyGroup = true;
  out += text;
  if (layout.groupColumn.empty()) return;
  for (const auto& [rate, sum] : rates) addWritten(all[rate], sum);
}

void SummaryWriter::finish(std::int64_t refused) {
  Writer writer{layout, out, problems};
  if (!layout.groupColumn.empty()) {
    writer.block(kAllGroups, true, all);
  } else if (!anyGroup) {
    writer.block({}, true, RateSums{});
  }
  if (refused > kMostCount)
    problems.push_back("riepilogo: il numero delle scartate supera il limite");
  writer.labels(kAllGroups, kRefusedRow, true);
  out += layout.separator;
  writer.count(refused);
  out.append(5, layout.separator);
  out += '\n';
  writer.labels(kAllGroups, kMethodRow, true);
  out += layout.separator;
  out += methodName(layout.method);
  out += '\n';
}

void writeSummaryTable(const SummaryTable& table, const SummaryLayout& layout, std::string& out,
                       std::vector<std::string>& problems) {
  SummaryWriter writer{layout, out, problems};
  writer.begin();
  if (layout.groupColumn.empty()) {
    const auto only = table.groups.find(std::string_view());
    if (only != table.groups.end()) writer.group({}, only->second);
  } else {
    for (const auto& [key, rates] : table.groups) writer.group(key, rates);
  }
  writer.finish(table.refused);
}

}  // namespace velmorantis
