// Summaries read back as writeSummaryTable writes them, one after another
// in a stream, each checked against the summary its figures make and added
// to the union of all.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "books/record_period.hpp"
#include "books/summary_table.hpp"

namespace velmorantis {

// What every summary read must have been written with: the layout, and
// for a summary by period the kind of its periods.
struct SummaryExpectation {
  SummaryLayout layout;
  std::optional<PeriodKind> period;
  bool anyGroupName = false;  // grouped by a field's number: its name is the first summary's
};

struct SummaryReader {
  explicit SummaryReader(SummaryExpectation expectation) : expected(std::move(expectation)) {}

  SummaryExpectation expected;
  SummaryTable total;  // the union of the summaries read whole
  long summaries = 0;  // how many were read whole

  // Takes one record of a stream (its text without the line end, and its
  // line); false with why ("riga N: ...") when the summary is written with
  // another method or grouping, or is damaged.
  bool take(std::string_view record, long line, std::string& why);
  // At the end of a stream: false with why when a summary was cut short,
  // or when the stream held none.
  bool finish(long line, std::string& why);

  // The summary read whole checked against the one its figures make, and
  // added to the total.
  bool check(long line, std::string& why);

  // The summary being read.
  enum class Stage { kHeader, kRows, kMethod } stage = Stage::kHeader;
  std::vector<std::pair<long, std::string>> records;  // its records, for the check
  // Its groups' rows in order, each with the line it begins on.
  struct Block {
    std::string key;  // as written: the block over all groups is the one unmarked "tutti"
    long line = 0;
    RateSums rates;
  };
  std::vector<Block> blocks;
  std::optional<Block> current;  // the group being read
  std::int64_t refused = 0;
  long summariesBefore = 0;  // summaries read whole before this stream
};

// The figures of a summary, "1220,00", "-12,20", "1220" in Lire, in units.
bool summaryUnits(std::string_view text, Currency currency, std::int64_t& units);

}  // namespace velmorantis
