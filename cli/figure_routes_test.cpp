// Every way of writing a figure through the three routes of the command
// line (one amount, the list, the register) and both decimal marks: the
// value each route reads, or the same refusal in each.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "arithmetic/amount_text.hpp"
#include "support/command_run.hpp"

namespace velmorantis {
namespace {

using support::Printed;

Printed run(const std::vector<std::string>& arguments, const std::string& input) {
  return support::runCommandLine(arguments, input);
}

TEST(FigureRoutes, EachSyntaxReadsAloneInAListAndInARegisterInBothConventions) {
  constexpr bool kComma = false;
  constexpr bool kPoint = true;
  constexpr std::int64_t kRefused = -1;
  struct Row {
    const char* text;
    bool point;           // --decimale punto, else virgola
    std::int64_t units;   // the total read; kRefused: refused with message
    const char* message;  // the refusal
  };
  const Row rows[] = {
      {"1.234,56", kComma, 123456, ""},
      {"1.234,56", kPoint, kRefused, "importo non valido \"1.234,56\": una virgola dopo il punto"},
      {"1,234.56", kPoint, 123456, ""},
      {"1,234.56", kComma, kRefused, "importo non valido \"1,234.56\": un punto dopo la virgola"},
      {"1234.56", kPoint, 123456, ""},
      {"1234.56", kComma, 123456, ""},
      {"12.500", kComma, 1250000, ""},
      {"12.500", kPoint, 1250, ""},
      {"122.00", kComma, 12200, ""},
      {"122.00", kPoint, 12200, ""},
      {"+122,00", kComma, 12200, ""},
      {"+122.00", kPoint, 12200, ""},
      {"1.234,56-", kComma, -123456, ""},
      {"1,234.56-", kPoint, -123456, ""},
      {"(1.234,56)", kComma, -123456, ""},
      {"(1,234.56)", kPoint, -123456, ""},
      {"-€ 12,20", kComma, -1220, ""},
      {"0,00", kComma, 0, ""},
      {"0.00", kPoint, 0, ""},
      {"(0)", kComma, 0, ""},
      {"999.999.999.999,99", kComma, 99999999999999, ""},
      {"999,999,999,999.99", kPoint, 99999999999999, ""},
      {"1.000.000.000.000,00", kComma, kRefused,
       "importo non valido \"1.000.000.000.000,00\": troppe cifre (al piu' 999.999.999.999,99 "
       "Euro)"},
      {"12,5.0", kPoint, kRefused,
       "importo non valido \"12,5.0\": virgole delle migliaia fuori posto (gruppi di tre cifre)"},
      {"--5", kComma, kRefused,
       "importo non valido \"--5\": carattere non ammesso '-' (solo cifre, punti delle migliaia e "
       "una virgola)"},
      {"(5", kPoint, kRefused,
       "importo non valido \"(5\": carattere non ammesso '(' (solo cifre, virgole delle migliaia e "
       "un punto)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.text) + (row.point ? " punto" : " virgola"));
    const std::vector<std::string> common = {"--aliquota",
                                             "22",
                                             "--euro",
                                             "--metodo",
                                             "registro",
                                             "--decimale",
                                             row.point ? "punto" : "virgola"};
    const auto with = [&](std::vector<std::string> arguments) {
      arguments.insert(arguments.end(), common.begin(), common.end());
      return arguments;
    };
    const Printed one = run(with({"--totale", row.text}), "");
    const Printed list = run(with({"--totale", "-"}), std::string(row.text) + "\n");
    const Printed record =
        run(with({"--totale", "-", "--colonna", "2"}), "r;" + std::string(row.text) + "\n");
    if (row.units == kRefused) {
      EXPECT_EQ(one.status, 2);
      EXPECT_EQ(one.err, "velmorantis: " + std::string(row.message) + "\n");
      EXPECT_EQ(list.status, 1);
      EXPECT_EQ(list.out, "importo;imponibile;iva;totale\n");
      EXPECT_EQ(list.err, "riga 1: " + std::string(row.message) + "\n");
      EXPECT_EQ(record.status, 1);
      EXPECT_EQ(record.out, "r;" + std::string(row.text) + ";;;\n");
      EXPECT_EQ(record.err, "riga 1: " + std::string(row.message) + "\n");
      continue;
    }
    std::string total;
    appendPlainUnits(total, row.units, Currency::kEuro, row.point ? '.' : ',');
    if (row.units == 0) {
      // Zero alone is nothing to compute; in a list or a register, zero figures.
      EXPECT_EQ(one.status, 1);
      EXPECT_EQ(one.err, "velmorantis: l'importo e' zero: non c'e' niente da calcolare\n");
    } else {
      EXPECT_EQ(one.status, 0) << one.err;
      const std::string last = one.out.substr(one.out.rfind('\n', one.out.size() - 2) + 1);
      EXPECT_EQ(last, "Totale      E. " + amountText(row.units, Currency::kEuro) + "\n");
    }
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(list.out.substr(list.out.size() - total.size() - 2), ";" + total + "\n");
    EXPECT_EQ(record.status, 0) << record.err;
    EXPECT_EQ(record.out.substr(record.out.size() - total.size() - 2), ";" + total + "\n");
  }
}

// The quick way of the list and the register (a plain figure, a rate read
// before) gives the rows the full way gives for the same figure written
// so that only the full way takes it: with a plus in a list, quoted or
// with its rate written anew in a register. Many figures, each given
// amount, both methods.
TEST(FigureRoutes, TheQuickWayGivesTheRowsOfTheFullWay) {
  std::mt19937_64 random(31);
  std::vector<std::string> figures = {"0,01", "1", "999.999.999.999,99", "21.474.836,47"};
  for (int i = 0; i < 400; ++i) {
    figures.push_back(std::to_string(random() % 100000000) + "," +
                      std::to_string(random() % 90 + 10));
  }
  for (const char* known : {"--totale", "--iva", "--imponibile"}) {
    for (const char* method : {"modulo", "registro"}) {
      SCOPED_TRACE(std::string(known) + " " + method);
      std::string plain;
      std::string signed_;
      std::string bare = "importo;aliquota\n";
      std::string quoted = "importo;aliquota\n";
      for (std::size_t i = 0; i < figures.size(); ++i) {
        const std::string rate = i % 3 == 0 ? "22" : i % 3 == 1 ? "4,5" : "10";
        plain += figures[i] + "\n";
        signed_ += "+" + figures[i] + "\n";
        bare += figures[i] + ";" + rate + "\n";
        // A rate spelt anew each time is never one read before.
        quoted += "\"" + figures[i] + "\";" + rate + std::string(i % 7, ' ') + "%\n";
      }
      const Printed quick = run({known, "-", "--aliquota", "22", "--metodo", method}, plain);
      const Printed full = run({known, "-", "--aliquota", "22", "--metodo", method}, signed_);
      const std::vector<std::string> columns = {
          known, "-", "--colonna", "importo", "--colonna-aliquota", "aliquota", "--metodo", method};
      const Printed fast = run(columns, bare);
      const Printed slow = run(columns, quoted);
      EXPECT_EQ(fast.err, slow.err);
      // The three computed fields, after the two the records spell differently.
      const auto computed = [](const std::string& out) {
        std::string tails;
        for (std::size_t at = 0; at < out.size();) {
          const std::size_t end = out.find('\n', at);
          std::size_t cut = end;
          for (int k = 0; k < 3; ++k) cut = out.rfind(';', cut - 1);
          tails += out.substr(cut, end + 1 - cut);
          at = end + 1;
        }
        return tails;
      };
      EXPECT_EQ(computed(fast.out), computed(slow.out));
      EXPECT_EQ(fast.status, slow.status);
      std::string unsigned_ = full.err;  // the refusals quote the figure as written
      for (std::size_t at; (at = unsigned_.find("\"+")) != std::string::npos;)
        unsigned_.erase(at + 1, 1);
      EXPECT_EQ(quick.err, unsigned_);
      EXPECT_EQ(computed(quick.out), computed(full.out));
      EXPECT_EQ(quick.status, full.status);
    }
  }
}

}  // namespace
}  // namespace velmorantis
