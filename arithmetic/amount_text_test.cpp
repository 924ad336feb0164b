/*
 * Checks two texts of an amount: the form's right-aligned 14 characters and the plain figure for a
 * spreadsheet. The first is tried through a calculator state that carries the currency, against a
 * table and then by length; the second is compared with a reference built from std::to_string. The
 * tests share no state, so their order does not matter.
 */
#include "arithmetic/amount_text.hpp"

#include "form/vat_computation.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace velmorantis {
namespace {

CalculatorState stateIn(bool euro) {
  CalculatorState state;
  markCurrency(state, euro ? Currency::kEuro : Currency::kLire);
  return state;
}

// Takes at most 14 characters: a longer text would wrap the unsigned subtraction around to a huge
// count of blanks.
std::string padded(const std::string& shown) { return std::string(14 - shown.size(), ' ') + shown; }

TEST(FormatAmount, GroupsDigitsInBothCurrencies) {
  struct Row {
    std::string digits, euro, lire;
  };
  // No digits give 14 blanks, while a lone "0" gives a written zero. Past 11 digits the left ones
  // drop out: "1234567890123" keeps "34567890123", in Euro "345.678.901,23".
  const Row rows[] = {
      {"", "", ""},
      {"00000000", "0,00", "0"},
      {"00000005", "0,05", "5"},
      {"00012345", "123,45", "12.345"},
      {"12345678", "123.456,78", "12.345.678"},
      {"0", "0,00", "0"},
      {"5", "0,05", "5"},
      {"42", "0,42", "42"},
      {"100", "1,00", "100"},
      {"123456", "1.234,56", "123.456"},
      {"1234567890", "12.345.678,90", "1.234.567.890"},
      {"12345678901", "123.456.789,01", "12.345.678.901"},
      {"1234567890123", "345.678.901,23", "34.567.890.123"},
      {"99999999", "999.999,99", "99.999.999"},
      {"8", "0,08", "8"},
      {"00000000000", "0,00", "0"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("digits \"" + row.digits + "\"");
    EXPECT_EQ(formatAmount(stateIn(true), row.digits), padded(row.euro));
    EXPECT_EQ(formatAmount(stateIn(false), row.digits), padded(row.lire));
  }
}

TEST(FormatAmount, EveryLengthUpToFortyDigitsGivesFourteenCharacters) {
  std::string digits;
  for (int length = 0; length <= 40; ++length) {
    SCOPED_TRACE(length);
    const std::string euro = formatAmount(stateIn(true), digits);
    const std::string lire = formatAmount(stateIn(false), digits);
    ASSERT_EQ(euro.size(), 14u);
    ASSERT_EQ(lire.size(), 14u);
    // Below 11 digits the subtraction for the last 11 would wrap around.
    if (length >= 11) {
      // Only the last 11 digits show, in the full shape of each currency.
      const std::string last = digits.substr(digits.size() - 11);
      EXPECT_EQ(euro, last.substr(0, 3) + "." + last.substr(3, 3) + "." + last.substr(6, 3) + "," +
                          last.substr(9, 2));
      EXPECT_EQ(lire, last.substr(0, 2) + "." + last.substr(2, 3) + "." + last.substr(5, 3) + "." +
                          last.substr(8, 3));
    }
    // Runs 1 to 9 and over again, never 0, so no leading zero is there to be stripped and the
    // expected text can be cut straight from the digits.
    digits += static_cast<char>('1' + length % 9);
  }
}

// A count of units as a spreadsheet reads it, beside the plain reference
// of the library's own digits: every count around each power of ten, the
// 64-bit ends and many random ones, in both currencies and with both marks.
TEST(PlainUnits, WritesTheDigitsTheLibraryWrites) {
  const auto reference = [](std::int64_t units, Currency currency, char mark) {
    // Negated as unsigned, since the lowest 64-bit value has no positive counterpart in the signed
    // type.
    const std::uint64_t magnitude =
        units < 0 ? ~static_cast<std::uint64_t>(units) + 1 : static_cast<std::uint64_t>(units);
    std::string digits = std::to_string(magnitude);
    if (currency == Currency::kEuro) {
      // Euro needs a unit digit before the mark: 5 becomes "005", then "0,05".
      if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
      digits.insert(digits.size() - 2, 1, mark);
    }
    return (units < 0 ? "-" : "") + digits;
  };
  std::vector<std::int64_t> counts = {0, 1, -1, std::numeric_limits<std::int64_t>::max(),
                                      std::numeric_limits<std::int64_t>::min()};
  std::int64_t power = 1;
  for (int exponent = 0; exponent <= 18; ++exponent) {
    for (std::int64_t near = -2; near <= 2; ++near) {
      counts.push_back(power + near);
      counts.push_back(-(power + near));
    }
    // Stops at 10^18, as 10^19 would overflow the signed 64-bit range.
    if (exponent < 18) power *= 10;
  }
  // A fixed seed, so a failing count comes up again on the next run.
  std::mt19937_64 random(41);
  for (int i = 0; i < 100000; ++i) {
    // Below 10^11, about one count in ten is under 10^10 and so has at most eight whole Euro
    // digits; the full-width draws below nearly all take the two-digits-at-a-time path, about half
    // of them negative.
    counts.push_back(static_cast<std::int64_t>(random() % 100'000'000'000ULL));
    counts.push_back(static_cast<std::int64_t>(random()));
  }
  for (std::int64_t units : counts) {
    for (Currency currency : {Currency::kEuro, Currency::kLire}) {
      for (char mark : {',', '.'}) {
        std::string written;
        appendPlainUnits(written, units, currency, mark);
        ASSERT_EQ(written, reference(units, currency, mark)) << units;
      }
    }
  }
}

}  // namespace
}  // namespace velmorantis
