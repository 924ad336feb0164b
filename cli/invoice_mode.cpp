// The checker itself is built where expat and libcrypto are; a page built
// without them has invoice_mode_missing.cpp.
#ifndef VELMORANTIS_NO_INVOICES
#include "cli/invoice_mode.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

// Where there are threads, many files are read side by side; the page
// and the Windows build read them one by one.
#if !defined(__EMSCRIPTEN__) && !defined(_WIN32)
#define VELMORANTIS_FILES_SIDE_BY_SIDE 1
#include <sched.h>
#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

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

// A line of output made visible whatever the file held.
void addVisible(std::string& rows, const std::string& line) {
  rows += visibleText(std::string_view(line).substr(0, line.size() - 1));
  rows += '\n';
}

void addRow(ListIo& io, Progress& progress, const std::string& line) {
  addVisible(io.rows, line);
  if (io.rows.size() >= kListBlock) {
    eraseProgress(progress);
    rowsWritten(io);
  }
}

// The lines of a finding and of a summary, as the request writes them.
std::string findingRow(const InvoiceRequest& request, const std::string& name,
                       const BodyIdentity& body, const Finding& finding) {
  return request.csv ? findingRecord(name, body, finding) : findingLine(name, body, finding);
}

template <typename Add>
void summaryRows(const InvoiceRequest& request, const std::string& name, const BodyIdentity& body,
                 const std::vector<SummaryRow>& rows, const Add& add) {
  for (const SummaryRow& row : rows) {
    if (!request.csv) {
      add(summaryLine(name, body, row));
      continue;
    }
    for (const std::string& record : summaryRecords(name, body, row)) add(record);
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

#ifdef VELMORANTIS_FILES_SIDE_BY_SIDE

// Rows already visible, written once a block of them is full.
void addRows(ListIo& io, Progress& progress, std::string_view rows) {
  io.rows += rows;
  if (io.rows.size() >= kListBlock) {
    eraseProgress(progress);
    rowsWritten(io);
  }
}

// What a file checked apart from the call left for the call to do, in
// its order: the rows it made, and where among them the progress moved,
// the output was asked after, and its repeated numbers are to be made.
struct FileRecord {
  enum Kind : std::uint8_t { kRows, kRepeat, kInvoiceDone, kHaltCheck };
  struct Event {
    Kind kind;
    bool identifiersChecked = false;  // kHaltCheck: the file's so far
    std::size_t end = 0;              // kRows: where its rows end in rows
  };
  std::string rows;
  std::vector<Event> events;
  std::vector<std::pair<BodyIdentity, std::optional<RepeatKey>>> repeats;
  FileOutcome outcome;
  std::string digest;
  int openError = 0;      // the file could not be opened
  bool declined = false;  // left to the call to read itself
  bool done = false;
};

// The rows of a file checked apart, given to the output in the call's
// order, with the repeated numbers made on the way; false when the output
// failed where the file would have been read no further, with what the
// file had shown of its identifiers by then.
bool replayFile(FileRecord& record, const InvoiceRequest& request, const std::string& name,
                CallChecks& call, ListIo& io, Progress& progress, bool& identifiersChecked) {
  std::size_t from = 0;
  std::size_t repeat = 0;
  for (const FileRecord::Event& event : record.events) {
    switch (event.kind) {
      case FileRecord::kRows:
        addRows(io, progress, std::string_view(record.rows).substr(from, event.end - from));
        from = event.end;
        break;
      case FileRecord::kRepeat: {
        const auto& [body, key] = record.repeats[repeat++];
        const std::optional<RepeatedNumber> repeated = repeatedFinding(call, key);
        if (!repeated) break;
        ++(repeated->sameFile ? record.outcome.errors : record.outcome.warnings);
        addRow(io, progress, findingRow(request, name, body, repeated->finding));
        break;
      }
      case FileRecord::kInvoiceDone:
        ++progress.invoices;
        drawProgress(progress);
        break;
      case FileRecord::kHaltCheck:
        if (io.failed) {
          identifiersChecked = event.identifiersChecked;
          return false;
        }
        break;
    }
  }
  return true;
}

// A file far above the size of an invoice is read by the call itself:
// what is kept of a file checked apart grows with it.
constexpr off_t kMostApartBytes = 16 << 20;

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
};

std::optional<FileIdentity> regularFile(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return FileIdentity{status.st_dev, status.st_ino};
}

// Whether an opened file may be read ahead of its checks: a regular file
// the output does not go to, which no one else reads or waits on.
bool readableAhead(int fd, int out, int err) {
  const std::optional<FileIdentity> file = regularFile(fd);
  if (!file) return false;
  for (const int written : {out, err}) {
    const std::optional<FileIdentity> output = regularFile(written);
    if (output && output->device == file->device && output->inode == file->inode) return false;
  }
  return true;
}

// Files checked apart by a few threads, each in its own reader, at most a
// window of them ahead of the call, which takes each in order. Only
// regular files of the size of invoices are, and none that the output
// goes to: reading them early changes nothing the call sees.
class FilesApart {
 public:
  FilesApart(InvoiceRequest request, unsigned workers, int out, int err)
      : request_(std::move(request)),
        records_(request_.files.size()),
        window_(4 * std::size_t{workers}) {
    const std::optional<FileIdentity> outputs[] = {regularFile(out), regularFile(err)};
    apart_.resize(request_.files.size());
    for (std::size_t k = 0; k < request_.files.size(); ++k) {
      const std::string& file = request_.files[k];
      struct stat status {};
      if (file == "-" || ::stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
          status.st_size > kMostApartBytes)
        continue;
      bool output = false;
      for (const std::optional<FileIdentity>& written : outputs)
        output = output ||
                 (written && written->device == status.st_dev && written->inode == status.st_ino);
      if (!output) apart_[k] = FileIdentity{status.st_dev, status.st_ino};
    }
    try {
      for (unsigned k = 0; k < workers; ++k) threads_.emplace_back([this] { work(); });
    } catch (...) {
      finish();
      throw;
    }
  }
  ~FilesApart() { finish(); }
  FilesApart(const FilesApart&) = delete;
  FilesApart& operator=(const FilesApart&) = delete;

  // File k's record once checked apart; null when the call reads it.
  FileRecord* take(std::size_t k) {
    if (!apart_[k]) return nullptr;
    std::unique_lock<std::mutex> lock(mutex_);
    checked_.wait(lock, [&] { return records_[k] && records_[k]->done; });
    return records_[k]->declined ? nullptr : records_[k].get();
  }
  // The call is past file k.
  void passed(std::size_t k) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      records_[k].reset();
      passed_ = k + 1;
    }
    // One more file may be taken; only the call waits for one checked.
    room_.notify_one();
  }

 private:
  void finish() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
      stopping_ = true;
    }
    room_.notify_all();
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
  }

  void work() {
    InvoiceReader reader;
    reader.compareBytes = true;
    reader.call.today = request_.today;
    for (;;) {
      std::size_t k = 0;
      FileRecord* record = nullptr;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        room_.wait(lock,
                   [&] { return stop_ || next_ >= apart_.size() || next_ < passed_ + window_; });
        if (stop_ || next_ >= apart_.size()) return;
        k = next_++;
        if (!apart_[k]) continue;
        records_[k] = std::make_unique<FileRecord>();
        record = records_[k].get();
      }
      try {
        check(reader, request_.files[k], *apart_[k], *record);
      } catch (...) {
        *record = FileRecord{};
        record->declined = true;
      }
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        record->done = true;
      }
      checked_.notify_one();
    }
  }

  void check(InvoiceReader& reader, const std::string& file, const FileIdentity& identity,
             FileRecord& record) {
    const int fd = openInputFile(file);
    if (fd < 0) {
      record.openError = errno;
      return;
    }
    const std::optional<FileIdentity> opened = regularFile(fd);
    if (!opened || opened->device != identity.device || opened->inode != identity.inode) {
      closeDescriptor(fd);
      record.declined = true;
      return;
    }
    // Whether rows came since the output was last asked after: else it
    // cannot have failed since.
    bool rowsSince = false;
    const auto add = [&](const std::string& line) {
      addVisible(record.rows, line);
      record.events.push_back({FileRecord::kRows, false, record.rows.size()});
      rowsSince = true;
    };
    InvoiceSink sink;
    sink.wantSummary = request_.summary;
    sink.finding = [&](const BodyIdentity& body, const Finding& finding) {
      add(findingRow(request_, file, body, finding));
    };
    sink.summary = [&](const BodyIdentity& body, const std::vector<SummaryRow>& rows) {
      summaryRows(request_, file, body, rows, add);
    };
    sink.invoiceDone = [&] { record.events.push_back({FileRecord::kInvoiceDone, false, 0}); };
    sink.halted = [&](const FileOutcome& sofar) {
      if (rowsSince) {
        record.events.push_back({FileRecord::kHaltCheck, sofar.identifiersChecked, 0});
        rowsSince = false;
      }
      return stopping_.load(std::memory_order_relaxed);
    };
    reader.call.repeatLater = [&](const BodyIdentity& body, const std::optional<RepeatKey>& key) {
      record.repeats.emplace_back(body, key);
      record.events.push_back({FileRecord::kRepeat, false, 0});
      rowsSince = true;
    };
    record.outcome = checkFileApart(reader, file, descriptorSource(fd), sink, record.digest);
    closeDescriptor(fd);
  }

  const InvoiceRequest request_;
  std::vector<std::optional<FileIdentity>> apart_;
  std::vector<std::unique_ptr<FileRecord>> records_;
  std::size_t window_;
  std::mutex mutex_;
  std::condition_variable room_;     // for the threads: a file may be taken
  std::condition_variable checked_;  // for the call: a file is done
  std::size_t next_ = 0;             // the next file a thread looks at
  std::size_t passed_ = 0;           // the files the call is past
  bool stop_ = false;
  std::atomic<bool> stopping_{false};  // stop_, asked after every block
  std::vector<std::thread> threads_;
};

