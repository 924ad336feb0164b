/*
 * Joins several summaries into one: each input in turn goes through readRecords into a single
 * SummaryReader, and its total becomes rows only after the last input has been taken. The options
 * are turned into the reader's expectation first, since every input is held against it. One ListIo
 * serves the whole run, its in descriptor changed for each file, and the first fault ends the
 * merge.
 */
#include "cli/merge_mode.hpp"

#include <cerrno>

#include "cli/list_io.hpp"
#include "cli/messages.hpp"
#include "cli/standard_streams.hpp"
#include "cli/summary_reader.hpp"
#include "text/ascii.hpp"

namespace velmorantis {

namespace {

constexpr std::string_view kStandardInput = "-";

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
  ListIo io(in, out, err);
  SummaryReader reader(expectationOf(line, currency));
  for (const std::string& file : line.mergeFiles) {
    const bool standard = file == kStandardInput;
    const std::string name = standard ? "standard input" : file;
    io.in = standard ? in : openInputFile(file);
    if (io.in < 0) {
      reportProgram(io, name + ": " + systemReason(errno));
      // The result of finishList is dropped, so that a refused input ends with 2 whatever the
      // writing gives.
      finishList(io);
      return kStatusUsage;
    }
    RecordReader records;
    records.quoted = true;
    records.separator = line.separator;
    records.longest = 1 << 20;  // a summary's line: a key as long as a record, and figures
    std::string why;
    readRecords(
        io, records, [] {},
        [&](const Record& record, std::string_view) {
          // Tested before take, so that the reader is never handed a record cut short. An empty
          // why means no fault so far.
          if (record.tooLong || record.unclosed) {
            why = "riga " + std::to_string(record.line) + ": " +
                  (record.tooLong ? "record troppo lungo"
                                  : "un campo tra virgolette non si chiude prima della fine");
            return false;
          }
          return reader.take(record.text, record.line, why);
        },
        [] { return true; });
    const bool read = !io.anyBad;  // a read that failed has been reported
    if (!standard) closeDescriptor(io.in);
    // finish can still fill why, so the test after it looks at why again.
    if (read && why.empty()) reader.finish(records.lines, why);
    if (!read || !why.empty()) {
      if (!why.empty()) reportProgram(io, name + ": " + why);
      io.rows.clear();
      finishList(io);
      return kStatusUsage;
    }
  }
  std::vector<std::string> problems;
  writeSummaryTable(reader.total, reader.expected.layout, io.rows, problems);
  for (const std::string& problem : problems) reportProgram(io, problem);
  // As the whole register's summary would: 1 when a record was refused.
  if (!problems.empty() || reader.total.refused > 0) io.anyBad = true;
  return finishList(io);
}

}  // namespace velmorantis
