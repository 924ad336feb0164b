// libFuzzer target for merges of summaries. The first byte chooses the
// layout and the way: either the rest are records (a key, a rate and an
// amount each, out to the largest amounts) summed whole and in two parts,
// and the parts' summaries merged must give the whole's text and
// problems (or, where a part's own sum passed its limit, say that a sum
// passed it); or the rest is a stream of summaries read as a merge reads
// it, which, where it is taken, must give a summary that merges to
// itself, and the same verdict however the stream is cut into reads.
// Every merge is made twice, from the union held whole and from each
// summary's groups kept as runs and merged in key order, which must agree.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "arithmetic/summary_text.hpp"
#include "books/list_io_records.hpp"
#include "books/summary_reader.hpp"
#include "books/summary_runs.hpp"
#include "books/summary_table.hpp"

namespace {

using velmorantis::SummaryLayout;
using velmorantis::SummaryReader;
using velmorantis::SummaryTable;

// Keys that a summary's own rows, quoting or ordering could trip on.
constexpr std::string_view kKeys[] = {"9",     "10",     "tutti", "'tutti", "Scartate", " metodo ",
                                      "tutte", "a;b\"c", "x\ny",  "",       "010",      "F-2"};
constexpr int kRates[] = {0, 400, 1000, 2200, -1, -4, 450};

struct Verdict {
  bool taken = false;
  std::string why;
  std::string written;  // the union's summary, where taken
  std::vector<std::string> problems;
  bool operator==(const Verdict&) const = default;
};

// The stream read as a merge reads it, cut into reads every step bytes.
Verdict mergedOnce(std::string_view stream, const SummaryLayout& layout, std::size_t step,
                   bool asRuns) {
  SummaryReader reader({.layout = layout, .period = std::nullopt, .anyGroupName = false});
  std::string kept;
  velmorantis::RunStore store{
      .write =
          [&](std::string_view bytes, std::uint64_t at) {
            if (kept.size() < at + bytes.size()) kept.resize(at + bytes.size());
            kept.replace(at, bytes.size(), bytes);
            return true;
          },
      .read = [&](char* buffer, std::size_t size, std::uint64_t at) -> long {
        if (at >= kept.size()) return 0;
        const std::size_t n = std::min<std::size_t>(size, kept.size() - at);
        std::memcpy(buffer, kept.data() + at, n);
        return static_cast<long>(n);
      }};
  velmorantis::RunWriter writer{.store = store};
  std::vector<velmorantis::SummaryRun> runs;
  if (asRuns) velmorantis::keepGroupsAsRuns(reader, writer, runs);
  velmorantis::RecordReader records;
  records.quoted = true;
  records.separator = layout.separator;
  records.longest = 1 << 12;
  Verdict verdict;
  bool going = true;
  const auto take = [&](const velmorantis::Record& record) {
    if (!going) return;
    if (record.tooLong || record.unclosed) {
      verdict.why = "bad record";
      going = false;
      return;
    }
    going = reader.take(record.text, record.line, verdict.why);
  };
  for (std::size_t at = 0; at < stream.size() && going; at += step)
    velmorantis::feedRecords(records, stream.substr(at, step), false, take);
  if (going) velmorantis::feedRecords(records, {}, true, take);
  if (!going || !reader.finish(records.lines, verdict.why)) return verdict;
  verdict.taken = true;
  if (!asRuns) {
    velmorantis::writeSummaryTable(reader.total, reader.expected.layout, verdict.written,
                                   verdict.problems);
    return verdict;
  }
  velmorantis::closeRuns(writer, runs);
  velmorantis::SummaryWriter summary{reader.expected.layout, verdict.written, verdict.problems};
  summary.begin();
  if (!velmorantis::writeMergedRuns(writer, runs, summary, [] { return true; })) std::abort();
  summary.finish(reader.total.refused);
  return verdict;
}

Verdict merged(std::string_view stream, const SummaryLayout& layout, std::size_t step) {
  const Verdict whole = mergedOnce(stream, layout, step, false);
  if (!(mergedOnce(stream, layout, step, true) == whole)) std::abort();
  return whole;
}

std::string summaryOf(const SummaryTable& table, const SummaryLayout& layout,
                      std::vector<std::string>& problems) {
  std::string out;
  velmorantis::writeSummaryTable(table, layout, out, problems);
  return out;
}

// An amount from seven bytes, often at or near the largest.
std::int64_t amountOf(const std::uint8_t* bytes) {
  std::uint64_t raw = 0;
  for (int i = 0; i < 7; ++i) raw = raw << 8 | bytes[i];
  const bool negative = (raw & 1) != 0;
  constexpr auto kMost = static_cast<std::uint64_t>(velmorantis::kMostAmountUnits);
  const std::uint64_t size =
      (raw >> 1) % 4 == 0 ? kMost - (raw >> 3) % 3 : (raw >> 3) % (kMost + 1);
  const auto value = static_cast<std::int64_t>(size);
  return negative ? -value : value;
}

void partsMergeIntoTheWhole(const std::uint8_t* data, std::size_t size,
                            const SummaryLayout& layout) {
  if (size < 1) return;
  constexpr std::size_t kRecord = 9;
  const std::size_t count = (size - 1) / kRecord;
  const std::size_t cut = count == 0 ? 0 : data[0] % (count + 1);
  SummaryTable whole;
  SummaryTable parts[2];
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* record = data + 1 + i * kRecord;
    const std::string key = layout.groupColumn.empty()
                                ? std::string()
                                : std::string(kKeys[record[0] % std::size(kKeys)]);
    const int rate = kRates[record[1] % std::size(kRates)];
    const velmorantis::Calculation split =
        velmorantis::calculateUnits(amountOf(record + 2), velmorantis::KnownAmount::kTotal, rate,
                                    layout.currency, layout.method);
    for (SummaryTable* table : {&whole, &parts[i < cut ? 0 : 1]}) {
      if (split.outcome == velmorantis::Calculation::kDone)
        add(table->groups[key][rate], split.units);
      else
        ++table->refused;
    }
  }
  Verdict wanted;
  wanted.taken = true;
  wanted.written = summaryOf(whole, layout, wanted.problems);
  std::vector<std::string> own;
  const std::string stream = summaryOf(parts[0], layout, own) + summaryOf(parts[1], layout, own);
  const Verdict got = merged(stream, layout, stream.size() + 1);
  // A part whose own sum passed the limit has no figures to give for it:
  // the merge must then say that a sum passed it.
  for (const SummaryTable& part : parts) {
    for (const auto& [key, rates] : part.groups) {
      for (const auto& [rate, sums] : rates) {
        if (velmorantis::figuresOf(sums)) continue;
        if (!got.taken || got.problems.empty()) std::abort();
        return;
      }
    }
  }
  if (!(got == wanted)) std::abort();
}

void streamReadsAlike(std::string_view stream, const SummaryLayout& layout, std::size_t step) {
  const Verdict whole = merged(stream, layout, stream.size() + 1);
  if (!(merged(stream, layout, step) == whole)) std::abort();
  if (!whole.taken) return;
  // A merge's own summary merges to itself.
  const Verdict again = merged(whole.written, layout, whole.written.size() + 1);
  if (!again.taken || again.written != whole.written || again.problems != whole.problems)
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t choice = data[0];
  SummaryLayout layout;
  layout.separator = (choice & 1) != 0 ? ',' : ';';
  layout.method =
      (choice & 2) != 0 ? velmorantis::SplitMethod::kExactUnits : velmorantis::SplitMethod::kForm;
  layout.currency = (choice & 4) != 0 ? velmorantis::Currency::kLire : velmorantis::Currency::kEuro;
  if ((choice & 8) != 0) layout.groupColumn = "fattura";
  if ((choice & 16) != 0)
    partsMergeIntoTheWhole(data + 1, size - 1, layout);
  else
    streamReadsAlike(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1), layout,
                     1 + choice / 32);
  return 0;
}
