#include "cli/summary_checkers.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <utility>

#ifndef __EMSCRIPTEN__
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

#include "cli/standard_streams.hpp"
#include "text/system_reason.hpp"

namespace velmorantis {

ScratchStore::ScratchStore()
    : store{.write = [this](std::string_view bytes, std::uint64_t at) { return write(bytes, at); },
            .read = [this](char* buffer, std::size_t size,
                           std::uint64_t at) { return read(buffer, size, at); }} {}

ScratchStore::~ScratchStore() {
  if (fd >= 0) closeDescriptor(fd);
}

bool ScratchStore::write(std::string_view bytes, std::uint64_t at) {
  if (fd < 0 && (fd = openScratchFile()) < 0) {
    failed();
    return false;
  }
  while (!bytes.empty()) {
    const long wrote = writeDescriptorAt(fd, bytes.data(), bytes.size(), at);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      failed();
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
    at += static_cast<std::uint64_t>(wrote);
  }
  return true;
}

long ScratchStore::read(char* buffer, std::size_t size, std::uint64_t at) {
  for (;;) {
    const long got = readDescriptorAt(fd, buffer, size, at);
    if (got >= 0 || errno != EINTR) {
      if (got < 0) failed();
      return got;
    }
  }
}

void ScratchStore::failed() {
  int none = 0;
  error.compare_exchange_strong(none, errno != 0 ? errno : EIO);
}

std::string ScratchStore::problem() const {
  const int why = error;
  return "un file temporaneo per l'unione: " + systemReason(why != 0 ? why : EIO);
}

namespace {

// One summary of a stream, its records kept in the spool as they are read
// (each record's line, its size and its bytes) and checked as they come.
struct Region {
  SummaryVerdict* verdict = nullptr;
  const SummaryExpectation* expectation = nullptr;
  std::uint64_t begin = 0;
  // Once the region is queued, these change under the state's mutex.
  std::uint64_t end = 0;  // the bytes written so far
  bool closed = false;    // no more records will come
  std::string bad;        // a record after these not read whole: why
  long streamLines = -1;  // the stream's lines, when its end cut the summary off
};

#ifndef __EMSCRIPTEN__
// Summaries waiting for a worker, at most so many: their records wait in
// the spool, not in memory.
constexpr std::size_t kRegionsWaiting = 64;
#endif

struct Worker {
  ScratchStore scratch;
  RunWriter writer{.store = scratch.store};
  std::vector<SummaryRun> runs;
#ifndef __EMSCRIPTEN__
  std::thread thread;
#endif
};

void refuse(SummaryVerdict& verdict, std::string why, std::atomic<bool>& anyRefused) {
  verdict.refused = true;
  verdict.why = std::move(why);
  anyRefused = true;
}

// A summary's last words once its records are taken: a record not read
// whole, or the stream's end before its last row.
void finishSummary(const Region& summary, SummaryReader& reader, Worker& worker,
                   std::atomic<bool>& anyRefused) {
  SummaryVerdict& verdict = *summary.verdict;
  std::string why;
  if (!summary.bad.empty()) return refuse(verdict, summary.bad, anyRefused);
  // A summary told apart by its last row was read whole by its reader,
  // else refused there; one the stream's end cut off is not whole.
  if (summary.streamLines >= 0 && !reader.finish(summary.streamLines, why))
    return refuse(verdict, why, anyRefused);
  verdict.refusedRecords = reader.total.refused;
  closeRuns(worker.writer, worker.runs);
}

}  // namespace

struct SummaryCheckers::State {
  SummaryExpectation first;  // the first summary's
  SummaryExpectation later;  // the others', once the first's header is read
  bool anySummary = false;
  std::deque<SummaryVerdict> verdicts;  // its elements stay where they are
  std::vector<std::unique_ptr<Worker>> workers;
  std::atomic<bool> anyRefused{false};
  // The stream being read, and its summary being read.
  std::size_t stream = 0;
  bool streamHasSummary = false;
  std::shared_ptr<Region> region;  // the summary being read, if any
  // Without workers, the summary's reader takes each record as it is read.
  std::unique_ptr<SummaryReader> reader;
  bool threaded = false;
  // With workers, the records of every summary wait in the spool.
  ScratchStore spool;
  std::uint64_t spoolSize = 0;
  std::string pending;
  bool spoolFailed = false;
  bool queued = false;  // the region is with the workers
#ifndef __EMSCRIPTEN__
  std::mutex mutex;
  std::condition_variable changed;  // a region queued or taken, a worker done
  std::condition_variable grown;    // a region has more records, or is closed
  std::deque<std::shared_ptr<Region>> regions;
  unsigned busy = 0;
  bool stopping = false;

  void check(Worker& worker, Region& summary);
  void publish(bool close);
#endif
  void open(std::string_view header);
  void close();
  void drain();
};

#ifndef __EMSCRIPTEN__
namespace {

// A region's records read back from the spool a block at a time, waiting
// for those not yet written.
struct SpoolReader {
  const RunStore& store;
  Region& region;
  std::mutex& mutex;
  std::condition_variable& grown;
  const bool& stopping;
  std::uint64_t at = region.begin;
  std::uint64_t end = region.begin;  // as far as the region was known to go
  bool closed = false;
  bool readFailed = false;
  std::string buffer{};
  std::size_t from = 0;
  std::size_t to = 0;

