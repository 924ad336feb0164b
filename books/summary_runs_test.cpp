// Summaries' groups kept as runs and merged in key order: the union of
// the runs' groups, in as many rounds as the runs need, and a store that
// fails or was damaged never taken for a shorter merge.
#include "books/summary_runs.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "books/group_order.hpp"

namespace velmorantis {
namespace {

// A store in memory; reads and writes past limit fail.
struct MemoryStore {
  std::string bytes;
  std::size_t limit = std::string::npos;
  RunStore store{.write =
                     [this](std::string_view more, std::uint64_t at) {
                       if (at + more.size() > limit) return false;
                       if (bytes.size() < at + more.size()) bytes.resize(at + more.size());
                       bytes.replace(at, more.size(), more);
                       return true;
                     },
                 .read = [this](char* buffer, std::size_t size, std::uint64_t at) -> long {
                   if (at >= bytes.size()) return 0;
                   const std::size_t n = std::min<std::size_t>({size, bytes.size() - at, 1000});
                   std::memcpy(buffer, bytes.data() + at, n);
                   return static_cast<long>(n);
                 }};
};

struct Merged {
  bool done = false;
  SummaryTable table;
  std::vector<std::string> keys;  // as they came
  std::vector<std::string> texts;
};

Merged merge(RunWriter& writer, const std::vector<SummaryRun>& runs) {
  Merged merged;
  merged.done = mergeRuns(
      writer, runs, [&](std::string_view key, const GroupRates& rates, std::string_view text) {
        merged.keys.emplace_back(key);
        merged.texts.emplace_back(text);
        RateSums& into = merged.table.groups[std::string(key)];
        for (const auto& [rate, sums] : rates) add(into[rate], sums);
        return true;
      });
  return merged;
}

std::string written(const SummaryTable& table) {
  const SummaryLayout layout{.separator = ';',
                             .currency = Currency::kEuro,
                             .method = SplitMethod::kExactUnits,
                             .mark = DecimalMark::kComma,
                             .groupColumn = "fattura"};
  std::string out;
  std::vector<std::string> problems;
  writeSummaryTable(table, layout, out, problems);
  return out;
}

// Runs of random groups, some keys in several runs: the merge is the
// table of every run's groups added up, each key once and in order, also
// past the runs merged at once (in rounds) and with sums past 64 bits.
TEST(SummaryRuns, AMergeOfRunsIsTheUnionOfTheirGroups) {
  for (const std::size_t runCount : {std::size_t{1}, std::size_t{7}, std::size_t{600}}) {
    SCOPED_TRACE(runCount);
    std::mt19937 random(static_cast<unsigned>(runCount));
    MemoryStore memory;
    RunWriter writer{.store = memory.store};
    std::vector<SummaryRun> runs;
    SummaryTable all;
    for (std::size_t r = 0; r < runCount; ++r) {
      SummaryTable run;
      for (int g = 0; g < 5; ++g) {
        const std::string key = "F" + std::to_string(random() % 40);
        const UnitAmounts units{.total = 122, .vat = 22, .taxable = 100};
        add(run.groups[key][2200], units);
        if (random() % 3 == 0)
          add(run.groups[key][-1], UnitAmounts{.total = 5, .vat = 0, .taxable = 5});
      }
      if (r == 1) {
        Sums& huge = run.groups["F1"][1000];
        huge.records = 2;
        huge.total = ExactSum{1} << 80;
        huge.taxable = -(ExactSum{1} << 70);
        huge.vat = huge.total - huge.taxable;
      }
      writer.begin();
      for (const auto& [key, rates] : run.groups) writer.group(key, rates, "rows of " + key);
      runs.push_back(writer.end());
      add(all, run);
    }
    const Merged merged = merge(writer, runs);
    ASSERT_TRUE(merged.done);
    EXPECT_EQ(written(merged.table), written(all));
    EXPECT_TRUE(std::is_sorted(
        merged.keys.begin(), merged.keys.end(),
        [](const std::string& a, const std::string& b) { return compareKeys(a, b) <= 0; }));
    EXPECT_EQ(merged.keys.size(), all.groups.size());
    // A key's text goes on where one run alone had it.
    if (runCount == 1) {
      for (std::size_t i = 0; i < merged.keys.size(); ++i)
        EXPECT_EQ(merged.texts[i], "rows of " + merged.keys[i]);
    } else {
      EXPECT_NE(std::count(merged.texts.begin(), merged.texts.end(), ""), 0);
    }
  }
}

// A store that cannot be written, or whose bytes were cut or changed, is
// a merge that fails, never one of fewer groups.
TEST(SummaryRuns, AFailingOrDamagedStoreFailsTheMerge) {
  const auto fill = [](MemoryStore& memory, RunWriter& writer, std::vector<SummaryRun>& runs) {
    for (int r = 0; r < 3; ++r) {
      writer.begin();
      for (int g = 0; g < 50; ++g) {
        RateSums rates;
        add(rates[2200], UnitAmounts{.total = 122, .vat = 22, .taxable = 100});
        writer.group("F" + std::to_string(g), rates, {});
      }
      runs.push_back(writer.end());
    }
    return memory.bytes.size();
  };
  {
    MemoryStore memory;
    memory.limit = 100;
    RunWriter writer{.store = memory.store};
    std::vector<SummaryRun> runs;
    fill(memory, writer, runs);
    EXPECT_TRUE(writer.failed);
  }
  for (const bool cut : {true, false}) {
    MemoryStore memory;
    RunWriter writer{.store = memory.store};
    std::vector<SummaryRun> runs;
    const std::size_t size = fill(memory, writer, runs);
    ASSERT_FALSE(writer.failed);
    if (cut) {
      memory.bytes.resize(size - 7);
    } else {
      memory.bytes[runs[1].begin + 3] = '\x7f';  // a key's size past the run
    }
    EXPECT_FALSE(merge(writer, runs).done);
  }
}

}  // namespace
}  // namespace velmorantis
