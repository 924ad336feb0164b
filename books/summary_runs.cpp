#include "books/summary_runs.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <queue>

#include "books/group_order.hpp"
#include "books/list_io.hpp"

namespace velmorantis {

namespace {

// A group's bytes: its key's size and bytes, its rates' count, then each
// rate: its code, its count, a flag byte, and its three sums in 8 bytes
// each, or in 16 where one does not fit; last its text's size and bytes.
constexpr unsigned char kUnknown = 1;
constexpr unsigned char kWide = 2;

// Runs merged at once, and the bytes their reads may hold together.
constexpr std::size_t kWidestMerge = 256;
constexpr std::size_t kReadBudget = std::size_t{16} << 20;
constexpr std::size_t kLeastRead = std::size_t{4} << 10;

__extension__ typedef unsigned __int128 SumBits;

template <typename T>
void put(std::string& out, T value) {
  char bytes[sizeof value];
  std::memcpy(bytes, &value, sizeof value);
  out.append(bytes, sizeof value);
}

bool fitsNarrow(ExactSum sum) {
  return sum >= std::numeric_limits<std::int64_t>::min() &&
         sum <= std::numeric_limits<std::int64_t>::max();
}

void putSum(std::string& out, ExactSum sum, bool wide) {
  if (!wide) {
    put(out, static_cast<std::int64_t>(sum));
    return;
  }
  const auto bits = static_cast<SumBits>(sum);
  put(out, static_cast<std::uint64_t>(bits));
  put(out, static_cast<std::uint64_t>(bits >> 64));
}

// A run read a block at a time, with its group read last: its key and
// text in the block read, its rates beside.
struct RunReader {
  SummaryRun run;
  const RunStore* store = nullptr;
  std::uint64_t at = 0;  // the next byte to read from the store
  std::vector<char> buffer;
  std::size_t from = 0;  // the bytes read but not yet taken
  std::size_t to = 0;
  std::string_view key;
  GroupRates rates;
  std::string_view text;
  bool more = false;
  bool damaged = false;  // the store failed, or its bytes are not a run's

  // At least n bytes at from, reading on; false at the run's end or a failure.
  bool need(std::size_t n) {
    if (to - from >= n) return true;
    if (n - (to - from) > run.end - at) {
      errno = EIO;  // more than the run holds: its bytes are not a group's
      return false;
    }
    if (from > 0) {
      std::memmove(buffer.data(), buffer.data() + from, to - from);
      to -= from;
      from = 0;
    }
    if (n > buffer.size()) buffer.resize(n);
    while (to < n) {
      const std::uint64_t left = run.end - at;
      const std::size_t room = buffer.size() - to;
      const long got =
          store->read(buffer.data() + to, left < room ? static_cast<std::size_t>(left) : room, at);
      if (got <= 0) {
        if (got == 0) errno = EIO;
        return false;
      }
      to += static_cast<std::size_t>(got);
      at += static_cast<std::uint64_t>(got);
    }
    return true;
  }

