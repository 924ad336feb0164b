/*
 * Adds amounts into sums per rate and writes them as delimited rows, the same text that the
 * summary reader rewrites and compares, so a change of format here changes what can be read back.
 * Each rate's total is also split again as one amount, beside the added figures. Overflow stays
 * with a sum through later additions; the writer then leaves its figures blank and describes it in
 * problems instead of failing.
 */
#include "cli/summary_table.hpp"

#include <optional>

#include "arithmetic/amount_syntax.hpp"
#include "arithmetic/amount_text.hpp"
#include "arithmetic/summary_text.hpp"
#include "cli/register_mode.hpp"
#include "text/ascii.hpp"
#include "text/csv_field.hpp"

namespace velmorantis {

namespace {

// In the order in which Writer::row puts its fields; the reader counts on there being seven.
constexpr std::string_view kSummaryNames[] = {
    "aliquota", "righe", "totale", "imponibile", "iva", "imponibile_sul_totale", "iva_sul_totale"};
// A sum goes as far as one amount may: past that it is no figure.
// Once past it, the sum stays where it is, so that no count of records
// can carry it to the 64-bit limit.
bool addTo(std::int64_t& sum, std::int64_t value) {
  constexpr auto kMost = static_cast<std::uint64_t>(kLineRange.mostTotal);
  // A sum that crosses the limit now keeps the crossing value and is reported by the last line;
  // this test stops what comes later.
  if (magnitude(sum) > kMost) return false;
  sum += value;  // both within kLineRange: far from the 64-bit limit
  return magnitude(sum) <= kMost;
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

// Holds references only, so layout, out and problems must outlive it; it appends to out and never
// clears it.
struct Writer {
  const SummaryLayout& layout;
  std::string& out;
  std::vector<std::string>& problems;

  char separator() const { return layout.separator; }

  void units(std::int64_t figure) {
    appendRegisterUnits(out, figure, layout.currency, separator(), layout.mark);
  }

  // The group's column, then the rate's.
  void labels(std::string_view group, std::string_view name) {
    if (!layout.groupColumn.empty()) {
      appendCsvField(out, group, separator());
      out += separator();
    }
    appendCsvField(out, name, separator());
  }

  // Blank figures keep their separators, so the fields stay in place: an overflowed rate of 3
  // records has "3" and then five empty fields.
  void row(std::string_view group, std::string_view name, const Sums& sum,
           const std::optional<UnitAmounts>& split) {
    labels(group, name);
    out += separator();
    out += std::to_string(sum.records);
    for (std::int64_t figure : {sum.units.total, sum.units.taxable, sum.units.vat}) {
      out += separator();
      if (!sum.overflow) units(figure);
    }
    for (int i = 0; i < 2; ++i) {
      out += separator();
      if (split) units(i == 0 ? split->taxable : split->vat);
    }
    out += '\n';
  }

  // The rows of one group by rate, then its "tutte".
  void block(std::string_view group, const RateSums& sums) {
    Sums all;
    std::optional<UnitAmounts> splits = UnitAmounts{};
    bool unsplit = false;  // a rate's total could not be split: already said
    const std::string in = layout.groupColumn.empty() ? "" : " di " + std::string(group);
    for (const auto& [rate, sum] : sums) {
      std::optional<UnitAmounts> split;
      const std::string name = rateCodeName(rate, layout.mark);
      const std::string where = (isExempt(rate) ? " (" + name + ")" : " al " + name + "%") + in;
      if (sum.overflow) {
        problems.push_back("riepilogo: una somma" + where + " supera il limite");
      } else if (!(split = splitOfTotal(sum.units.total, rate, layout))) {
        problems.push_back("riepilogo: il totale" + where + " e' troppo grande per dividerlo");
      }
      unsplit = unsplit || !split;
      row(group, name, sum, split);
      // Added even when the rate overflowed, so that the flag reaches the totals row.
      add(all, sum);
      // The totals row adds up the rates' splits, since no one rate could split the grand total.
      // One missing or oversized part drops it for good: splits is not filled again in this block.
      if (splits && split && addTo(splits->taxable, split->taxable) &&
          addTo(splits->vat, split->vat)) {
        continue;
      }
      splits.reset();
    }
    if (all.overflow) {
      problems.push_back("riepilogo: una somma di tutte le righe" + in + " supera il limite");
    } else if (!splits && !unsplit) {
      // Said only when each rate had its split and their sum went past the limit; a rate without
      // one has its own message already.
      problems.push_back("riepilogo: le divisioni di tutte le righe" + in + " superano il limite");
    }
    row(group, kAllRates, all, splits);
  }
};

}  // namespace

// The count goes on after an overflow, but the flag, once set, short-circuits the additions.
void add(Sums& sums, const UnitAmounts& units) {
  ++sums.records;
  sums.overflow = sums.overflow || !addTo(sums.units.total, units.total) ||
                  !addTo(sums.units.taxable, units.taxable) || !addTo(sums.units.vat, units.vat);
}

void add(Sums& sums, const Sums& more) {
  sums.records += more.records;
  sums.overflow = sums.overflow || more.overflow || !addTo(sums.units.total, more.units.total) ||
                  !addTo(sums.units.taxable, more.units.taxable) ||
                  !addTo(sums.units.vat, more.units.vat);
}

void add(SummaryTable& table, const SummaryTable& more) {
  for (const auto& [key, rates] : more.groups) {
    RateSums& into = table.groups[key];
    for (const auto& [rate, sum] : rates) add(into[rate], sum);
  }
  table.refused += more.refused;
}

// The name must be exactly what rateCodeName writes for the parsed rate: another spelling of the
// same number is refused, and rate keeps its value.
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

void writeSummaryTable(const SummaryTable& table, const SummaryLayout& layout, std::string& out,
                       std::vector<std::string>& problems) {
  Writer writer{layout, out, problems};
  out += summaryHeader(layout);
  out += '\n';
  if (layout.groupColumn.empty()) {
    // With no records counted, the block still writes its totals row.
    const auto only = table.groups.find(std::string_view());
    writer.block({}, only == table.groups.end() ? RateSums{} : only->second);
  } else {
    // Each group, then the same over all groups.
    RateSums all;
    for (const auto& [key, rates] : table.groups) {
      writer.block(key, rates);
      for (const auto& [rate, sum] : rates) add(all[rate], sum);
    }
    // The reader drops this block before it rewrites a summary, as it is worked out again from the
    // groups.
    writer.block(kAllGroups, all);
  }
  writer.labels(kAllGroups, kRefusedRow);
  out += layout.separator;
  out += std::to_string(table.refused);
  // Five empty fields bring this row to the seven of a rate's row.
  out.append(5, layout.separator);
  out += '\n';
  // Last, and with two fields only: the reader takes it as the end of the summary.
  writer.labels(kAllGroups, kMethodRow);
  out += layout.separator;
  out += methodName(layout.method);
  out += '\n';
}

}  // namespace velmorantis
