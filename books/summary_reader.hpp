// Summaries read back as writeSummaryTable writes them, one after another in a
// stream, each checked group by group against the summary its figures
// make, and handed on or added to the union of all.
#pragma once

#include <functional>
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
  // The check's writer refers to the reader's own members.
  SummaryReader(const SummaryReader&) = delete;
  SummaryReader& operator=(const SummaryReader&) = delete;

  SummaryExpectation expected;
  // The union of the summaries read whole, unless groups are handed to
  // onGroup instead; its count of refused records is kept either way.
  SummaryTable total;
  long summaries = 0;  // how many were read whole
  // When set, each group of a summary once it is checked, by its key, in
  // the summary's order, with its rows' text as SummaryWriter writes them
  // (empty when they said a problem); the groups of a summary refused
  // later have been handed on too. Then nothing of the groups is held.
  std::function<void(std::string_view key, const RateSums& rates, std::string_view text)> onGroup;

  // Takes one record of a stream (its text without the line end, and its
  // line); false with why ("riga N: ...") when the summary is written with
  // another method or grouping, or is damaged.
  bool take(std::string_view record, long line, std::string& why);
  // At the end of a stream: false with why when a summary was cut short,
  // or when the stream held none.
  bool finish(long line, std::string& why);

  // The rows since the last check against those that written makes; at
  // the summary's end, its last rows, and the summary added to the total.
  bool check(long line, std::string& why);

  // The summary being read.
  enum class Stage { kHeader, kRows, kMethod } stage = Stage::kHeader;
  // Its records not yet checked: the header and a group's rows, or the
  // rows over all groups to the end: their texts one after another, and
  // each one's line and size.
  std::string recordText;
  std::vector<std::pair<long, std::size_t>> records;
  void keepRecord(std::string_view record, long line);
  void clearRecords();
  // A record's fields, and the texts of its quoted ones; their room kept
  // from one to the next.
  std::vector<std::string_view> fields;
  std::vector<std::string> quoted;
  // The rates named so far, and their codes, and the rate a row's label names.
  std::vector<std::pair<std::string, RateKey>> rateNames;
  bool rateNamed(std::string_view label, RateKey& rate);
  // A group's rows, and the line they begin on.
  struct Block {
    std::string key;  // as written: the block over all groups is the one unmarked "tutti"
    long line = 0;
    RateSums rates;
  };
  std::optional<Block> current;        // the group being read
  std::optional<Block> allBlock;       // the block over all groups, once read
  std::optional<std::string> lastKey;  // the key of the group checked last
  bool allGroups = false;              // the block over all groups is being or has been read
  std::int64_t refused = 0;
  long summariesBefore = 0;  // summaries read whole before this stream
  // The summary its figures make, written group by group as they are
  // checked, and the groups read (without onGroup) till it is whole.
  std::string written;
  std::vector<std::string> writtenProblems;  // said by the merge, not the check
  std::optional<SummaryWriter> writer;
  SummaryTable table;

  // Why the summary is refused at its end, as the check found it: the
  // first group not of a period of the summary's kind, else the first row
  // not as its figures write it or out of order. A damaged summary is read
  // to its end, so that a row of another method or its own damage is said
  // first, as a check of the whole would.
  std::string wrongPeriod;
  std::string wrongRows;
  // The group just read checked, and handed on or kept.
  void checkBlock();
  // The records not yet checked against written; then none are left.
  bool compareWritten(long line, bool whole, std::string& why);
};

// What the summaries after the first must be written with, that first's
// header given: its name of the grouping holds for the others.
SummaryExpectation expectationAfter(const SummaryExpectation& expected, std::string_view header);

// Whether record is a summary's last row, "metodo", as a reader reads it:
// a reader either ends a summary at such a record or refuses it, so a
// stream's summaries can be told apart before they are read.
bool endsSummary(std::string_view record, const SummaryLayout& layout);

// The figures of a summary, "1220,00", "-12,20", "1220" in Lire, in units.
bool summaryUnits(std::string_view text, Currency currency, std::int64_t& units);

}  // namespace velmorantis