// Threads for the files: none for one file, else one a core, or as asked.
// The cores this process may run on: on Linux those of its affinity, as a
// shared machine or a container may give fewer than it has.
unsigned usableCores() {
#if defined(__linux__) && defined(_GNU_SOURCE)
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) > 0)
    return static_cast<unsigned>(CPU_COUNT(&cores));
#endif
  return std::thread::hardware_concurrency();
}

unsigned workersFor(const InvoiceRequest& request, unsigned cores) {
  if (request.files.size() < 2) return 0;
  const unsigned asked = request.workers != 0 ? request.workers : cores;
  const unsigned most = static_cast<unsigned>(std::min<std::size_t>(request.files.size(), 16));
  const unsigned workers = std::min(asked, most);
  return workers >= 2 ? workers : 0;
}

#endif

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
    addRow(io, progress, findingRow(request, name, body, finding));
  };
  sink.summary = [&](const BodyIdentity& body, const std::vector<SummaryRow>& rows) {
    summaryRows(request, name, body, rows,
                [&](const std::string& line) { addRow(io, progress, line); });
  };
  sink.invoiceDone = [&] {
    ++progress.invoices;
    drawProgress(progress);
  };
  // Once the output has failed nothing more is read: the findings would
  // gather in memory with nowhere to go.
  sink.halted = [&](const FileOutcome&) { return io.failed; };

