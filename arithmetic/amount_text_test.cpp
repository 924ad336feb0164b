#include "arithmetic/amount_text.hpp"

#include "form/vat_computation.hpp"

#include <gtest/gtest.h>

#include <string>

namespace velmorantis {
namespace {

CalculatorState stateIn(bool euro) {
  CalculatorState state;
  markCurrency(state, euro ? Currency::kEuro : Currency::kLire);
  return state;
}

std::string padded(const std::string& shown) { return std::string(14 - shown.size(), ' ') + shown; }

TEST(FormatAmount, GroupsDigitsInBothCurrencies) {
  struct Row {
    std::string digits, euro, lire;
  };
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
    if (length >= 11) {
      // Only the last 11 digits show, in the full shape of each currency.
      const std::string last = digits.substr(digits.size() - 11);
      EXPECT_EQ(euro, last.substr(0, 3) + "." + last.substr(3, 3) + "." + last.substr(6, 3) + "," +
                          last.substr(9, 2));
      EXPECT_EQ(lire, last.substr(0, 2) + "." + last.substr(2, 3) + "." + last.substr(5, 3) + "." +
                          last.substr(8, 3));
    }
    digits += static_cast<char>('1' + length % 9);
  }
}

}  // namespace
}  // namespace velmorantis
