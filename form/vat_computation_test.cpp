#include "form/vat_computation.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "support/console_support.hpp"
#include "support/round_to_unit.hpp"

namespace velmorantis {
namespace {

using support::roundToUnit;
using support::textAt;

Currency currencyOf(bool euro) { return euro ? Currency::kEuro : Currency::kLire; }

struct Figures {
  std::string taxable, vat, total;
};

Figures summary(const TextConsole& console) {
  const auto trimmed = [&](int row) {
    const std::string text = textAt(console, row, 52, 14);
    return text.substr(text.find_first_not_of(' ') == std::string::npos
                           ? text.size()
                           : text.find_first_not_of(' '));
  };
  return {trimmed(10), trimmed(12), trimmed(15)};
}

struct Computation {
  CalculatorState state;
  TextConsole console = makeScriptedConsole();

  Computation(double rate, bool euro) {
    state.rate = rate;
    markCurrency(state, currencyOf(euro));
  }
  // The typed amount as amount entry leaves it: the others cleared.
  void give(char which, double amount) {
    state.total = which == 'T' ? amount : 0;
    state.vat = which == 'V' ? amount : 0;
    state.taxable = which == 'I' ? amount : 0;
    computeAmounts(state, console);
  }
};

TEST(ComputeAmounts, DerivesAndRoundsTheOtherTwoAmounts) {
  struct Row {
    double rate;
    bool euro;
    char given;
    double amount;
    Figures shown;
  };
  const Row rows[] = {
      {0.20, false, 'T', 1200, {"1.000", "200", "1.200"}},
      {0.20, false, 'T', 1001, {"834", "167", "1.001"}},
      {0.20, false, 'T', 3, {"3", "0", "3"}},     // 2.5 goes to 2
      {0.20, false, 'T', 9, {"7", "2", "9"}},     // 7.5 goes to 8
      {0.20, false, 'T', 15, {"13", "2", "15"}},  // 12.5 goes to 12
      {0.20, false, 'T', 99999999, {"83.333.333", "16.666.666", "99.999.999"}},
      {0.20, false, 'V', 200, {"1.000", "200", "1.200"}},
      {0.20, false, 'V', 99999999, {"499.999.995", "99.999.999", "599.999.994"}},
      {0.10, false, 'V', 1000, {"10.000", "1.000", "11.000"}},
      {0.04, false, 'I', 1000, {"1.000", "40", "1.040"}},
      {0.20, false, 'I', 1, {"1", "0", "1"}},
      {0.20, true, 'T', 4.82, {"4,02", "0,80", "4,82"}},
      {0.20, true, 'T', 0.50, {"0,42", "0,08", "0,50"}},
      {0.20, true, 'T', 0.01, {"0,01", "0,00", "0,01"}},
      {0.20, true, 'T', 100.00, {"83,33", "16,67", "100,00"}},
      {0.20, true, 'T', 999999.99, {"833.333,33", "166.666,66", "999.999,99"}},
      {0.10, true, 'T', 120.00, {"109,09", "10,91", "120,00"}},
      {0.10, true, 'I', 1000.00, {"1.000,00", "100,00", "1.100,00"}},
      {0.04, true, 'V', 1.00, {"25,00", "1,00", "26,00"}},
      {0.1235, true, 'T', 100.00, {"89,01", "10,99", "100,00"}},
      // Both parts fit in 32 bits, their sum does not: shown as computed.
      {0.04, false, 'V', 85899345, {"2.147.483.625", "85.899.345", "2.233.382.970"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.rate) + " " + row.given + " " +
                 ::testing::PrintToString(row.amount) + (row.euro ? " Euro" : " Lire"));
    Computation c(row.rate, row.euro);
    c.give(row.given, row.amount);
    const Figures shown = summary(c.console);
    EXPECT_EQ(shown.taxable, row.shown.taxable);
    EXPECT_EQ(shown.vat, row.shown.vat);
    EXPECT_EQ(shown.total, row.shown.total);
    EXPECT_EQ(script(c.console).bells, 0);
    EXPECT_EQ(static_cast<KnownAmount>(row.given), c.state.knownAmount);
    // The parts add up to the total in whole units.
    EXPECT_EQ(unitCount(c.state.taxable, currencyOf(row.euro)) +
                  unitCount(c.state.vat, currencyOf(row.euro)),
              unitCount(c.state.total, currencyOf(row.euro)));
    EXPECT_EQ(c.console.colour, 15);
    EXPECT_EQ(c.console.row, 16);
    EXPECT_EQ(c.console.column, 1);
  }
}

TEST(ComputeAmounts, ARateChangeDerivesAgainFromTheTotal) {
  Computation c(0.20, false);
  c.give('V', 200);
  c.state.rate = 0.10;
  computeAmounts(c.state, c.console);
  const Figures shown = summary(c.console);
  EXPECT_EQ(shown.taxable, "1.091");
  EXPECT_EQ(shown.vat, "109");
  EXPECT_EQ(shown.total, "1.200");
  EXPECT_EQ(c.state.knownAmount, KnownAmount::kTotal);
}

TEST(ComputeAmounts, RefusesWithABellAndLeavesTheSummaryAlone) {
  struct Row {
    const char* what;
    double rate;
    char given;
    double amount;
  };
  const Row rows[] = {
      {"rate 0 with a total", 0, 'T', 1200},
      {"rate 0 with a VAT", 0, 'V', 200},
      // 99999999 / 0.04 = 2499999975 lire, past the 32-bit range.
      {"a taxable amount past 2147483647 units", 0.04, 'V', 99999999},
      {"the first VAT past the range", 0.04, 'V', 85899346},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Computation c(0.20, false);
    c.give('T', 1200);  // a result on show
    c.state.rate = row.rate;
    c.give(row.given, row.amount);
    EXPECT_EQ(script(c.console).bells, 1);
    const Figures shown = summary(c.console);
    EXPECT_EQ(shown.taxable, "1.000");
    EXPECT_EQ(shown.vat, "200");
    EXPECT_EQ(shown.total, "1.200");
  }
}

TEST(ComputeAmounts, RateZeroKeepsTheDerivationInTheState) {
  Computation c(0, false);
  c.give('T', 1200);
  EXPECT_EQ(c.state.knownAmount, KnownAmount::kTotal);
  EXPECT_EQ(c.state.taxable, 1200);
  EXPECT_EQ(c.state.vat, 0);
}

TEST(ComputeAmounts, AllZeroDoesNothing) {
  Computation c(0.20, true);
  c.give('T', 0);
  EXPECT_EQ(script(c.console).bells, 0);
  EXPECT_EQ(c.state.knownAmount, KnownAmount::kNone);
  EXPECT_EQ(textAt(c.console, 15, 52, 14), std::string(14, ' '));
}

TEST(RoundToUnit, TiesGoToTheEvenUnit) {
  struct Row {
    double x;
    bool euro;
    double rounded;
  };
  const Row rows[] = {{2.5, false, 2},     {3.5, false, 4},     {12.5, false, 12},
                      {0.125, true, 0.12}, {0.375, true, 0.38}, {-2.5, false, -2}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.x);
    EXPECT_EQ(roundToUnit(row.x, currencyOf(row.euro)), row.rounded);
  }
  EXPECT_EQ(wholeUnits(2147483647, Currency::kLire), 2147483647);
  EXPECT_FALSE(wholeUnits(2147483647.5, Currency::kLire));
  EXPECT_FALSE(wholeUnits(21474836.48, Currency::kEuro));
  EXPECT_FALSE(wholeUnits(1e300, Currency::kLire));
}

// The counts of units a derivation gives are the counts its amounts show:
// the list's figures and the form's are the same.
TEST(DeriveAmounts, ItsCountsOfUnitsAreThoseItsAmountsShow) {
  std::mt19937_64 random(17);
  for (int i = 0; i < 300000; ++i) {
    const Currency currency = i % 2 == 0 ? Currency::kEuro : Currency::kLire;
    const int hundredths = i % 5 == 0 ? 2200 : static_cast<int>(random() % 9999 + 1);
    const double amount = static_cast<double>(random() % 100000000 + 1) / unitsPerAmount(currency);
    Amounts given;
    (i % 3 == 0 ? given.total : i % 3 == 1 ? given.vat : given.taxable) = amount;
    for (SplitMethod method : {SplitMethod::kForm, SplitMethod::kExactUnits}) {
      const Derivation d = deriveAmounts(given, rateOfHundredths(hundredths), currency, method);
      if (d.outcome != Derivation::kDone) continue;
      const UnitAmounts shown{.total = unitCount(d.amounts.total, currency),
                              .vat = unitCount(d.amounts.vat, currency),
                              .taxable = unitCount(d.amounts.taxable, currency)};
      ASSERT_TRUE(d.units.taxable == shown.taxable && d.units.vat == shown.vat &&
                  d.units.total == shown.total)
          << amount << " at " << hundredths;
    }
  }
}

// Rounding to whole units goes to the nearest, ties to even, as nearbyint
// does: halves, near-halves and the far ends.
TEST(RoundToUnit, RoundsAsTheLibraryWould) {
  std::mt19937_64 random(5);
  std::vector<double> values = {0.5, 1.5, 2.5, -0.5, -2.5, 4503599627370495.5, 1e300, -1e300};
  for (int i = 0; i < 200000; ++i) {
    const double whole = static_cast<double>(random() % 10000000000);
    values.push_back(whole + 0.5);
    values.push_back(whole + std::nextafter(0.5, 0.0));
    values.push_back(-(whole + 0.5));
    values.push_back(static_cast<double>(random() % 1000000) / 100.0 * 0.22);
  }
  for (double x : values) {
    const std::optional<std::int32_t> units = wholeUnits(x, Currency::kLire);
    const double expected = std::nearbyint(x);
    if (expected >= -2147483648.0 && expected <= 2147483647.0) {
      ASSERT_TRUE(units.has_value()) << x;
      ASSERT_EQ(static_cast<double>(*units), expected) << x;
    } else {
      ASSERT_FALSE(units.has_value()) << x;
    }
  }
}

// The list's quick derivation comes to the units deriveAmounts gives, and
// declines exactly where deriveAmounts does not come to kDone: both ways,
// every given amount, both methods, both ranges, on small counts one by
// one, random counts up to the largest, the edges of each range and every
// rate code.
TEST(QuickDerive, GivesWhatDeriveAmountsGives) {
  std::mt19937_64 random(29);
  std::vector<std::int64_t> counts;
  for (std::int64_t units = 0; units <= 20000; ++units) counts.push_back(units);
  for (int i = 0; i < 60000; ++i) {
    counts.push_back(static_cast<std::int64_t>(random() % 100000000));
    counts.push_back(static_cast<std::int64_t>(random() % (kMostAmountUnits + 2)));
  }
  for (std::int64_t edge : {kMostUnits, 2 * kMostUnits + 1, kMostAmountUnits}) {
    for (std::int64_t near = -3; near <= 3; ++near) counts.push_back(edge + near);
  }
  int compared = 0;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    const std::int64_t units = counts[i];
    const int hundredths = i % 4 == 0 ? 2200 : static_cast<int>(random() % 9999 + 1);
    const Currency currency = i % 3 == 0 ? Currency::kLire : Currency::kEuro;
    for (KnownAmount known : {KnownAmount::kTotal, KnownAmount::kVat, KnownAmount::kTaxable}) {
      Amounts given;
      const double amount = amountOfUnits(units, currency);
      (known == KnownAmount::kTotal ? given.total
       : known == KnownAmount::kVat ? given.vat
                                    : given.taxable) = amount;
      for (SplitMethod method : {SplitMethod::kForm, SplitMethod::kExactUnits}) {
        for (const UnitRange& range : {kFormRange, kLineRange}) {
          const Derivation d =
              deriveAmounts(given, rateOfHundredths(hundredths), currency, method, range);
          UnitAmounts quick;
          const bool done = quickDerive(units, known, hundredths, currency, method, range, quick);
          ASSERT_EQ(done, d.outcome == Derivation::kDone)
              << units << " at " << hundredths << " known " << static_cast<char>(known);
          if (!done) continue;
          ++compared;
          ASSERT_TRUE(quick.total == d.units.total && quick.vat == d.units.vat &&
                      quick.taxable == d.units.taxable)
              << units << " at " << hundredths << " known " << static_cast<char>(known);
        }
      }
    }
  }
  EXPECT_GT(compared, 1000000);
  // Every rate code comes back from its double as the register's way reads it.
  for (int hundredths = 1; hundredths <= 9999; ++hundredths) {
    ASSERT_EQ(std::nearbyint(rateOfHundredths(hundredths) * 10000), hundredths);
  }
}

}  // namespace
}  // namespace velmorantis
