// A register's summary as data: counts and sums per rate, in groups (a
// period, an invoice) or in one, and the records refused; and its text,
// which a summary of a register and a merge of summaries both write.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "arithmetic/derivation.hpp"
#include "cli/group_order.hpp"

namespace velmorantis {

// Hundredths of a percent; 0 for an exempt row.
using RateKey = int;

// The good records of a rate and the sums of their three figures.
struct Sums {
  std::int64_t records = 0;
  UnitAmounts units;
  bool overflow = false;  // a sum passed 64 bits: its figures are not written
};

// Adds one record's figures, or the counts and sums of another.
void add(Sums& sums, const UnitAmounts& units);
void add(Sums& sums, const Sums& more);

using RateSums = std::map<RateKey, Sums>;

struct SummaryTable {
  // By group key in their order; one group of key "" when not grouped.
  std::map<std::string, RateSums, KeyOrder> groups;
  std::int64_t refused = 0;  // the records refused
};

// Adds every count and sum of more, group by group and rate by rate.
void add(SummaryTable& table, const SummaryTable& more);

// How a summary is written: its separator, currency and method, and the
// name of its first column when grouped (empty: not grouped).
struct SummaryLayout {
  char separator = ';';
  Currency currency = Currency::kEuro;
  SplitMethod method = SplitMethod::kForm;
  std::string groupColumn;
};

// The words of the summary's rows.
inline constexpr std::string_view kAllRates = "tutte";
inline constexpr std::string_view kAllGroups = "tutti";
inline constexpr std::string_view kRefusedRow = "scartate";
inline constexpr std::string_view kMethodRow = "metodo";
inline constexpr std::string_view kPeriodColumn = "periodo";  // the first column by period

// "22", "4,50", "esente": a rate as the summary names it, and back.
std::string rateName(RateKey rate);
bool rateOfName(std::string_view name, RateKey& rate);

// The name of a method as --metodo takes it.
std::string_view methodName(SplitMethod method);

// The header line of a summary, without its line end.
std::string summaryHeader(const SummaryLayout& layout);

// Appends the whole summary (header first, a line end after each row) to
// out; each sum that passed the limit and each total too large to split
// goes to problems, in Italian, and its figures stay empty.
void writeSummaryTable(const SummaryTable& table, const SummaryLayout& layout, std::string& out,
                       std::vector<std::string>& problems);

}  // namespace velmorantis