  // At least n bytes at from; false when the spool fails (readFailed) or
  // the region ends first.
  bool need(std::size_t n) {
    if (to - from >= n) return true;
    buffer.erase(0, from);
    to -= from;
    from = 0;
    if (buffer.size() < std::max<std::size_t>(n, kListBlock))
      buffer.resize(std::max<std::size_t>(n, kListBlock));
    while (to < n) {
      if (at == end) {
        if (closed) return false;
        std::unique_lock lock(mutex);
        grown.wait(lock, [&] { return region.end > at || region.closed || stopping; });
        end = region.end;
        closed = region.closed || stopping;
        continue;
      }
      const std::uint64_t left = end - at;
      const std::size_t room = buffer.size() - to;
      const long got =
          store.read(buffer.data() + to, left < room ? static_cast<std::size_t>(left) : room, at);
      if (got <= 0) {
        readFailed = true;
        return false;
      }
      to += static_cast<std::size_t>(got);
      at += static_cast<std::uint64_t>(got);
    }
    return true;
  }

  // The next record; false at the region's end, or when the spool failed
  // (failed then true).
  bool next(long& line, std::string_view& text, bool& failed) {
    std::int64_t number = 0;
    std::uint32_t size = 0;
    if (from == to && !need(1)) {
      failed = readFailed;
      return false;
    }
    if (!need(sizeof number + sizeof size)) return !(failed = true);
    std::memcpy(&number, buffer.data() + from, sizeof number);
    std::memcpy(&size, buffer.data() + from + sizeof number, sizeof size);
    from += sizeof number + sizeof size;
    if (!need(size)) return !(failed = true);
    line = static_cast<long>(number);
    text = std::string_view(buffer).substr(from, size);
    from += size;
    return true;
  }
};

}  // namespace

void SummaryCheckers::State::check(Worker& worker, Region& summary) {
  SummaryReader summaryReader(*summary.expectation);
  keepGroupsAsRuns(summaryReader, worker.writer, worker.runs);
  SpoolReader records{.store = spool.store,
                      .region = summary,
                      .mutex = mutex,
                      .grown = grown,
                      .stopping = stopping};
  std::string why;
  long line = 0;
  std::string_view text;
  bool failed = false;
  while (records.next(line, text, failed)) {
    if (!summaryReader.take(text, line, why)) return refuse(*summary.verdict, why, anyRefused);
  }
  if (failed) {
    summary.verdict->scratch = true;
    return refuse(*summary.verdict, spool.problem(), anyRefused);
  }
  // bad and streamLines were set before the region was closed, which the
  // reader saw under the mutex.
  finishSummary(summary, summaryReader, worker, anyRefused);
}

// The spool's records so far made known to the region's worker, the
// region queued for one at its first; close: no more will come.
void SummaryCheckers::State::publish(bool closing) {
  if (!spoolFailed && !pending.empty())
    spoolFailed = !spool.write(pending, spoolSize - pending.size());
  pending.clear();
  std::unique_lock lock(mutex);
  region->end = spoolSize;
  region->closed = closing || spoolFailed;
  if (!queued) {
    changed.wait(lock, [&] { return regions.size() < kRegionsWaiting; });
    regions.push_back(region);
    queued = true;
    lock.unlock();
    changed.notify_all();
    return;
  }
  lock.unlock();
  grown.notify_all();
}
#endif

void SummaryCheckers::State::open(std::string_view header) {
  verdicts.push_back(
      {.stream = stream, .refused = false, .why = {}, .refusedRecords = 0, .scratch = false});
  region = std::make_shared<Region>();
  region->verdict = &verdicts.back();
  region->expectation = anySummary ? &later : &first;
  if (!anySummary) later = expectationAfter(first, header);
  anySummary = true;
  streamHasSummary = true;
  if (threaded) {
    region->begin = region->end = spoolSize;
    queued = false;
  } else {
    reader = std::make_unique<SummaryReader>(*region->expectation);
    keepGroupsAsRuns(*reader, workers[0]->writer, workers[0]->runs);
  }
}

void SummaryCheckers::State::close() {
#ifndef __EMSCRIPTEN__
  if (threaded) {
    publish(true);
    region.reset();
    return;
  }
#endif
  if (!region->verdict->refused) finishSummary(*region, *reader, *workers[0], anyRefused);
  reader.reset();
  region.reset();
}

void SummaryCheckers::State::drain() {
  // A summary the reading left off (a read failed) is not whole.
  if (region) {
    region->streamLines = 0;
    close();
  }
#ifndef __EMSCRIPTEN__
  if (!threaded) return;
  std::unique_lock lock(mutex);
  changed.wait(lock, [&] { return regions.empty() && busy == 0; });
#endif
}

SummaryCheckers::SummaryCheckers(const SummaryExpectation& expectation, unsigned workers)
    : state(std::make_unique<State>()) {
  State& s = *state;
  s.first = expectation;
  s.later = expectation;
  s.workers.resize(workers == 0 ? 1 : workers);
  for (auto& worker : s.workers) worker = std::make_unique<Worker>();
#ifndef __EMSCRIPTEN__
  s.threaded = workers > 0;
  if (!s.threaded) return;
  for (auto& worker : s.workers) {
    worker->thread = std::thread([&s, self = worker.get()] {
      std::unique_lock lock(s.mutex);
      for (;;) {
        s.changed.wait(lock, [&] { return s.stopping || !s.regions.empty(); });
        if (s.regions.empty()) return;
        const std::shared_ptr<Region> summary = std::move(s.regions.front());
        s.regions.pop_front();
        ++s.busy;
        lock.unlock();
        s.changed.notify_all();  // room for another
        s.check(*self, *summary);
        lock.lock();
        --s.busy;
        s.changed.notify_all();
      }
    });
  }
#endif
}

SummaryCheckers::~SummaryCheckers() {
#ifndef __EMSCRIPTEN__
  State& s = *state;
  if (!s.threaded) return;
  {
    const std::lock_guard lock(s.mutex);
    s.stopping = true;
  }
  s.changed.notify_all();
  s.grown.notify_all();
  for (auto& worker : s.workers) worker->thread.join();
#endif
}

void SummaryCheckers::beginStream(std::size_t stream) {
  state->stream = stream;
  state->streamHasSummary = false;
}

bool SummaryCheckers::take(const Record& record) {
  State& s = *state;
  if (s.anyRefused || s.spoolFailed) {
    // The summary being read is given to its worker as it stands, so
    // that waiting for the verdicts does not wait for its end.
    if (s.region) s.close();
    return false;
  }
  if (!s.region) s.open(record.text);
  if (record.tooLong || record.unclosed) {
    // The reader hands a record past the limit over at once, not at its
    // line end, which may never come (/dev/zero).
    s.region->bad = "riga " + std::to_string(record.line) + ": " +
                    (record.tooLong ? "record troppo lungo"
                                    : "un campo tra virgolette non si chiude prima della fine");
    s.close();
    return false;
  }
  const bool last = endsSummary(record.text, s.later.layout);
  if (!s.threaded) {
    std::string why;
    if (!s.reader->take(record.text, record.line, why)) {
      refuse(*s.region->verdict, why, s.anyRefused);
      s.reader.reset();
      s.region.reset();
      return false;
    }
    if (last) s.close();
    return true;
  }
#ifndef __EMSCRIPTEN__
  const auto line = static_cast<std::int64_t>(record.line);
  const auto size = static_cast<std::uint32_t>(record.text.size());
  char head[sizeof line + sizeof size];
  std::memcpy(head, &line, sizeof line);
  std::memcpy(head + sizeof line, &size, sizeof size);
  s.pending.append(head, sizeof head);
  s.pending += record.text;
  s.spoolSize += sizeof head + record.text.size();
  if (last) {
    s.close();
  } else if (s.pending.size() >= kListBlock) {
    s.publish(false);
  }
#endif
  return !s.spoolFailed;
}

void SummaryCheckers::endStream(long lines) {
  State& s = *state;
  if (s.region) {
    s.region->streamLines = lines;
    s.close();
  } else if (!s.streamHasSummary) {
    s.verdicts.push_back({.stream = s.stream,
                          .refused = true,
                          .why = "riga " + std::to_string(lines) + ": nessun riepilogo",
                          .refusedRecords = 0,
                          .scratch = false});
  }
}

bool SummaryCheckers::anyRefused() const { return state->anyRefused || state->spoolFailed; }

const SummaryVerdict* SummaryCheckers::firstRefused() {
  state->drain();
  for (const SummaryVerdict& verdict : state->verdicts) {
    if (verdict.refused) return &verdict;
  }
  return nullptr;
}

std::vector<SummaryRun> SummaryCheckers::runs() {
  state->drain();
  std::vector<SummaryRun> all;
  for (auto& worker : state->workers) {
    worker->writer.flush();
    all.insert(all.end(), worker->runs.begin(), worker->runs.end());
  }
  return all;
}

const SummaryExpectation& SummaryCheckers::expectation() const { return state->later; }

std::int64_t SummaryCheckers::refusedRecords() const {
  std::int64_t refused = 0;
  for (const SummaryVerdict& verdict : state->verdicts) addCount(refused, verdict.refusedRecords);
  return refused;
}

const ScratchStore* SummaryCheckers::failedScratch() const {
  if (state->spoolFailed) return &state->spool;
  for (const auto& worker : state->workers) {
    if (worker->writer.failed || worker->scratch.error != 0) return &worker->scratch;
  }
  return nullptr;
}

unsigned summaryCheckWorkers() {
#ifdef __EMSCRIPTEN__
  return 0;
#else
  // One core reads; a few more check, which is as fast as the reading goes.
  constexpr unsigned kMostWorkers = 6;
  const unsigned cores = std::thread::hardware_concurrency();
  return cores < 2 ? 0 : std::min(cores - 1, kMostWorkers);
#endif
}

}  // namespace velmorantis