  // The next group; more false at the run's end. Its key and text stay
  // valid till the next.
  void next() {
    more = false;
    rates.clear();
    if (at == run.end && from == to) return;
    std::uint32_t size = 0;
    if (!need(sizeof size)) {
      damaged = true;
      return;
    }
    std::memcpy(&size, buffer.data() + from, sizeof size);
    if (!need(sizeof size + size)) {
      damaged = true;
      return;
    }
    std::string_view group(buffer.data() + from + sizeof size, size);
    from += sizeof size + size;
    const auto take = [&](auto& value) {
      if (group.size() < sizeof value) return false;
      std::memcpy(&value, group.data(), sizeof value);
      group.remove_prefix(sizeof value);
      return true;
    };
    const auto takeSum = [&](ExactSum& sum, bool wide) {
      if (!wide) {
        std::int64_t narrow = 0;
        if (!take(narrow)) return false;
        sum = narrow;
        return true;
      }
      std::uint64_t low = 0;
      std::uint64_t high = 0;
      if (!take(low) || !take(high)) return false;
      sum = static_cast<ExactSum>(static_cast<SumBits>(high) << 64 | low);
      return true;
    };
    const auto takeText = [&](std::string_view& part) {
      std::uint32_t length = 0;
      if (!take(length) || group.size() < length) return false;
      part = group.substr(0, length);
      group.remove_prefix(length);
      return true;
    };
    std::uint32_t count = 0;
    if (!takeText(key) || !take(count)) {
      damaged = true;
      return;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
      RateKey rate = 0;
      Sums sums;
      unsigned char flags = 0;
      if (!take(rate) || !take(sums.records) || !take(flags) ||
          !takeSum(sums.total, (flags & kWide) != 0) ||
          !takeSum(sums.taxable, (flags & kWide) != 0) ||
          !takeSum(sums.vat, (flags & kWide) != 0)) {
        damaged = true;
        return;
      }
      sums.unknown = (flags & kUnknown) != 0;
      rates.emplace_back(rate, sums);
    }
    if (!takeText(text) || !group.empty()) {
      damaged = true;
      return;
    }
    more = true;
  }
};

// One round: runs merged into each.
bool mergeRound(const RunStore& own, const std::vector<SummaryRun>& runs, const EachGroup& each) {
  std::vector<RunReader> readers(runs.size());
  const std::size_t block = std::clamp(kReadBudget / std::max<std::size_t>(runs.size(), 1),
                                       kLeastRead, std::size_t{kListBlock});
  const auto later = [&](std::size_t a, std::size_t b) {
    return compareKeys(readers[a].key, readers[b].key) > 0;
  };
  std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(later)> first(later);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    RunReader& reader = readers[i];
    reader.run = runs[i];
    reader.store = runs[i].store != nullptr ? runs[i].store : &own;
    reader.at = runs[i].begin;
    reader.buffer.resize(block);
    reader.next();
    if (reader.damaged) return false;
    if (reader.more) first.push(i);
  }
  std::vector<std::size_t> ofKey;  // the runs whose next group has the least key
  RateSums sums;
  GroupRates merged;
  while (!first.empty()) {
    ofKey.assign(1, first.top());
    first.pop();
    const std::string_view key = readers[ofKey[0]].key;
    while (!first.empty() && readers[first.top()].key == key) {
      ofKey.push_back(first.top());
      first.pop();
    }
    // Each group is handed on before its runs read on, which its key and
    // text are read in.
    bool going = false;
    if (ofKey.size() == 1) {
      going = each(key, readers[ofKey[0]].rates, readers[ofKey[0]].text);
    } else {
      sums.clear();
      for (const std::size_t i : ofKey) {
        for (const auto& [rate, sum] : readers[i].rates) add(sums[rate], sum);
      }
      merged.assign(sums.begin(), sums.end());
      going = each(key, merged, {});
    }
    if (!going) return false;
    for (const std::size_t i : ofKey) {
      readers[i].next();
      if (readers[i].damaged) return false;
      if (readers[i].more) first.push(i);
    }
  }
  return true;
}

template <typename Rates>
void putGroup(std::string& pending, std::string_view key, const Rates& rates,
              std::string_view text) {
  const std::size_t at = pending.size();
  put(pending, std::uint32_t{0});  // the group's size, once known
  put(pending, static_cast<std::uint32_t>(key.size()));
  pending += key;
  put(pending, static_cast<std::uint32_t>(rates.size()));
  for (const auto& [rate, sums] : rates) {
    const bool wide = !fitsNarrow(sums.total) || !fitsNarrow(sums.taxable) || !fitsNarrow(sums.vat);
    put(pending, rate);
    put(pending, sums.records);
    put(pending, static_cast<unsigned char>((sums.unknown ? kUnknown : 0) | (wide ? kWide : 0)));
    putSum(pending, sums.total, wide);
    putSum(pending, sums.taxable, wide);
    putSum(pending, sums.vat, wide);
  }
  put(pending, static_cast<std::uint32_t>(text.size()));
  pending += text;
  const auto size = static_cast<std::uint32_t>(pending.size() - at - sizeof(std::uint32_t));
  std::memcpy(pending.data() + at, &size, sizeof size);
}

}  // namespace

void RunWriter::begin() {
  runBegin = size;
  open = true;
}

void RunWriter::group(std::string_view key, const RateSums& rates, std::string_view text) {
  const std::size_t before = pending.size();
  putGroup(pending, key, rates, text);
  size += pending.size() - before;
  if (pending.size() >= kListBlock) flush();
}

void RunWriter::group(std::string_view key, const GroupRates& rates, std::string_view text) {
  const std::size_t before = pending.size();
  putGroup(pending, key, rates, text);
  size += pending.size() - before;
  if (pending.size() >= kListBlock) flush();
}

bool RunWriter::flush() {
  if (!failed && !pending.empty()) failed = !store.write(pending, size - pending.size());
  pending.clear();
  return !failed;
}

SummaryRun RunWriter::end() {
  flush();
  open = false;
  return {.store = &store, .begin = runBegin, .end = size};
}

bool mergeRuns(RunWriter& writer, std::vector<SummaryRun> runs, const EachGroup& each) {
  if (!writer.flush()) return false;
  std::erase_if(runs, [](const SummaryRun& run) { return run.begin == run.end; });
  // The first runs merged into one at the end, till few enough are left.
  while (runs.size() > kWidestMerge) {
    const std::vector<SummaryRun> round(runs.begin(), runs.begin() + kWidestMerge);
    runs.erase(runs.begin(), runs.begin() + kWidestMerge);
    writer.begin();
    if (!mergeRound(writer.store, round,
                    [&](std::string_view key, const GroupRates& rates, std::string_view text) {
                      writer.group(key, rates, text);
                      return !writer.failed;
                    }))
      return false;
    runs.push_back(writer.end());
    if (writer.failed) return false;
  }
  return mergeRound(writer.store, runs, each);
}

void keepGroupsAsRuns(SummaryReader& reader, RunWriter& writer, std::vector<SummaryRun>& runs) {
  reader.onGroup = [&reader, &writer, &runs, running = -1L](
                       std::string_view key, const RateSums& rates, std::string_view text) mutable {
    if (running != reader.summaries) {
      closeRuns(writer, runs);
      running = reader.summaries;
      writer.begin();
    }
    writer.group(key, rates, text);
  };
}

void closeRuns(RunWriter& writer, std::vector<SummaryRun>& runs) {
  if (writer.open) runs.push_back(writer.end());
}

bool writeMergedRuns(RunWriter& writer, std::vector<SummaryRun> runs, SummaryWriter& summary,
                     const std::function<bool()>& more) {
  return mergeRuns(writer, std::move(runs),
                   [&](std::string_view key, const GroupRates& rates, std::string_view text) {
                     if (text.empty()) {
                       summary.groupRates(key, rates);
                     } else {
                       summary.groupAsWritten(rates, text);
                     }
                     return more();
                   });
}

}  // namespace velmorantis
