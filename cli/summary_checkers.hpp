// The summaries of a merge checked beside its reading: each summary of
// the streams read goes whole to one of a few workers, in batches of its
// records, while the next is read, and each worker keeps the groups it
// checked as runs in a scratch file of its own. The verdicts are taken in
// the streams' order, so that what a merge says and refuses is what
// reading the summaries one after another says.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "books/list_io.hpp"
#include "books/summary_reader.hpp"
#include "books/summary_runs.hpp"

namespace velmorantis {

// A scratch file as a store of runs; opened at the first write, so that a
// merge refused before any group is checked needs none.
struct ScratchStore {
  int fd = -1;
  // Why the first write or read failed; the spool is read by workers.
  std::atomic<int> error{0};
  void failed();
  RunStore store;

  ScratchStore();
  ScratchStore(const ScratchStore&) = delete;
  ScratchStore& operator=(const ScratchStore&) = delete;
  ~ScratchStore();

  bool write(std::string_view bytes, std::uint64_t at);
  long read(char* buffer, std::size_t size, std::uint64_t at);
  // Why the runs could not be kept or read back: the system's failure,
  // or bytes read back not as written.
  std::string problem() const;
};

// What became of one summary of a stream, or of a stream without one.
struct SummaryVerdict {
  std::size_t stream = 0;  // the stream's place among those read
  bool refused = false;
  std::string why;  // once refused: "riga N: ...", or the scratch file's problem
  std::int64_t refusedRecords = 0;
  bool scratch = false;  // refused for the scratch file, not the summary
};

struct SummaryCheckers {
  // workers 0: every summary checked in the reading's own thread.
  SummaryCheckers(const SummaryExpectation& expectation, unsigned workers);
  ~SummaryCheckers();
  SummaryCheckers(const SummaryCheckers&) = delete;
  SummaryCheckers& operator=(const SummaryCheckers&) = delete;

  void beginStream(std::size_t stream);
  // One record of the stream; false once reading should stop: the record
  // was not read whole, or a summary has been refused.
  bool take(const Record& record);
  // The stream's end, its lines counted.
  void endStream(long lines);

  // Whether a summary checked so far was refused.
  bool anyRefused() const;
  // Once every summary taken is checked: the first refused, in the
  // streams' order, or null.
  const SummaryVerdict* firstRefused();
  // Once every summary is checked and none refused: the runs of their
  // groups, the records their summaries refused, and a worker's scratch
  // file that failed (or null).
  std::vector<SummaryRun> runs();
  // What the summaries were written with: the first summary's grouping.
  const SummaryExpectation& expectation() const;
  std::int64_t refusedRecords() const;
  const ScratchStore* failedScratch() const;

  struct State;
  std::unique_ptr<State> state;
};

// How many workers check a merge's summaries on this machine.
unsigned summaryCheckWorkers();

}  // namespace velmorantis
