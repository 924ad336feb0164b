// The groups of a summary: dates read into periods, the order of group
// keys, and summaries read back, checked and merged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "books/group_order.hpp"
#include "books/list_io.hpp"
#include "books/record_period.hpp"
#include "books/summary_reader.hpp"
#include "books/summary_table.hpp"
#include "support/command_run.hpp"

namespace velmorantis {
namespace {

TEST(SummaryGrouping, DatesAsExportsWriteThemGivePeriods) {
  struct Row {
    const char* text;
    const char* month;  // empty: refused
    const char* quarter;
  };
  const Row rows[] = {
      {"2026-12-31", "2026-12", "2026-T4"},
      {"31/12/2026", "2026-12", "2026-T4"},
      {"31-12-2026", "2026-12", "2026-T4"},
      {"31.12.2026", "2026-12", "2026-T4"},
      {"1/2/2026", "2026-02", "2026-T1"},
      {"2026-4-1", "2026-04", "2026-T2"},
      {" 2026-07-01 ", "2026-07", "2026-T3"},
      {"2026-09-30 23:59", "2026-09", "2026-T3"},
      {"2026-09-30T23:59:59", "2026-09", "2026-T3"},
      {"2026-09-30T23:59:59.123Z", "2026-09", "2026-T3"},
      {"2026-09-30T23:59:59+02:00", "2026-09", "2026-T3"},
      {"30/09/2026 8:05:01", "2026-09", "2026-T3"},
      {"29/02/2024", "2024-02", "2024-T1"},
      {"29/02/2000", "2000-02", "2000-T1"},
      {"29/02/1900", "", ""},
      {"29/02/2026", "", ""},
      {"31/04/2026", "", ""},
      {"2026-13-01", "", ""},
      {"2026-00-10", "", ""},
      {"00/01/2026", "", ""},
      {"0000-01-01", "", ""},
      {"2026/12/01", "", ""},
      {"31-12.2026", "", ""},
      {"31/12/26", "", ""},
      {"2026-12-01 24:00", "", ""},
      {"2026-12-01 ore 10", "", ""},
      {"2026-12-01x", "", ""},
      {"", "", ""},
      {"dicembre", "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    std::string why;
    const std::optional<CalendarDate> date = readDate(row.text, why);
    ASSERT_EQ(date.has_value(), *row.month != '\0') << why;
    if (!date) {
      EXPECT_TRUE(why.starts_with("data non valida \"")) << why;
      continue;
    }
    EXPECT_EQ(periodKey(*date, PeriodKind::kMonth), row.month);
    EXPECT_EQ(periodKey(*date, PeriodKind::kQuarter), row.quarter);
    EXPECT_EQ(periodKey(*date, PeriodKind::kYear), std::string(row.month).substr(0, 4));
    for (PeriodKind kind : {PeriodKind::kMonth, PeriodKind::kQuarter, PeriodKind::kYear})
      EXPECT_TRUE(isPeriodKey(periodKey(*date, kind), kind));
  }
  std::string why;
  readDate("30/02/2026", why);
  EXPECT_EQ(why, "data non valida \"30/02/2026\": febbraio 2026 ha 28 giorni");
  EXPECT_FALSE(isPeriodKey("2026-T4", PeriodKind::kMonth));
  EXPECT_FALSE(isPeriodKey("2026-13", PeriodKind::kMonth));
  EXPECT_FALSE(isPeriodKey("2026-T5", PeriodKind::kQuarter));
  EXPECT_FALSE(isPeriodKey("2026-12", PeriodKind::kYear));
}

TEST(SummaryGrouping, KeysInTheOrderAPersonReadsThem) {
  const std::vector<std::string> ordered = {"",
                                            "-1",
                                            "/",
                                            "0",
                                            "00",
                                            "01",
                                            "1",
                                            "2",
                                            "9",
                                            "10",
                                            "10a",
                                            "10b",
                                            "011",
                                            "99",
                                            "100",
                                            "2025-12",
                                            "2026-1",
                                            "2026-01-15",
                                            "2026-2",
                                            "123456789012345678901234567890",
                                            "1234567890123456789012345678901",
                                            "A1",
                                            "A2",
                                            "A10",
                                            "Fattura 9",
                                            "Fattura 10",
                                            "a",
                                            "a1",
                                            "a1b",
                                            "a01b2",
                                            "a1b10",
                                            "b",
                                            "\xC3\xA8"};
  for (std::size_t i = 0; i < ordered.size(); ++i) {
    for (std::size_t j = 0; j < ordered.size(); ++j) {
      SCOPED_TRACE("\"" + ordered[i] + "\" against \"" + ordered[j] + "\"");
      const int order = compareKeys(ordered[i], ordered[j]);
      EXPECT_EQ(order < 0, i < j);
      EXPECT_EQ(order == 0, i == j);
      EXPECT_EQ(order, -compareKeys(ordered[j], ordered[i]));
    }
  }
  // Keys alike up to one byte, which settles their order or does not: a
  // run's zeros before it, a run against another byte, one key the other's
  // beginning.
  const std::pair<std::string_view, std::string_view> pairs[] = {
      {"F123456", "F123457"}, {"F1239", "F1240"}, {"x105", "x1009"}, {"x013", "x0120"},
      {"x01", "x009"},        {"x0010", "x011"},  {"F99", "F100"},   {"a1b", "a10"},
      {"x100a", "x100b"},     {"x10", "x10a"},    {"x-1", "x01"},    {"x1a", "x01b"}};
  for (const auto& [first, second] : pairs) {
    SCOPED_TRACE(std::string(first) + " before " + std::string(second));
    EXPECT_LT(compareKeys(first, second), 0);
    EXPECT_GT(compareKeys(second, first), 0);
  }
  // The prefixes a sort compares first never order two keys otherwise,
  // and tell apart all but keys alike in their first sixteen bytes as
  // sorted: those that differ only in leading zeros, a zero byte against
  // the end, a long key's end.
  std::vector<std::string> more = ordered;
  for (std::string key :
       {std::string(300, '7'), std::string(299, '9'), "x" + std::string(300, '1'),
        std::string("a\0", 2), std::string("a\0b", 3), std::string("F0012"), std::string("F12"),
        std::string("Fattura 2026 n. 17"), std::string("Fattura 2026 n. 9")})
    more.push_back(key);
  int ties = 0;
  for (const std::string& a : more) {
    for (const std::string& b : more) {
      SCOPED_TRACE("\"" + a + "\" against \"" + b + "\"");
      const KeyPrefix prefixA = keyPrefix(a);
      const KeyPrefix prefixB = keyPrefix(b);
      if (prefixA != prefixB) {
        EXPECT_EQ(prefixA < prefixB, compareKeys(a, b) < 0);
      } else if (a != b) {
        ++ties;
      }
    }
  }
  EXPECT_EQ(ties, 2 * 5);  // 0 00, 01 1, F0012 F12, a a\0, the two Fattura 2026
  EXPECT_LT(keyPrefix("F9"), keyPrefix("F10"));
  EXPECT_LT(keyPrefix(std::string(299, '9')), keyPrefix(std::string(300, '7')));
  // The same keys in any order come out in one order.
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    std::vector<std::string> keys = ordered;
    std::shuffle(keys.begin(), keys.end(), random);
    std::sort(keys.begin(), keys.end(), KeyOrder{});
    EXPECT_EQ(keys, ordered);
  }
}

// A table of two groups, as a register by invoice would sum it.
SummaryTable twoInvoices() {
  SummaryTable table;
  add(table.groups["9"][2200], UnitAmounts{.total = 1500, .vat = 271, .taxable = 1229});
  add(table.groups["10"][0], UnitAmounts{.total = 250, .vat = 0, .taxable = 250});
  add(table.groups["10"][400], UnitAmounts{.total = -1800, .vat = -69, .taxable = -1731});
  table.refused = 2;
  return table;
}

SummaryLayout byInvoice() {
  return {.separator = ';',
          .currency = Currency::kEuro,
          .method = SplitMethod::kForm,
          .groupColumn = "fattura"};
}

std::string written(const SummaryTable& table, const SummaryLayout& layout) {
  std::string out;
  std::vector<std::string> problems;
  writeSummaryTable(table, layout, out, problems);
  EXPECT_TRUE(problems.empty());
  return out;
}

// Feeds text to reader record by record; the first refusal, or "" at the end.
std::string feed(SummaryReader& reader, const std::string& text) {
  std::string why;
  RecordReader records;
  records.quoted = true;
  bool going = true;
  feedRecords(records, text, true, [&](const Record& record) {
    going = going && reader.take(record.text, record.line, why);
  });
  if (!going) return why;
  return reader.finish(records.lines, why) ? "" : why;
}

TEST(SummaryGrouping, ASummaryIsWrittenInGroupsThenOverAll) {
  EXPECT_EQ(written(twoInvoices(), byInvoice()),
            "fattura;aliquota;righe;totale;imponibile;iva;imponibile_sul_totale;iva_sul_totale\n"
            "9;22;1;15,00;12,29;2,71;12,29;2,71\n"
            "9;tutte;1;15,00;12,29;2,71;12,29;2,71\n"
            "10;esente;1;2,50;2,50;0,00;2,50;0,00\n"
            "10;4;1;-18,00;-17,31;-0,69;-17,31;-0,69\n"
            "10;tutte;2;-15,50;-14,81;-0,69;-14,81;-0,69\n"
            "tutti;esente;1;2,50;2,50;0,00;2,50;0,00\n"
            "tutti;4;1;-18,00;-17,31;-0,69;-17,31;-0,69\n"
            "tutti;22;1;15,00;12,29;2,71;12,29;2,71\n"
            "tutti;tutte;3;-0,50;-2,52;2,02;-2,52;2,02\n"
            "tutti;scartate;2;;;;;\n"
            "tutti;metodo;modulo\n");
}

TEST(SummaryGrouping, SummariesReadBackAddUp) {
  SummaryTable invoices = twoInvoices();
  // A key with the separator, quotes and a line end is quoted, and read back.
  add(invoices.groups["F;1 \"x\"\nbis"][-4], UnitAmounts{.total = 500, .vat = 0, .taxable = 500});
  const std::string one = written(invoices, byInvoice());
  EXPECT_NE(one.find("\"F;1 \"\"x\"\"\nbis\";N2.2;1;5,00;5,00;0,00;5,00;0,00\n"), std::string::npos)
      << one;
  SummaryReader reader({.layout = byInvoice(), .period = std::nullopt, .anyGroupName = false});
  EXPECT_EQ(feed(reader, one + one), "");
  EXPECT_EQ(reader.summaries, 2);
  SummaryTable twice = invoices;
  add(twice, invoices);
  EXPECT_EQ(written(reader.total, byInvoice()), written(twice, byInvoice()));
}

TEST(SummaryGrouping, AnotherGroupingMethodOrDamageIsRefusedAtItsLine) {
  const std::string good = written(twoInvoices(), byInvoice());
  // The good summary with the first of from replaced, then the first of
  // from2 in what that gives.
  const auto replaced = [&](std::string_view from, std::string_view to, std::string_view from2 = {},
                            std::string_view to2 = {}) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    if (!from2.empty()) text.replace(text.find(from2), from2.size(), to2);
    return text;
  };
  const std::size_t nineAt = good.find("\n9;") + 1;
  const std::size_t tenAt = good.find("\n10;") + 1;
  const std::string nineRows = good.substr(nineAt, tenAt - nineAt);
  std::string nineAfterTen = good;
  nineAfterTen.erase(nineAt, nineRows.size());
  nineAfterTen.insert(nineAfterTen.find("\ntutti;") + 1, nineRows);
  struct Row {
    std::string text;
    std::string why;
  };
  const Row rows[] = {
      {"", "riga 1: nessun riepilogo"},
      {good.substr(0, good.find("tutti;scartate")), "riga 11: il riepilogo finisce a meta'"},
      {replaced("fattura;", "cliente;"),
       "riga 1: l'intestazione \"cliente;aliquota;righe;totale;imponibile;iva;imponibile_sul_"
       "totale;iva_sul_totale\" non e' \"fattura;aliquota;righe;totale;imponibile;iva;imponibile_"
       "sul_totale;iva_sul_totale\": un riepilogo scritto con un altro raggruppamento o "
       "separatore, o non un riepilogo"},
      {replaced("tutti;metodo;modulo", "tutti;metodo;registro"),
       "riga 12: un riepilogo scritto col metodo registro, non modulo"},
      // The split on the total is the method's split of it.
      {replaced("9;22;1;15,00;12,29", "9;22;1;15,01;12,30"),
       "riga 2: il riepilogo non torna: \"9;22;1;15,01;12,30;2,71;12,29;2,71\" invece di "
       "\"9;22;1;15,01;12,30;2,71;12,30;2,71\""},
      // "tutte" is the sum of the rows.
      {replaced("10;tutte;2;-15,50;-14,81", "10;tutte;2;-15,60;-14,91"),
       "riga 6: il riepilogo non torna: \"10;tutte;2;-15,60;-14,91;-0,69;-14,81;-0,69\" invece "
       "di \"10;tutte;2;-15,50;-14,81;-0,69;-14,81;-0,69\""},
      // Figures that contradict each other: a cent more on a row's taxable
      // amount and on "tutte", VAT on an exempt row, figures of no records.
      {replaced("9;22;1;15,00;12,29", "9;22;1;15,00;12,30", "9;tutte;1;15,00;12,29",
                "9;tutte;1;15,00;12,30"),
       "riga 2: il totale non e' la somma di imponibile e I.V.A."},
      {replaced("10;esente;1;2,50;2,50;0,00", "10;esente;1;2,50;2,00;0,50"),
       "riga 4: un'aliquota esente ha I.V.A."},
      {replaced("10;4;1;-18,00;-17,31;-0,69", "10;4;0;122,00;100,00;22,00"),
       "riga 5: una riga di 0 record ha importi diversi da zero"},
      {replaced("9;tutte;1;15,00", "9;tutte;1;15,01"),
       "riga 3: il totale non e' la somma di imponibile e I.V.A."},
      {replaced("10;4;1;-18,00;-17,31;-0,69", "10;4;1;;;-0,69"),
       "riga 5: la somma \"\" non e' un importo"},
      {replaced("9;tutte;1;15,00;12,29;2,71;12,29;2,71\n", ""),
       "riga 3: il gruppo \"9\" finisce senza la riga tutte"},
      {replaced("10;4;1;-18,00", "10;4;x;-18,00"),
       "riga 5: il numero delle righe \"x\" non e' un numero"},
      {replaced("10;4;1;-18,00", "10;4;1;-18"), "riga 5: la somma \"-18\" non e' un importo"},
      {replaced("10;4;1;", "10;4,00;1;"), "riga 5: \"4,00\" non e' un'aliquota di un riepilogo"},
      {replaced("10;4;1;", "10;4;1;;"), "riga 5: ha 9 campi invece di 8"},
      {replaced("tutti;metodo;modulo", "tutti;fine"),
       "riga 12: manca la riga metodo dopo scartate"},
      // Groups each after the one before, so that a merge takes them as
      // they come: another order, or a group twice, is refused at the
      // group out of place; a damage to a later row is said first.
      {nineAfterTen, "riga 5: il gruppo \"9\" viene dopo \"10\": righe fuori ordine"},
      {replaced("10;esente", nineRows + "10;esente"),
       "riga 4: il gruppo \"9\" viene dopo \"9\": righe fuori ordine"},
      {nineAfterTen.substr(0, nineAfterTen.find("tutti;metodo")) + "tutti;metodo;registro\n",
       "riga 12: un riepilogo scritto col metodo registro, non modulo"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    SummaryReader reader({.layout = byInvoice(), .period = std::nullopt, .anyGroupName = false});
    EXPECT_EQ(feed(reader, row.text), row.why);
  }
  // A summary by invoice is no summary by month.
  SummaryLayout months = byInvoice();
  months.groupColumn = "periodo";
  std::string text = good;
  text.replace(0, 7, "periodo");
  SummaryReader reader({.layout = months, .period = PeriodKind::kMonth, .anyGroupName = false});
  EXPECT_EQ(feed(reader, text), "riga 2: \"9\" non e' un periodo di questo riepilogo");
}

// A group's key never reads as one of the summary's own rows, by a
// person, a pivot table or a merge, and a merge writes it back as read.
TEST(SummaryGrouping, AGroupNamedAsAnOwnRowIsWrittenMarked) {
  struct Row {
    const char* key;
    const char* written;
  };
  const Row rows[] = {
      {"tutti", "'tutti"},
      {"Tutti", "'Tutti"},
      {" scartate\t", "' scartate\t"},
      {"METODO", "'METODO"},
      {"tutte", "'tutte"},
      {"'x", "''x"},
      {"'tutti", "''tutti"},
      {"tutti i clienti", "tutti i clienti"},
      {"x'", "x'"},
      {"", ""},
      {"Rossi", "Rossi"},
      // Longer than a row's columns mostly are.
      {"Fattura del cliente dal nome lungo, piu' lungo di quanto una riga ne tenga",
       "Fattura del cliente dal nome lungo, piu' lungo di quanto una riga ne tenga"},
      {"'Fattura del cliente dal nome lungo, piu' lungo di quanto una riga ne tenga",
       "''Fattura del cliente dal nome lungo, piu' lungo di quanto una riga ne tenga"},
  };
  SummaryTable table;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.key);
    EXPECT_EQ(writtenKey(row.key), row.written);
    EXPECT_EQ(keyOfWritten(row.written), row.key);
    add(table.groups[row.key][2200], UnitAmounts{.total = 122, .vat = 22, .taxable = 100});
  }
  const std::string one = written(table, byInvoice());
  // Only the rows over all groups begin with the word itself.
  std::size_t own = 0;
  for (std::size_t at = 0; (at = one.find("\ntutti;", at)) != std::string::npos; ++at) ++own;
  EXPECT_EQ(own, 4U) << one;
  SummaryReader reader({.layout = byInvoice(), .period = std::nullopt, .anyGroupName = false});
  EXPECT_EQ(feed(reader, one), "");
  EXPECT_EQ(written(reader.total, byInvoice()), one);
  // Unmarked, such a group is no group of this summary.
  std::string forged = written(twoInvoices(), byInvoice());
  for (std::size_t at; (at = forged.find("\n10;")) != std::string::npos;)
    forged.replace(at + 1, 2, "tutti");
  SummaryReader again({.layout = byInvoice(), .period = std::nullopt, .anyGroupName = false});
  EXPECT_EQ(feed(again, forged),
            "riga 4: il riepilogo non torna: \"tutti;esente;1;2,50;2,50;0,00;2,50;0,00\" invece di "
            "\"'tutti;esente;1;2,50;2,50;0,00;2,50;0,00\"");
}

