// The checker itself is built where expat and libcrypto are; a page built
// without them has invoice_mode_missing.cpp.
#ifndef VELMORANTIS_NO_INVOICES
#include "cli/invoice_mode.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>

#include "books/list_io.hpp"
#include "cli/descriptor_streams.hpp"
#include "cli/messages.hpp"
#include "cli/standard_streams.hpp"
#include "invoice/content_checks.hpp"
#include "invoice/finding_text.hpp"
#include "invoice/invoice_check.hpp"

namespace velmorantis {

namespace {

using Clock = std::chrono::steady_clock;

// The line on a terminal's standard error that says how far a long call
// has come; drawn over itself and blanked at the end, never in a pipe.
struct Progress {
  int fd = 2;
  bool terminal = false;
  Clock::time_point start = Clock::now();
  Clock::time_point drawn{};
  std::size_t shown = 0;  // characters on the line now
  std::size_t files = 0;
  std::size_t filesDone = 0;
  long invoices = 0;
};

constexpr auto kQuietStart = std::chrono::seconds(1);
constexpr auto kRedrawEvery = std::chrono::milliseconds(200);

void writeProgress(const Progress& progress, const std::string& text) {
  (void)writeDescriptor(progress.fd, text.data(), text.size());  // a progress line is no result
}

void drawProgress(Progress& progress) {
  if (!progress.terminal) return;
  const Clock::time_point now = Clock::now();
  if (now - progress.start < kQuietStart || now - progress.drawn < kRedrawEvery) return;
  progress.drawn = now;
  std::string text = std::string(kProgramName) + ": file " + std::to_string(progress.filesDone) +
                     " di " + std::to_string(progress.files) + ", " +
                     std::to_string(progress.invoices) + " fatture controllate";
  const std::size_t length = text.size();
  if (length < progress.shown) text.append(progress.shown - length, ' ');
  writeProgress(progress, "\r" + text);
  progress.shown = length;
}

void eraseProgress(Progress& progress) {
  if (progress.shown == 0) return;
  writeProgress(progress, "\r" + std::string(progress.shown, ' ') + "\r");
  progress.shown = 0;
}

// A line of output made visible whatever the file held, then written
// once a block of them is full.
void addRow(ListIo& io, Progress& progress, const std::string& line) {
  io.rows += visibleText(std::string_view(line).substr(0, line.size() - 1));
  io.rows += '\n';
  if (io.rows.size() >= kListBlock) {
    eraseProgress(progress);
    rowsWritten(io);
  }
}

ByteSource descriptorSource(int fd) {
  return [fd](char* buffer, std::size_t size) -> std::ptrdiff_t {
    for (;;) {
      const long count = readDescriptor(fd, buffer, size);
      if (count >= 0) return count;
      if (errno != EINTR) return -errno;
    }
  };
}

}  // namespace

int checkInvoices(const InvoiceRequest& request, int in, int out, int err) {
  DescriptorStreams descriptors{in, out, err};
  ListIo io(descriptorStreams(descriptors));
  Progress progress;
  progress.fd = err;
  progress.terminal = isTerminal(err);
  progress.files = request.files.size();
  int status = kStatusDone;
  std::string name;
  InvoiceReader reader;
  reader.compareBytes = request.files.size() > 1;
  reader.call.today = request.today.empty() ? italianDate(std::time(nullptr)) : request.today;
  bool identifiersChecked = false;

  InvoiceSink sink;
  sink.wantSummary = request.summary;
  sink.finding = [&](const BodyIdentity& body, const Finding& finding) {
    addRow(io, progress,
           request.csv ? findingRecord(name, body, finding) : findingLine(name, body, finding));
  };
  sink.summary = [&](const BodyIdentity& body, const std::vector<SummaryRow>& rows) {
    for (const SummaryRow& row : rows) {
      if (!request.csv) {
        addRow(io, progress, summaryLine(name, body, row));
        continue;
      }
      for (const std::string& record : summaryRecords(name, body, row))
        addRow(io, progress, record);
    }
  };
  sink.invoiceDone = [&] {
    ++progress.invoices;
    drawProgress(progress);
  };
  // Once the output has failed nothing more is read: the findings would
  // gather in memory with nowhere to go.
  sink.halted = [&] { return io.failed; };

  if (request.csv) io.rows += kFindingCsvHeader;
  for (const std::string& file : request.files) {
    if (io.failed) break;
    name = file == "-" ? "(ingresso)" : file;
    const int fd = file == "-" ? in : openInputFile(file);
    if (fd < 0) {
      reportProgram(io, name + ": apertura non riuscita: " + systemReason(errno));
      status = kStatusUsage;
      continue;
    }
    const FileOutcome outcome =
        checkInvoice(reader, file == "-" ? "" : file, descriptorSource(fd), sink);
    identifiersChecked = identifiersChecked || outcome.identifiersChecked;
    if (fd != in) closeDescriptor(fd);
    if (outcome.kind == FileOutcome::kHalted) break;
    ++progress.filesDone;
    drawProgress(progress);
    if (outcome.kind == FileOutcome::kUnreadable) {
      reportProgram(io, name + ": " +
                            (outcome.readError != 0
                                 ? "lettura non riuscita: " + systemReason(outcome.readError)
                                 : outcome.message));
      status = kStatusUsage;
      continue;
    }
    if (outcome.errors > 0) status = std::max(status, kStatusFailed);
    // Beside CSV the counts go to the standard error, so that the records
    // stay one table.
    const std::string counts = outcomeLine(name, outcome);
    if (request.csv) {
      reportProgram(io, std::string_view(counts).substr(0, counts.size() - 1));
    } else {
      addRow(io, progress, counts);
    }
  }
  // Once for the call: a code that passes may still be unknown to the
  // tax registry, which only the interchange system consults.
  if (identifiersChecked) {
    const std::string note = std::string(kIdentifierNote) + "\n";
    if (request.csv) {
      reportProgram(io, kIdentifierNote);
    } else {
      addRow(io, progress, note);
    }
  }
  eraseProgress(progress);
  const int written = finishList(io);
  return written == kStatusDone ? status : std::max(status, written);
}

}  // namespace velmorantis
#endif
