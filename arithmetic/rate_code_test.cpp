// The rate of a register's record or of --aliquota: a percentage, or an
// exempt row by a word, a zero or a nature code.
#include "arithmetic/rate_code.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace velmorantis {
namespace {

TEST(RateCode, ReadsRatesExemptRowsAndNatureCodes) {
  struct Row {
    const char* text;
    int code;  // 9999 + 1: refused
    const char* name;
  };
  constexpr int kRefused = 10000;
  const Row rows[] = {
      {"22", 2200, "22"},      {"22%", 2200, "22"},       {"22 %", 2200, "22"},
      {" 22,00 ", 2200, "22"}, {"4,5", 450, "4,50"},      {"10.00", 1000, "10"},
      {"0", 0, "esente"},      {"0,00", 0, "esente"},     {"0 %", 0, "esente"},
      {"esente", 0, "esente"}, {" ESENTE ", 0, "esente"}, {"N1", -1, "N1"},
      {"n2", -2, "N2"},        {"N2.1", -3, "N2.1"},      {"n2.2", -4, "N2.2"},
      {"N3.6", -11, "N3.6"},   {"N4", -12, "N4"},         {" N6.3 ", -17, "N6.3"},
      {"N6.9", -23, "N6.9"},   {"N7", -24, "N7"},         {"", kRefused, ""},
      {"100", kRefused, ""},   {"iva", kRefused, ""},     {"-4", kRefused, ""},
      {"%", kRefused, ""},     {"N8", kRefused, ""},      {"N2.3", kRefused, ""},
      {"N3.7", kRefused, ""},  {"N6.0", kRefused, ""},    {"N 4", kRefused, ""},
      {"N", kRefused, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const ParsedNumber parsed = parseRateCode(row.text);
    EXPECT_EQ(parsed.ok ? parsed.units : kRefused, row.code) << parsed.error;
    EXPECT_EQ(parsed.error.empty(), parsed.ok);
    if (parsed.ok) {
      EXPECT_EQ(rateCodeName(row.code, DecimalMark::kComma), row.name);
      EXPECT_EQ(isExempt(row.code), row.code <= 0);
    }
  }
  EXPECT_EQ(parseRateCode("ventidue").error,
            "aliquota non valida \"ventidue\": si scrive in cifre, con al piu' due decimali (22, "
            "4,5, 10.00) (oppure 0, esente o un codice natura da N1 a N7)");
  EXPECT_EQ(rateCodeName(450, DecimalMark::kPoint), "4.50");
  EXPECT_EQ(natureCodes().size(), 24u);
}

// A summary lists exempt rows, then the nature codes in their table's
// order, then the rates from the lowest.
TEST(RateCode, OrdersTheRowsOfASummary) {
  std::vector<int> codes = {2200, -24, 400, 0, -1, -12, 1, 9999};
  std::sort(codes.begin(), codes.end(),
            [](int a, int b) { return rateCodeOrder(a) < rateCodeOrder(b); });
  EXPECT_EQ(codes, (std::vector<int>{0, -1, -12, -24, 1, 400, 2200, 9999}));
}

}  // namespace
}  // namespace velmorantis
