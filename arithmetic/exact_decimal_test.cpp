/*
 * Checks reading, rounding and multiplying of exact decimals through their written form. Figures
 * go in as text through readDecimal and come out through italianText or plainText, so a failure in
 * a rounding or product row can also come from the reader or the writer.
 */
#include "arithmetic/exact_decimal.hpp"

#include <gtest/gtest.h>

#include <string>

namespace velmorantis {
namespace {

// A refused text fails the test but does not stop it: the caller goes on with zero.
ExactDecimal value(const std::string& text) {
  const std::optional<ReadDecimal> read = readDecimal(text);
  EXPECT_TRUE(read.has_value()) << text;
  return read ? read->value : ExactDecimal{};
}

TEST(ExactDecimal, ReadsWhatADataFileWritesAndNothingElse) {
  struct Row {
    std::string text;
    bool ok;
    std::string italian;
    int decimals;
  };
  const Row rows[] = {
      {"0.00", true, "0,00", 2},
      {"1234.5", true, "1.234,50", 1},
      {"-0.0003", true, "-0,0003", 4},
      {"99999999999.99999999", true, "99.999.999.999,99999999", 8},
      {"12", true, "12,00", 0},
      {"100000000000.00", false, "", 0},  // twelve integer digits
      {"1.123456789", false, "", 0},      // nine decimals
      {"1,00", false, "", 0},
      {"1.", false, "", 0},
      {".5", false, "", 0},
      {"", false, "", 0},
      {"-", false, "", 0},
      {"+1.00", false, "", 0},
      {" 1.00", false, "", 0},
      {"1.00 ", false, "", 0},
      {"1e3", false, "", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const std::optional<ReadDecimal> read = readDecimal(row.text);
    // A mismatch ends the whole test here, so an empty result past this line is an expected
    // refusal.
    ASSERT_EQ(read.has_value(), row.ok);
    if (!read) continue;
    EXPECT_EQ(italianText(read->value), row.italian);
    EXPECT_EQ(read->decimals, row.decimals);
  }
}

TEST(ExactDecimal, RoundsHalfAwayFromZeroToCents) {
  // The last row rounds up to twelve integer digits, which readDecimal would refuse; the results
  // are therefore compared as text.
  const std::pair<std::string, std::string> rows[] = {
      {"1400.0352", "1400.04"},   {"1400.0349", "1400.03"}, {"1400.035", "1400.04"},
      {"0.005", "0.01"},          {"0.00499999", "0.00"},   {"-0.005", "-0.01"},
      {"-1400.0349", "-1400.03"}, {"10.8174", "10.82"},     {"99999999999.995", "100000000000.00"},
  };
  for (const auto& [text, cents] : rows) {
    SCOPED_TRACE(text);
    EXPECT_EQ(plainText(roundedToCents(value(text))), cents);
  }
}

TEST(ExactDecimal, ProductsAreExactBeforeTheirOneRounding) {
  struct Row {
    std::string a, b, product, percent;
  };
  // In the third row the counts 1 and 50000000 multiply to exactly half the divisor 100000000, so
  // the product rounds up to 1; percentOf divides by a hundred times more and gets 0.
  const Row rows[] = {
      {"49.17", "22.00", "1081.74", "10.8174"},
      {"0.33333333", "3.00", "0.99999999", "0.01"},
      {"0.00000001", "0.5", "0.00000001", "0.00"},    // half of the last decimal, up
      {"-0.00000001", "0.5", "-0.00000001", "0.00"},  // and away from zero
      {"99999999999.99999999", "99999999999.99999999", "9999999999999999998000.00",
       "99999999999999999980.00"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.a + " x " + row.b);
    EXPECT_EQ(plainText(multiplied(value(row.a), value(row.b)).value()), row.product);
    EXPECT_EQ(plainText(percentOf(value(row.a), value(row.b)).value()), row.percent);
  }
  EXPECT_EQ(italianText(value("1234567.891")), "1.234.567,891");
  EXPECT_EQ(italianText(value("-123.00")), "-123,00");
}

}  // namespace
}  // namespace velmorantis
