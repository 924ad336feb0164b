// A register's summary as data: counts and sums per rate, in groups (a
// period, an invoice) or in one, and the records refused; and its text,
// which a summary of a register and a merge of summaries both write.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "arithmetic/amount_syntax.hpp"
#include "arithmetic/derivation.hpp"
#include "arithmetic/rate_code.hpp"
#include "books/group_order.hpp"

namespace velmorantis {

// A rate code: hundredths of a percent, an exempt row or a nature code.
using RateKey = int;

// A summary's sum goes as far as a spreadsheet keeps a figure exactly
// (15 digits), so that twice the largest amount still sums; a count as
// far as 18 digits.
inline constexpr std::int64_t kMostSum = 999'999'999'999'999;
inline constexpr std::int64_t kMostCount = 999'999'999'999'999'999;

// A sum held exactly past any limit, so that the figures of a register do
// not depend on the order of its records nor on where it is cut: at most
// kMostCount addends of at most 18 digits each, well within 127 bits.
__extension__ typedef __int128 ExactSum;

// The good records of a rate and the exact sums of their three figures.
struct Sums {
  std::int64_t records = 0;  // past kMostCount (then kMostCount + 1): not written
  ExactSum total = 0;
  ExactSum taxable = 0;
  ExactSum vat = 0;
  bool unknown = false;  // a part's sums were past their limit when written, so not known
};

// Adds one record's figures, or the counts and sums of another. Each
// count is checked against its limit before it is added; once it has
// passed it, or a sum is unknown, no more figures are added.
void add(Sums& sums, const UnitAmounts& units);
void add(Sums& sums, const Sums& more);

// The figures of sums, when the count and each sum are within their limits.
std::optional<UnitAmounts> figuresOf(const Sums& sums);

// Adds more to a count; false, and the count past kMostCount, once it
// would pass it.
bool addCount(std::int64_t& count, std::int64_t more);

// The rows of a summary in the order of their rate codes.
struct ByRateOrder {
  bool operator()(RateKey a, RateKey b) const { return rateCodeOrder(a) < rateCodeOrder(b); }
};

using RateSums = std::map<RateKey, Sums, ByRateOrder>;

struct SummaryTable {
  // By group key in their order; one group of key "" when not grouped.
  std::map<std::string, RateSums, KeyOrder> groups;
  std::int64_t refused = 0;  // the records refused; past kMostCount: not written
};

// Adds every count and sum of more, group by group and rate by rate.
void add(SummaryTable& table, const SummaryTable& more);

// How a summary is written: its separator, currency, method and decimal
// mark, and the name of its first column when grouped (empty: not grouped).
struct SummaryLayout {
  char separator = ';';
  Currency currency = Currency::kEuro;
  SplitMethod method = SplitMethod::kForm;
  DecimalMark mark = DecimalMark::kComma;
  std::string groupColumn;
};

// The words of the summary's rows.
inline constexpr std::string_view kAllRates = "tutte";
inline constexpr std::string_view kAllGroups = "tutti";
inline constexpr std::string_view kRefusedRow = "scartate";
inline constexpr std::string_view kMethodRow = "metodo";
inline constexpr std::string_view kPeriodColumn = "periodo";  // the first column by period

// The mark before a group's key that a reader could take for one of the
// summary's own rows: tutti, tutte, scartate or metodo in any case and
// between blanks, or a key that begins with the mark itself. With it the
// row alone tells a group from the summary's own, a person and a pivot
// table as well as a merge, and a merge writes the key back as it read it.
inline constexpr char kKeyMark = '\'';

// A group's key as the summary writes it, and back.
std::string writtenKey(std::string_view key);
std::string keyOfWritten(std::string_view written);

// The rate code a summary's row names ("22", "4,50", "esente", "N2.1"),
// as rateCodeName writes it with the mark; false for any other text.
bool rateOfName(std::string_view name, DecimalMark mark, RateKey& rate);

// The name of a method as a summary writes it, and the command line takes it.
std::string_view methodName(SplitMethod method);

// The header line of a summary, without its line end.
std::string summaryHeader(const SummaryLayout& layout);

// A summary written group by group as the groups come, in their order,
// so that a caller that holds them otherwise (compactly, or as streams)
// need not build a table: begin, each group's rates, then finish.
struct SummaryWriter {
  const SummaryLayout& layout;
  std::string& out;
  std::vector<std::string>& problems;
  RateSums all{};         // each rate over the groups written so far
  bool anyGroup = false;  // a group has been written

  // The header line.
  void begin();
  // One group's rows; the one group of key "" when not grouped.
  void group(std::string_view key, const RateSums& rates);
  // The same from rates held otherwise, in the order of their codes
  // (ByRateOrder), each once: a register of many groups builds no map.
  void groupRates(std::string_view key, std::span<const std::pair<RateKey, Sums>> rates);
  // A group's rows that group wrote once with no problem to say, as text:
  // copied, and its rates counted over all groups.
  void groupAsWritten(std::span<const std::pair<RateKey, Sums>> rates, std::string_view text);
  // The block over all groups (when grouped), the refused and the method.
  void finish(std::int64_t refused);

  // What a group's rows need and the next group's repeat, kept so that
  // writing one allocates nothing: a rate's name, as a problem names it
  // and as a row writes it, and its sums over all groups (in all: a
  // writer is used where it was made, never copied).
  struct RateName {
    RateKey rate = 0;
    std::string name{};
    std::string field{};
    Sums* all = nullptr;
  };
  std::vector<RateName> names{};
  std::vector<std::uint32_t> nameAt{};  // by rateCodeOrder: 1 + the place in names, 0 for none
  std::string keyField{};               // the group's column as written, with its separator
  std::string allRatesField{};          // kAllRates as a row writes it
};

// Appends the whole summary (header first, a line end after each row) to
// out; each sum that passed the limit and each total too large to split
// goes to problems, in Italian, and its figures stay empty.
void writeSummaryTable(const SummaryTable& table, const SummaryLayout& layout, std::string& out,
                       std::vector<std::string>& problems);

}  // namespace velmorantis
