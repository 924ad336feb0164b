#include "books/summary_table.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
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
// figures: the row's as written, or none.
void addWritten(Sums& into, const Sums& row, const std::optional<UnitAmounts>& figures) {
  add(into, row);
  into.unknown = into.unknown || !figures;
}

// The words of the summary's own rows, which no key may be read as.
constexpr std::string_view kOwnWords[] = {kAllGroups, kAllRates, kRefusedRow, kMethodRow};

// text is word in any case (word in lower case).
bool sameLetters(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (asciiLower(text[i]) != word[i]) return false;
  }
  return true;
}

// Without a copy or a call: every group's key is asked.
bool needsMark(std::string_view key) {
  if (!key.empty() && key[0] == kKeyMark) return true;
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  std::size_t from = 0;
  std::size_t to = key.size();
  while (from < to && blank(key[from])) ++from;
  while (to > from && blank(key[to - 1])) --to;
  key = key.substr(from, to - from);
  return std::any_of(std::begin(kOwnWords), std::end(kOwnWords),
                     [&](std::string_view word) { return sameLetters(key, word); });
}

// A field as appendCsvField writes it, the bytes it looks for compared in
// one pass: every group's key is written.
void appendField(std::string& out, std::string_view text, char separator) {
  for (char c : text) {
    if (c == separator || c == '"' || c == '\r' || c == '\n')
      return appendCsvField(out, text, separator);
  }
  out += text;
}

// The split of a summed total, as the method splits one total.
std::optional<UnitAmounts> splitOfTotal(std::int64_t total, RateKey rate,
                                        const SummaryLayout& layout) {
  // Nearly every row: calculateUnits's steps without the record around
  // them, which quickDerive gives whenever they come to kDone.
  if (!isExempt(rate) && total != 0) {
    UnitAmounts units;
    if (quickDerive(total < 0 ? -total : total, KnownAmount::kTotal, rate, layout.currency,
                    layout.method, kLineRange, units)) {
      if (total < 0) units = {.total = -units.total, .vat = -units.vat, .taxable = -units.taxable};
      return units;
    }
  }
  const Calculation split =
      calculateUnits(total, KnownAmount::kTotal, rate, layout.currency, layout.method);
  if (split.outcome != Calculation::kDone && split.outcome != Calculation::kNothing)
    return std::nullopt;
  return split.units;
}

// The longest row after its group's and rate's columns: the count, five
// figures each perhaps quoted, their separators and the line end.
constexpr std::size_t kLongestFigures = 1 + 20 + 5 * (1 + kMostPlainUnits + 2) + 1;
// The group's and rate's columns that go in the same buffer: nearly all.
constexpr std::size_t kShortLabels = 64;

struct Writer {
  SummaryWriter& writer;
  const SummaryLayout& layout = writer.layout;
  std::string& out = writer.out;
  std::vector<std::string>& problems = writer.problems;

  char separator() const { return layout.separator; }

  // A figure as appendRegisterUnits writes it, at at.
  const char decimal = decimalChar(layout.mark);
  const bool quoted = separator() == decimal && layout.currency != Currency::kLire;
  char* put(char* at, std::int64_t units) const {
    if (quoted) *at++ = '"';
    at = putPlainUnits(at, units, layout.currency, decimal);
    if (quoted) *at++ = '"';
    return at;
  }

  // The key made last when it is short, as nearly every one is, padded so
  // that a row copies it in one move of a fixed size.
  char shortKey[kShortLabels] = {};
  bool keyIsShort = true;

  // The group's column as written, with its separator, made once a block:
  // every row repeats it. own: the summary's own rows.
  void makeKey(std::string_view group, bool own) {
    std::string& key = writer.keyField;
    key.clear();
    keyIsShort = true;
    if (layout.groupColumn.empty()) return;
    if (!own && needsMark(group)) {
      appendCsvField(key, writtenKey(group), separator());
    } else {
      appendField(key, group, separator());
    }
    key += separator();
    keyIsShort = key.size() <= kShortLabels;
    if (keyIsShort) std::copy(key.begin(), key.end(), shortKey);
  }

  // The name of a rate, made once for all the groups.
  SummaryWriter::RateName& nameOf(RateKey rate) {
    constexpr int kDirect = 1 << 16;  // every code a register reads is far below
    const int order = rateCodeOrder(rate);
    const bool direct = order >= 0 && order < kDirect;
    if (direct) {
      const auto at = static_cast<std::size_t>(order);
      if (at < writer.nameAt.size() && writer.nameAt[at] != 0)
        return writer.names[writer.nameAt[at] - 1];
    } else {
      for (SummaryWriter::RateName& known : writer.names) {
        if (known.rate == rate) return known;
      }
    }
    SummaryWriter::RateName name{.rate = rate, .name = rateCodeName(rate, layout.mark)};
    appendCsvField(name.field, name.name, separator());
    writer.names.push_back(std::move(name));
    if (direct) {
      const auto at = static_cast<std::size_t>(order);
      if (at >= writer.nameAt.size()) writer.nameAt.resize(at + 1, 0);
      writer.nameAt[at] = static_cast<std::uint32_t>(writer.names.size());
    }
    return writer.names.back();
  }

