#include "cli/merge_mode.hpp"

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <system_error>

#include "books/list_io.hpp"
#include "books/summary_reader.hpp"
#include "books/summary_runs.hpp"
#include "cli/descriptor_streams.hpp"
#include "cli/messages.hpp"
#include "cli/standard_streams.hpp"
#include "cli/summary_checkers.hpp"
#include "text/ascii.hpp"

namespace velmorantis {

namespace {

constexpr std::string_view kStandardInput = "-";

// A summary's line: a key as long as a register's record, and figures.
constexpr std::size_t kLongestSummaryLine = 1 << 20;

// Whether name is a folder, which opens on some systems and is refused
// as a read, on others refused as it opens, neither naming it.
bool isFolder(const std::string& name) {
  std::error_code error;
  return std::filesystem::is_directory(
      std::filesystem::path(std::u8string(name.begin(), name.end())), error);
}

// What the summaries must have been written with, from the options.
SummaryExpectation expectationOf(const CommandLine& line, Currency currency) {
  SummaryExpectation expected;
  expected.layout = {.separator = line.separator,
                     .currency = currency,
                     .method = line.method,
                     .mark = decimalMarkOf(line),
                     .groupColumn = {}};
  if (line.period) {
    expected.layout.groupColumn = std::string(kPeriodColumn);
    expected.period = line.period;
  } else if (!line.groupColumn.empty()) {
    expected.layout.groupColumn = line.groupColumn;
    // A column given as a number, such as 3, says where it stands and not what it is called, hence
    // the flag; a name leaves it false.
    expected.anyGroupName = allDigits(line.groupColumn);
  }
  return expected;
}

}  // namespace

int mergeSummaries(const CommandLine& line, Currency currency, int in, int out, int err) {
  const ListSignals signals;
  DescriptorStreams descriptors{in, out, err};
  ListIo io(descriptorStreams(descriptors));
  const SummaryExpectation expected = expectationOf(line, currency);
  // Each summary is checked as it is read, its groups kept as runs; the
  // runs are merged once every summary has been read whole, so that a
  // refused one still stops the merge before any output.
  SummaryCheckers checkers(expected, summaryCheckWorkers());
  const auto nameOf = [&](std::size_t stream) {
    const std::string& file = line.mergeFiles[stream];
    return file == kStandardInput ? std::string("standard input") : file;
  };
  const auto refuse = [&](const std::string& message) {
    reportProgram(io, message);
    io.rows.clear();
    finishList(io);
    return kStatusUsage;
  };
  // A summary refused before this point comes first, as reading them one
  // after another would have stopped there.
  const auto refusedBefore = [&]() -> std::optional<std::string> {
    if (const SummaryVerdict* refused = checkers.firstRefused())
      return refused->scratch ? refused->why : nameOf(refused->stream) + ": " + refused->why;
    return std::nullopt;
  };
  // Once the reading stopped: a summary refused, or the spool that failed.
  const auto whyStopped = [&] {
    if (const auto earlier = refusedBefore()) return *earlier;
    const ScratchStore* scratch = checkers.failedScratch();
    return scratch != nullptr ? scratch->problem() : ScratchStore().problem();
  };
  std::set<std::string> named;
  for (std::size_t stream = 0; stream < line.mergeFiles.size(); ++stream) {
    const std::string& file = line.mergeFiles[stream];
    const bool standard = file == kStandardInput;
    const std::string name = nameOf(stream);
    if (!standard && isFolder(file)) {
      if (const auto earlier = refusedBefore()) return refuse(*earlier);
      return refuse(name + ": e' una cartella, non un riepilogo");
    }
    // Standard input twice reads on where it left off; a file twice is
    // added twice, which may be meant but is more often a slip.
    if (!standard && !named.insert(file).second) {
      if (const auto earlier = refusedBefore()) return refuse(*earlier);
      reportProgram(io, name + ": dato piu' di una volta: le sue somme si contano ogni volta");
    }
    descriptors.in = standard ? in : openInputFile(file);
    if (descriptors.in < 0) {
      const int error = errno;
      if (const auto earlier = refusedBefore()) return refuse(*earlier);
      return refuse(name + ": " + systemReason(error));
    }
    RecordReader records;
    records.quoted = true;
    records.separator = line.separator;
    records.longest = kLongestSummaryLine;
    checkers.beginStream(stream);
    bool whole = true;
    readRecords(
        io, records, [] {},
        [&](const Record& record, std::string_view) { return whole = checkers.take(record); },
        // The reader hands a record past the limit over at once, not at its
        // line end, which may never come (/dev/zero).
        [] { return true; });
    const bool read = !io.anyBad;  // a read that failed has been reported
    if (!standard) closeDescriptor(descriptors.in);
    if (!read) {
      checkers.firstRefused();  // every worker done
      io.rows.clear();
      finishList(io);
      return kStatusUsage;
    }
    if (whole) checkers.endStream(records.lines);
    // Waiting for the summaries to be checked only once one was refused,
    // or a record stopped the reading.
    if (!whole || checkers.anyRefused()) return refuse(whyStopped());
  }
  if (const auto earlier = refusedBefore()) return refuse(*earlier);
  if (const ScratchStore* scratch = checkers.failedScratch()) return refuse(scratch->problem());
  std::vector<std::string> problems;
  SummaryWriter writer{checkers.expectation().layout, io.rows, problems};
  // Many runs are merged in rounds, into runs of a scratch file of the merge's own.
  ScratchStore rounds;
  RunWriter roundRuns{.store = rounds.store};
  writer.begin();
  if (!writeMergedRuns(roundRuns, checkers.runs(), writer, [&] { return rowsWritten(io); })) {
    if (io.failed) return finishList(io);
    // Rows may be out already: the failure is said, and the status is 1.
    const ScratchStore* failed = checkers.failedScratch();
    reportProgram(io, (failed != nullptr ? *failed : rounds).problem());
    io.anyBad = true;
    return finishList(io);
  }
  const std::int64_t refused = checkers.refusedRecords();
  writer.finish(refused);
  for (const std::string& problem : problems) reportProgram(io, problem);
  // As the whole register's summary would: 1 when a record was refused.
  if (!problems.empty() || refused > 0) io.anyBad = true;
  return finishList(io);
}

}  // namespace velmorantis