#ifdef VELMORANTIS_FILES_SIDE_BY_SIDE
  std::optional<FilesApart> apart;
  // With one core to run on, threads would only take turns.
  const unsigned cores = usableCores();
  if (const unsigned workers = workersFor(request, cores); workers > 0) {
    InvoiceRequest dated = request;
    dated.today = reader.call.today;
    apart.emplace(std::move(dated), workers, out, err);
  }
  // Each file given back to the threads' window once the call is past it.
  struct Passed {
    std::optional<FilesApart>& apart;
    std::size_t k;
    ~Passed() {
      if (apart) apart->passed(k);
    }
  };
#endif

  if (request.csv) io.rows += kFindingCsvHeader;
  for (std::size_t k = 0; k < request.files.size(); ++k) {
    const std::string& file = request.files[k];
    if (io.failed) break;
    name = file == "-" ? "(ingresso)" : file;
    FileOutcome outcome;
#ifdef VELMORANTIS_FILES_SIDE_BY_SIDE
    const Passed passed{apart, k};
    if (FileRecord* record = apart ? apart->take(k) : nullptr; record != nullptr) {
      if (record->openError != 0) {
        reportProgram(io, name + ": apertura non riuscita: " + systemReason(record->openError));
        status = kStatusUsage;
        continue;
      }
      beginCallFile(reader, file);
      bool identifiersSoFar = false;
      if (replayFile(*record, request, name, reader.call, io, progress, identifiersSoFar)) {
        outcome = std::move(record->outcome);
        checkAcrossFiles(reader, file, record->digest, outcome, sink);
      } else {
        outcome.kind = FileOutcome::kHalted;
        outcome.identifiersChecked = identifiersSoFar;
      }
    } else
#endif
    {
      const int fd = file == "-" ? in : openInputFile(file);
      if (fd < 0) {
        reportProgram(io, name + ": apertura non riuscita: " + systemReason(errno));
        status = kStatusUsage;
        continue;
      }
#ifdef VELMORANTIS_FILES_SIDE_BY_SIDE
      reader.readAhead = cores > 1 && fd != in && readableAhead(fd, out, err);
#endif
      outcome = checkInvoice(reader, file == "-" ? "" : file, descriptorSource(fd), sink);
      if (fd != in) closeDescriptor(fd);
    }
    identifiersChecked = identifiersChecked || outcome.identifiersChecked;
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