  // One row after the key made last: the rate's column (field, as written)
  // and the figures, made in place and appended once. A split the same as
  // the figures (a rate of one record, mostly) is copied from them.
  void row(std::string_view field, const Sums& sum, const std::optional<UnitAmounts>& figures,
           const std::optional<UnitAmounts>& split) {
    const std::string& key = writer.keyField;
    char text[kShortLabels + kShortLabels + kLongestFigures];
    char* at = text;
    if (keyIsShort && field.size() <= kShortLabels) {
      std::memcpy(at, shortKey, kShortLabels);
      at += key.size();
      for (char c : field) *at++ = c;
    } else {
      out += key;
      out += field;
    }
    *at++ = separator();
    if (sum.records >= 0 && sum.records < 10) {
      *at++ = static_cast<char>('0' + sum.records);  // most rows: one record or a few
    } else if (sum.records <= kMostCount) {
      at = std::to_chars(at, text + sizeof text, sum.records).ptr;
    }
    *at++ = separator();
    if (figures) at = put(at, figures->total);
    *at++ = separator();
    const char* const taxable = at;
    if (figures) at = put(at, figures->taxable);
    const char* const taxableEnd = at;
    *at++ = separator();
    const char* const vat = at;
    if (figures) at = put(at, figures->vat);
    const char* const vatEnd = at;
    *at++ = separator();
    if (split && figures && split->taxable == figures->taxable) {
      at = std::copy(taxable, taxableEnd, at);
    } else if (split) {
      at = put(at, split->taxable);
    }
    *at++ = separator();
    if (split && figures && split->vat == figures->vat) {
      at = std::copy(vat, vatEnd, at);
    } else if (split) {
      at = put(at, split->vat);
    }
    *at++ = '\n';
    out.append(text, static_cast<std::size_t>(at - text));
  }

  // The rows of one group by rate (pairs of a code and its sums, in the
  // codes' order), then its "tutte"; own: the block over all groups;
  // intoAll: each rate added to its sums over all groups.
  template <typename Rates>
  void block(std::string_view group, bool own, const Rates& rates, bool intoAll) {
    Sums all;
    Sums splitSums;        // the rates' splits, summed as exactly
    bool unsplit = false;  // a rate's total could not be split: already said
    makeKey(group, own);
    // Where a problem is, made only when there is one.
    const auto in = [&] {
      return layout.groupColumn.empty() ? std::string() : " di " + std::string(group);
    };
    for (const auto& [rate, sum] : rates) {
      std::optional<UnitAmounts> split;
      SummaryWriter::RateName& name = nameOf(rate);
      const auto where = [&, exempt = isExempt(rate)] {
        return (exempt ? " (" + name.name + ")" : " al " + name.name + "%") + in();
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
      row(name.field, sum, figures, split);
      addWritten(all, sum, figures);
      if (intoAll) {
        if (name.all == nullptr) name.all = &writer.all[rate];
        addWritten(*name.all, sum, figures);
      }
      if (split) add(splitSums, *split);
      splitSums.unknown = splitSums.unknown || !split;
    }
    const std::optional<UnitAmounts> splits = figuresOf(splitSums);
    const std::optional<UnitAmounts> figures = figuresOf(all);
    if (all.records > kMostCount) {
      problems.push_back("riepilogo: il numero di tutte le righe" + in() + " supera il limite");
    } else if (!figures) {
      problems.push_back("riepilogo: una somma di tutte le righe" + in() + " supera il limite");
    } else if (!splits && !unsplit) {
      problems.push_back("riepilogo: le divisioni di tutte le righe" + in() +
                         " superano il limite");
    }
    if (writer.allRatesField.empty()) appendCsvField(writer.allRatesField, kAllRates, separator());
    row(writer.allRatesField, all, figures, splits);
  }

  // A row of the summary's own after the block over all: its name, then text.
  void ownRow(std::string_view name, std::string_view text) {
    makeKey(kAllGroups, true);
    out += writer.keyField;
    appendCsvField(out, name, separator());
    out += separator();
    out += text;
    out += '\n';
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
  anyGroup = true;
  Writer writer{*this};
  if (layout.groupColumn.empty()) return writer.block({}, true, rates, false);
  writer.block(key, false, rates, true);
}

void SummaryWriter::groupRates(std::string_view key,
                               std::span<const std::pair<RateKey, Sums>> rates) {
  anyGroup = true;
  Writer writer{*this};
  if (layout.groupColumn.empty()) return writer.block({}, true, rates, false);
  writer.block(key, false, rates, true);
}

void SummaryWriter::groupAsWritten(std::span<const std::pair<RateKey, Sums>> rates,
                                   std::string_view text) {
  anyGroup = true;
  out += text;
  if (layout.groupColumn.empty()) return;
  for (const auto& [rate, sum] : rates) addWritten(all[rate], sum, figuresOf(sum));
}

void SummaryWriter::finish(std::int64_t refused) {
  Writer writer{*this};
  if (!layout.groupColumn.empty()) {
    writer.block(kAllGroups, true, all, false);
  } else if (!anyGroup) {
    writer.block({}, true, RateSums{}, false);
  }
  if (refused > kMostCount)
    problems.push_back("riepilogo: il numero delle scartate supera il limite");
  std::string count;
  if (refused <= kMostCount) count = std::to_string(refused);
  count.append(5, layout.separator);
  writer.ownRow(kRefusedRow, count);
  writer.ownRow(kMethodRow, methodName(layout.method));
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