// Every count and sum is checked before it is added: past its limit the
// row has no figures and says so, in a summary and a merge alike, and a
// merge of a register's parts is its whole's wherever it is cut.
TEST(SummaryGrouping, AtTheLimitsAMergeIsTheWhole) {
  const SummaryLayout plain = {.separator = ';',
                               .currency = Currency::kEuro,
                               .method = SplitMethod::kForm,
                               .groupColumn = {}};
  const auto summary = [&](const SummaryTable& table, std::vector<std::string>& problems) {
    std::string out;
    writeSummaryTable(table, plain, out, problems);
    return out;
  };
  const auto merged = [&](const std::string& texts, std::vector<std::string>& problems) {
    SummaryReader reader({.layout = plain, .period = std::nullopt, .anyGroupName = false});
    EXPECT_EQ(feed(reader, texts), "");
    return summary(reader.total, problems);
  };
  constexpr std::int64_t kLargest = kMostAmountUnits;
  const UnitAmounts largest = {.total = kLargest, .vat = 18032786885246, .taxable = 81967213114753};
  const UnitAmounts credit = {
      .total = -largest.total, .vat = -largest.vat, .taxable = -largest.taxable};
  const auto times = [](std::size_t n, const UnitAmounts& units) {
    return std::vector<UnitAmounts>(n, units);
  };
  const auto then = [](std::vector<UnitAmounts> a, const std::vector<UnitAmounts>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // Sums of amounts past the largest one: the largest twice, and its
  // credit note; the sums are exact whatever the order of the records.
  struct Case {
    std::vector<UnitAmounts> records;
    const char* problem;  // of the whole's summary and of every merge of its parts; "": none
  };
  const Case cases[] = {
      {{largest, largest, credit}, ""},
      {{largest, largest}, "riepilogo: il totale al 22% e' troppo grande per dividerlo"},
      {times(11, largest), "riepilogo: una somma al 22% supera il limite"},
      {times(11, credit), "riepilogo: una somma al 22% supera il limite"},
      {then(then(times(11, largest), times(11, credit)), {largest}), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.records.size());
    const auto of = [&](std::size_t from, std::size_t to) {
      SummaryTable table;
      for (std::size_t i = from; i < to; ++i) add(table.groups[""][2200], c.records[i]);
      return table;
    };
    std::vector<std::string> problems;
    const std::string whole = summary(of(0, c.records.size()), problems);
    EXPECT_EQ(problems.empty() ? "" : problems.front(), c.problem);
    for (std::size_t cut = 0; cut <= c.records.size(); ++cut) {
      SCOPED_TRACE(cut);
      std::vector<std::string> own;
      const std::string parts = summary(of(0, cut), own) + summary(of(cut, c.records.size()), own);
      std::vector<std::string> merging;
      const std::string merge = merged(parts, merging);
      // A part whose own sum passed the limit has no figures to give: the
      // merge says the same, never a figure of its own.
      if (std::count(own.begin(), own.end(), "riepilogo: una somma al 22% supera il limite") > 0) {
        EXPECT_NE(merge.find("\n22;" + std::to_string(c.records.size()) + ";;;;;\n"),
                  std::string::npos)
            << merge;
        EXPECT_EQ(merging.front(), "riepilogo: una somma al 22% supera il limite");
        continue;
      }
      EXPECT_EQ(merge, whole);
      EXPECT_EQ(merging, problems);
    }
  }
  // Counts: ten copies of a summary of the most records and refusals.
  SummaryTable most;
  Sums rows{.records = kMostCount, .total = 122, .taxable = 100, .vat = 22, .unknown = false};
  add(most.groups[""][2200], rows);
  most.refused = kMostCount;
  std::vector<std::string> problems;
  const std::string one = summary(most, problems);
  EXPECT_TRUE(problems.empty());
  std::string ten;
  for (int i = 0; i < 10; ++i) ten += one;
  EXPECT_EQ(merged(ten, problems),
            "aliquota;righe;totale;imponibile;iva;imponibile_sul_totale;iva_sul_totale\n"
            "22;;;;;;\ntutte;;;;;;\nscartate;;;;;;\nmetodo;modulo\n");
  EXPECT_EQ(problems,
            (std::vector<std::string>{"riepilogo: il numero delle righe al 22% supera il limite",
                                      "riepilogo: il numero di tutte le righe supera il limite",
                                      "riepilogo: il numero delle scartate supera il limite"}));
}

// The figures of a register cut into parts anywhere, summed part by part
// and read back, are those of the whole: every record lands in the same
// group and rate whichever part holds it.
TEST(SummaryGrouping, PartsOfARegisterMergeIntoTheWhole) {
  std::mt19937 random(11);
  struct Entry {
    std::string key;
    RateKey rate;
    std::int64_t total;
  };
  std::vector<Entry> entries;
  const RateKey rates[] = {0, 400, 1000, 2200};
  for (int i = 0; i < 2000; ++i)
    entries.push_back({"F" + std::to_string(random() % 50), rates[random() % 4],
                       static_cast<std::int64_t>(random() % 200000) - 20000});
  const auto summed = [&](std::size_t from, std::size_t to) {
    SummaryTable table;
    for (std::size_t i = from; i < to; ++i) {
      const Entry& e = entries[i];
      const std::int64_t vat = e.rate == 0 ? 0 : e.total * e.rate / (10000 + e.rate);
      add(table.groups[e.key][e.rate],
          UnitAmounts{.total = e.total, .vat = vat, .taxable = e.total - vat});
      table.refused += e.total % 7 == 0 ? 1 : 0;
    }
    return table;
  };
  for (SplitMethod method : {SplitMethod::kForm, SplitMethod::kExactUnits}) {
    SummaryLayout layout = byInvoice();
    layout.method = method;
    const std::string whole = written(summed(0, entries.size()), layout);
    for (std::size_t parts : {2U, 3U, 8U}) {
      std::vector<std::size_t> cuts = {0, entries.size()};
      while (cuts.size() < parts + 1) cuts.push_back(random() % entries.size());
      std::sort(cuts.begin(), cuts.end());
      std::vector<std::string> texts;
      for (std::size_t p = 0; p < parts; ++p)
        texts.push_back(written(summed(cuts[p], cuts[p + 1]), layout));
      std::shuffle(texts.begin(), texts.end(), random);
      SummaryReader reader({.layout = layout, .period = std::nullopt, .anyGroupName = false});
      std::string all;
      for (const std::string& text : texts) all += text;
      SCOPED_TRACE(parts);
      EXPECT_EQ(feed(reader, all), "");
      EXPECT_EQ(written(reader.total, layout), whole);
    }
  }
}

// A group's sums held in 64 bits move to exact ones when a record would
// overflow them, and come back within the limit as exactly: the largest
// amount a hundred thousand times, then as many credit notes and one
// more, sums as the same records alternating, which never pass 64 bits.
TEST(SummaryGrouping, AGroupsSumsPastSixtyFourBitsStayExact) {
  constexpr int kTimes = 100000;  // times the largest amount is past 2^63
  static_assert(kTimes > std::numeric_limits<std::int64_t>::max() / kMostAmountUnits);
  const std::string largest = "999999999999,99";
  std::string inOrder = "fattura;importo\n";
  std::string alternating = inOrder;
  for (const char* key : {"A", "B"}) {
    for (int i = 0; i < kTimes; ++i) inOrder += std::string(key) + ";" + largest + "\n";
    for (int i = 0; i < kTimes; ++i) inOrder += std::string(key) + ";-" + largest + "\n";
    for (int i = 0; i < kTimes; ++i)
      alternating += std::string(key) + ";" + largest + "\n" + key + ";-" + largest + "\n";
  }
  // One more in A; eleven in C, whose sum passes the limit but not 64
  // bits; and D, whose sum stays past 64 bits.
  for (std::string* text : {&inOrder, &alternating}) {
    *text += "A;" + largest + "\n";
    for (int i = 0; i < 11; ++i) *text += "C;" + largest + "\n";
    for (int i = 0; i < kTimes; ++i) *text += "D;" + largest + "\n";
  }
  const std::vector<std::string> arguments = {"--totale",    "-",           "--colonna",
                                              "importo",     "--aliquota",  "22",
                                              "--riepilogo", "--raggruppa", "fattura"};
  const support::Printed once = support::runCommandLine(arguments, inOrder);
  const support::Printed other = support::runCommandLine(arguments, alternating);
  EXPECT_EQ(once.out, other.out);
  EXPECT_EQ(once.err, other.err);
  EXPECT_EQ(once.status, other.status);
  EXPECT_NE(once.out.find("\nA;22;200001;999999999999,99;"), std::string::npos) << once.out;
  EXPECT_NE(once.out.find("\nB;22;200000;0,00;0,00;0,00;0,00;0,00\n"), std::string::npos)
      << once.out;
  EXPECT_NE(once.out.find("\nC;22;11;;;;;\n"), std::string::npos) << once.out;
  EXPECT_NE(once.out.find("\nD;22;100000;;;;;\n"), std::string::npos) << once.out;
  for (const char* key : {"C", "D"}) {
    EXPECT_NE(
        once.err.find("riepilogo: una somma al 22% di " + std::string(key) + " supera il limite"),
        std::string::npos)
        << once.err;
  }
}

}  // namespace
}  // namespace velmorantis
