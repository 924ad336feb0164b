// Summaries' groups as runs: each summary's groups in key order, kept as
// bytes in a store (a file of the program's own), then merged in key
// order group by group, so that a merge of summaries holds one group of
// each and never the whole, however many groups and summaries there are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "books/summary_reader.hpp"
#include "books/summary_table.hpp"

namespace velmorantis {

// A group's rates as a run holds them: in the order of their codes, each once.
using GroupRates = std::vector<std::pair<RateKey, Sums>>;

// Where runs are kept: bytes written and read at offsets. write is false,
// and read -1, when the system failed (errno tells why); read gives the
// bytes read, 0 past the end.
struct RunStore {
  std::function<bool(std::string_view bytes, std::uint64_t at)> write;
  std::function<long(char* buffer, std::size_t size, std::uint64_t at)> read;
};

// The bytes of one run in its store.
struct SummaryRun {
  const RunStore* store = nullptr;
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
};

// Groups appended to the store in runs, a block at a time.
struct RunWriter {
  RunStore& store;
  std::uint64_t size = 0;  // the store's bytes, written and pending
  std::string pending{};
  std::uint64_t runBegin = 0;
  bool open = false;    // a run has begun and not ended
  bool failed = false;  // a write failed: the store is no good

  // Starts a run; its groups must come in key order.
  void begin();
  // A group, with its rows' text as SummaryWriter writes them (or none).
  void group(std::string_view key, const RateSums& rates, std::string_view text);
  void group(std::string_view key, const GroupRates& rates, std::string_view text);
  // The run since begin, its bytes all written unless failed.
  SummaryRun end();
  bool flush();
};

// The groups of runs merged in key order: each key once, with the sums of
// every run's group of that key, handed to each (false: stop, and false
// back) with the group's text when one run alone had the key. False too when the store failed, or a
// run's bytes are not as writer wrote them. Many runs are merged in rounds of a few hundred, into
// runs appended by writer, so that memory stays bounded.
using EachGroup =
    std::function<bool(std::string_view key, const GroupRates& rates, std::string_view text)>;
bool mergeRuns(RunWriter& writer, std::vector<SummaryRun> runs, const EachGroup& each);

// A reader's checked groups handed to writer, each summary's as a run of
// its own, into runs; closeRuns ends the last once reading is done.
void keepGroupsAsRuns(SummaryReader& reader, RunWriter& writer, std::vector<SummaryRun>& runs);
void closeRuns(RunWriter& writer, std::vector<SummaryRun>& runs);

// The runs merged into summary, group by group; a group one run alone
// had is copied as its check wrote it. After each group, more() (false:
// stop). False when stopped or the store failed.
bool writeMergedRuns(RunWriter& writer, std::vector<SummaryRun> runs, SummaryWriter& summary,
                     const std::function<bool()>& more);

}  // namespace velmorantis
