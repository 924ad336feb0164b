#include "cli/merge_mode.hpp"

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <set>
#include <system_error>

#include "books/list_io.hpp"
#include "books/summary_reader.hpp"
#include "books/summary_runs.hpp"
#include "cli/descriptor_streams.hpp"
#include "cli/messages.hpp"
#include "cli/standard_streams.hpp"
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
    expected.anyGroupName = allDigits(line.groupColumn);
  }
  return expected;
}

// A scratch file as the runs' store; opened at the first write, so that
// a merge refused before any group is read needs none.
struct ScratchStore {
  int fd = -1;
  int error = 0;  // why the first write or read failed
  ScratchStore() = default;
  ScratchStore(const ScratchStore&) = delete;
  ScratchStore& operator=(const ScratchStore&) = delete;
  ~ScratchStore() {
    if (fd >= 0) closeDescriptor(fd);
  }

  bool write(std::string_view bytes, std::uint64_t at) {
    if (fd < 0 && (fd = openScratchFile()) < 0) return failed();
    while (!bytes.empty()) {
      const long wrote = writeDescriptorAt(fd, bytes.data(), bytes.size(), at);
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) return failed();
      bytes.remove_prefix(static_cast<std::size_t>(wrote));
      at += static_cast<std::uint64_t>(wrote);
    }
    return true;
  }

  long read(char* buffer, std::size_t size, std::uint64_t at) {
    for (;;) {
      const long got = readDescriptorAt(fd, buffer, size, at);
      if (got >= 0 || errno != EINTR) {
        if (got < 0) failed();
        return got;
      }
    }
  }

  bool failed() {
    if (error == 0) error = errno != 0 ? errno : EIO;
    return false;
  }

  // Why the runs could not be kept or read back: the system's failure,
  // or bytes read back not as written.
  std::string problem() const {
    return "un file temporaneo per l'unione: " + systemReason(error != 0 ? error : EIO);
  }
};

}  // namespace

int mergeSummaries(const CommandLine& line, Currency currency, int in, int out, int err) {
  const ListSignals signals;
  DescriptorStreams descriptors{in, out, err};
  ListIo io(descriptorStreams(descriptors));
  SummaryReader reader(expectationOf(line, currency));
  // Each summary's groups, once checked, go to a run of their own; the
  // runs are merged once every summary has been read whole, so that a
  // refused one still stops the merge before any output.
  ScratchStore scratch;
  RunStore store{
      .write = [&](std::string_view bytes, std::uint64_t at) { return scratch.write(bytes, at); },
      .read = [&](char* buffer, std::size_t size,
                  std::uint64_t at) { return scratch.read(buffer, size, at); }};
  RunWriter runs{.store = store};
  std::vector<SummaryRun> done;
  keepGroupsAsRuns(reader, runs, done);
  const auto refuse = [&](const std::string& message) {
    reportProgram(io, message);
    io.rows.clear();
    finishList(io);
    return kStatusUsage;
  };
  std::set<std::string> named;
  for (const std::string& file : line.mergeFiles) {
    const bool standard = file == kStandardInput;
    const std::string name = standard ? "standard input" : file;
    if (!standard && isFolder(file)) return refuse(name + ": e' una cartella, non un riepilogo");
    // Standard input twice reads on where it left off; a file twice is
    // added twice, which may be meant but is more often a slip.
    if (!standard && !named.insert(file).second)
      reportProgram(io, name + ": dato piu' di una volta: le sue somme si contano ogni volta");
    descriptors.in = standard ? in : openInputFile(file);
    if (descriptors.in < 0) return refuse(name + ": " + systemReason(errno));
    RecordReader records;
    records.quoted = true;
    records.separator = line.separator;
    records.longest = kLongestSummaryLine;
    std::string why;
    const auto tooLong = [&](long at) {
      why = "riga " + std::to_string(at) + ": record troppo lungo";
      return false;
    };
    readRecords(
        io, records, [] {},
        [&](const Record& record, std::string_view) {
          if (record.tooLong) return tooLong(record.line);
          if (record.unclosed) {
            why = "riga " + std::to_string(record.line) +
                  ": un campo tra virgolette non si chiude prima della fine";
            return false;
          }
          return reader.take(record.text, record.line, why);
        },
        // The reader hands a record past the limit over at once, not at its
        // line end, which may never come (/dev/zero).
        [] { return true; });
    const bool read = !io.anyBad;  // a read that failed has been reported
    if (!standard) closeDescriptor(descriptors.in);
    if (read && why.empty()) reader.finish(records.lines, why);
    if (!read || !why.empty()) {
      if (why.empty()) {
        io.rows.clear();
        finishList(io);
        return kStatusUsage;
      }
      return refuse(name + ": " + why);
    }
  }
  closeRuns(runs, done);
  if (runs.failed) return refuse(scratch.problem());
  std::vector<std::string> problems;
  SummaryWriter writer{reader.expected.layout, io.rows, problems};
  writer.begin();
  if (!writeMergedRuns(runs, std::move(done), writer, [&] { return rowsWritten(io); })) {
    if (io.failed) return finishList(io);
    // Rows may be out already: the failure is said, and the status is 1.
    reportProgram(io, scratch.problem());
    io.anyBad = true;
    return finishList(io);
  }
  writer.finish(reader.total.refused);
  for (const std::string& problem : problems) reportProgram(io, problem);
  // As the whole register's summary would: 1 when a record was refused.
  if (!problems.empty() || reader.total.refused > 0) io.anyBad = true;
  return finishList(io);
}

}  // namespace velmorantis
