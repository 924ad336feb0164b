// The two ways to split an amount, and credit notes: the same figures
// through the form, the one-amount mode and the list, and the register's
// way against exact arithmetic written here.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "arithmetic/derivation.hpp"
#include "cli/book_modes.hpp"
#include "cli/command_line.hpp"
#include "cli/quick_calculation.hpp"
#include "form/form_layout.hpp"
#include "support/captured_file.hpp"
#include "support/program.hpp"

namespace velmorantis {
namespace {

using support::down;
using support::kEnter;
using support::operator+;
using support::Program;
using support::textAt;

using support::contents;

// The program's output for a command line, with input for a list.
std::string output(const std::vector<std::string>& arguments, const std::string& input = "") {
  const CommandLine line = parseCommandLine(arguments);
  EXPECT_NE(line.action, CommandLine::kError) << line.text;
  const Currency currency = line.currency.value_or(Currency::kEuro);
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  if (line.action == CommandLine::kCompute) {
    EXPECT_EQ(computeOne(line, currency, out, err), 0);
  } else {
    std::FILE* in = std::tmpfile();
    std::fwrite(input.data(), 1, input.size(), in);
    std::rewind(in);
    EXPECT_EQ(computeList(line, currency, fileno(in), fileno(out), fileno(err)), 0);
    std::fclose(in);
  }
  EXPECT_EQ(contents(err), "");
  return contents(out);
}

// A figure of the summary lines as a spreadsheet writes it: "1.000,00"
// becomes "1000,00".
std::string plain(std::string shown) {
  std::string figure;
  for (char c : shown.substr(shown.find_last_of(' ') + 1)) {
    if (c != '.') figure += c;
  }
  return figure;
}

std::string negated(const std::string& figure) {
  return figure.find_first_not_of("0,") == std::string::npos ? figure : "-" + figure;
}

TEST(SplitMethods, GiveTheSameFiguresInTheFormTheCommandLineAndTheList) {
  struct Row {
    SplitMethod method;
    int hundredths;
    bool euro;
    char known;
    std::int64_t units;
    const char* amount;  // as typed on the command line
    const char* taxable;
    const char* vat;
    const char* total;
  };
  constexpr SplitMethod kForm = SplitMethod::kForm;
  constexpr SplitMethod kExact = SplitMethod::kExactUnits;
  const Row rows[] = {
      // The books' 15,00 at 22 %: 12 295/1000 is 12,29 the form's way,
      // which rounds the VAT from it, and 12,30 the register's.
      {kForm, 2200, true, 'T', 1500, "15,00", "12,29", "2,71", "15,00"},
      {kExact, 2200, true, 'T', 1500, "15,00", "12,30", "2,70", "15,00"},
      {kExact, 2200, true, 'T', 122000, "1220", "1000,00", "220,00", "1220,00"},
      // Halves: 9 at 20 % has a taxable 7,5; 2 at 25 % a VAT of 0,5; a VAT
      // of 2 at 16 % a taxable 12,5. The form goes to the even unit, the
      // register away from zero.
      {kForm, 2000, false, 'T', 9, "9", "7", "2", "9"},
      {kExact, 2000, false, 'T', 9, "9", "8", "1", "9"},
      {kForm, 2500, false, 'I', 2, "2", "2", "0", "2"},
      {kExact, 2500, false, 'I', 2, "2", "2", "1", "3"},
      {kExact, 2500, true, 'I', 2, "0,02", "0,02", "0,01", "0,03"},
      {kExact, 1600, false, 'V', 2, "2", "13", "2", "15"},
      {kExact, 2200, false, 'V', 22, "22", "100", "22", "122"},
      // A decimal half is no half in binary: 0,39 at 10 % has a VAT of
      // 0,035 in decimals, 0,03499... in doubles, so the form's way gives
      // 0,03 where exact steps would give the even 0,04.
      {kForm, 1000, true, 'T', 39, "0,39", "0,36", "0,03", "0,39"},
      {kExact, 1000, true, 'T', 39, "0,39", "0,35", "0,04", "0,39"},
      {kForm, 400, true, 'V', 100, "1,00", "25,00", "1,00", "26,00"},
      {kExact, 400, true, 'V', 100, "1", "25,00", "1,00", "26,00"},
  };
  for (const Row& row : rows) {
    const std::string method = row.method == kForm ? "modulo" : "registro";
    const std::string option = row.known == 'T'   ? "--totale"
                               : row.known == 'V' ? "--iva"
                                                  : "--imponibile";
    const std::string rate = std::to_string(row.hundredths / 100) + "," +
                             std::to_string(10000 + row.hundredths).substr(3);
    SCOPED_TRACE(method + " " + option + " " + row.amount + " at " + rate +
                 (row.euro ? " Euro" : " Lire"));
    const std::vector<std::string> common = {"--aliquota", rate, "--metodo", method,
                                             row.euro ? "--euro" : "--lire"};

    // One amount: the summary lines, whose figures are the expected ones.
    std::vector<std::string> one = {option, row.amount};
    one.insert(one.end(), common.begin(), common.end());
    const std::string lines = output(one);
    std::vector<std::string> figures;
    for (std::size_t at = 0; at < lines.size(); at = lines.find('\n', at) + 1)
      figures.push_back(plain(lines.substr(at, lines.find('\n', at) - at)));
    EXPECT_EQ(figures, (std::vector<std::string>{row.taxable, row.vat, row.total}));

    // The form, the rate typed as a custom rate: the same lines.
    std::vector<KeyCode> keys;
    if (!row.euro) keys = down(1) + std::vector<KeyCode>{kEnter};
    keys = keys + down(row.euro ? 5 : 4);
    for (char digit : std::to_string(10000 + row.hundredths).substr(1)) keys.emplace_back(1, digit);
    keys.push_back(kEnter);
    keys = keys + down(row.known == 'T' ? 1 : row.known == 'V' ? 2 : 3);
    for (char digit : std::to_string(row.units)) keys.emplace_back(1, digit);
    keys.push_back(kEnter);
    Program form(keys, 2026, kDefaultFixedRates, row.method);
    std::string shown;
    for (int summaryRow : kSummaryRows)
      shown += textAt(form.console, summaryRow, kSummaryLabelColumn, 29) + "\n";
    EXPECT_EQ(shown, lines);

    // The list, and a credit note in it: the negatives of the same figures.
    std::vector<std::string> list = {option, "-"};
    list.insert(list.end(), common.begin(), common.end());
    const std::string credit = std::string("-") + row.amount;
    EXPECT_EQ(output(list, std::string(row.amount) + "\n" + credit + "\n"),
              "importo;imponibile;iva;totale\n" + std::string(row.amount) + ";" + row.taxable +
                  ";" + row.vat + ";" + row.total + "\n" + credit + ";" + negated(row.taxable) +
                  ";" + negated(row.vat) + ";" + negated(row.total) + "\n");
    one[1] = credit;
    std::string negative;
    for (std::size_t at = 0; at < lines.size(); at = lines.find('\n', at) + 1) {
      std::string line = lines.substr(at, lines.find('\n', at) - at);
      const std::size_t first = line.find_first_not_of(' ', 15);
      if (negated(plain(line)) != plain(line)) line[first - 1] = '-';
      negative += line + "\n";
    }
    EXPECT_EQ(output(one), negative);
  }
}

// round(n / d), halves away from zero, for n >= 0 and d > 0: the quotient
// and what the remainder says.
std::int64_t nearest(std::int64_t n, std::int64_t d) { return n / d + (n % d * 2 >= d ? 1 : 0); }

TEST(SplitMethods, TheRegistersWayIsExactOnEveryTotalUpToTenThousandEuro) {
  for (int hundredths : {400, 500, 1000, 2200}) {
    SCOPED_TRACE(hundredths);
    const double rate = hundredths / 10000.0;
    int wrong = 0;
    for (std::int64_t total = 1; total <= 1'000'000; ++total) {
      const Derivation d = deriveAmounts({.total = static_cast<double>(total) / 100}, rate,
                                         Currency::kEuro, SplitMethod::kExactUnits);
      const UnitAmounts& units = d.units;
      const std::int64_t taxable = nearest(total * 10000, 10000 + hundredths);
      if (d.outcome != Derivation::kDone || units.taxable != taxable ||
          units.vat != total - taxable || units.total != total) {
        if (++wrong <= 3)
          ADD_FAILURE() << "total " << total << ": " << units.taxable << " + " << units.vat;
      }
    }
    // VAT and taxable amounts, a sample across the same range.
    for (std::int64_t given = 1; given <= 1'000'000; given += 97) {
      const Derivation fromVat = deriveAmounts({.vat = static_cast<double>(given) / 100}, rate,
                                               Currency::kEuro, SplitMethod::kExactUnits);
      const UnitAmounts& v = fromVat.units;
      const std::int64_t taxable = nearest(given * 10000, hundredths);
      EXPECT_TRUE(v.vat == given && v.taxable == taxable && v.total == taxable + given) << given;
      const Derivation fromTaxable = deriveAmounts({.taxable = static_cast<double>(given) / 100},
                                                   rate, Currency::kEuro, SplitMethod::kExactUnits);
      const UnitAmounts& t = fromTaxable.units;
      const std::int64_t vat = nearest(given * hundredths, 10000);
      EXPECT_TRUE(t.taxable == given && t.vat == vat && t.total == given + vat) << given;
    }
  }
}

TEST(SplitMethods, TheRegistersWayRefusesAsTheFormDoes) {
  // A rate of 0 gives a zero VAT; a part past 2147483647 units is refused.
  EXPECT_EQ(deriveAmounts({.total = 1200}, 0, Currency::kLire, SplitMethod::kExactUnits).outcome,
            Derivation::kZero);
  EXPECT_EQ(
      deriveAmounts({.vat = 85899346}, 0.04, Currency::kLire, SplitMethod::kExactUnits).outcome,
      Derivation::kOutOfRange);
  EXPECT_EQ(
      deriveAmounts({.vat = 85899345}, 0.04, Currency::kLire, SplitMethod::kExactUnits).outcome,
      Derivation::kDone);
  EXPECT_EQ(deriveAmounts(Amounts{}, 0.22, Currency::kEuro, SplitMethod::kExactUnits).outcome,
            Derivation::kNothing);
}

}  // namespace
}  // namespace velmorantis
