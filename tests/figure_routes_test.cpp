// Every way of writing a figure through the three routes of the command
// line (one amount, the list, the register) and both decimal marks: the
// value each route reads, or the same refusal in each.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "arithmetic/amount_text.hpp"
#include "cli/book_modes.hpp"
#include "cli/command_line.hpp"
#include "cli/quick_calculation.hpp"
#include "support/captured_file.hpp"

namespace velmorantis {
namespace {

using support::contents;

// What one run leaves behind: its exit status and the text written to each of its two outputs.
struct Printed {
  int status;
  std::string out, err;
};

// The program's run for these arguments, with input on standard input.
Printed run(const std::vector<std::string>& arguments, const std::string& input) {
  const CommandLine line = parseCommandLine(arguments);
  // A figure that a route refuses must still get past the parser, so the refusals compared below
  // come from the routes themselves. A failure here is recorded without stopping the run.
  EXPECT_NE(line.action, CommandLine::kError) << line.text;
  std::FILE* in = std::tmpfile();
  std::fwrite(input.data(), 1, input.size(), in);
  // Rewinding also writes out what stdio still buffers. The list and the register read through the
  // bare descriptor, so without this they could miss the bytes or start at their end.
  std::rewind(in);
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  // An action that runs none of the three routes keeps the status the parser gave it.
  int status = line.status;
  switch (line.action) {
    case CommandLine::kCompute: status = computeOne(line, Currency::kEuro, out, err); break;
    case CommandLine::kList:
      status = computeList(line, Currency::kEuro, fileno(in), fileno(out), fileno(err));
      break;
    case CommandLine::kRegister:
      status = computeRegister(line, Currency::kEuro, fileno(in), fileno(out), fileno(err));
      break;
    default: break;
  }
  std::fclose(in);
  return {status, contents(out), contents(err)};
}

TEST(FigureRoutes, EachSyntaxReadsAloneInAListAndInARegisterInBothConventions) {
  constexpr bool kComma = false;
  constexpr bool kPoint = true;
  // The marker shares its type with real figures, so a row worth minus one cent would be taken for
  // a refusal.
  constexpr std::int64_t kRefused = -1;
  struct Row {
    const char* text;
    bool point;           // --decimale punto, else virgola
    std::int64_t units;   // the total read; kRefused: refused with message
    const char* message;  // the refusal
  };
  // The mark decides what an ambiguous figure means: 12.500 is 1250000 cents with the comma and
  // 1250 with the point. In 1234.56 the point is decimal under both settings. The largest figure
  // read is 99999999999999 cents; one cent more is refused.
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
    // The figure is the second field, behind a filler. The semicolon separates, so the commas of
    // 1,234.56 stay inside the field.
    const Printed record =
        run(with({"--totale", "-", "--colonna", "2"}), "r;" + std::string(row.text) + "\n");
    if (row.units == kRefused) {
      // A refused figure ends a lone amount with status 2, but a list or a register with 1, where
      // the message names the line instead of the program.
      EXPECT_EQ(one.status, 2);
      EXPECT_EQ(one.err, "velmorantis: " + std::string(row.message) + "\n");
      EXPECT_EQ(list.status, 1);
      EXPECT_EQ(list.out, "importo;imponibile;iva;totale\n");
      EXPECT_EQ(list.err, "riga 1: " + std::string(row.message) + "\n");
      EXPECT_EQ(record.status, 1);
      // The refused record is still written out, followed by three empty fields where the figures
      // would stand.
      EXPECT_EQ(record.out, "r;" + std::string(row.text) + ";;;\n");
      EXPECT_EQ(record.err, "riga 1: " + std::string(row.message) + "\n");
      continue;
    }
    std::string total;
    // The list and the register write their figures with the row's own decimal mark, so the
    // expected total is built with it.
    appendPlainUnits(total, row.units, Currency::kEuro, row.point ? '.' : ',');
    if (row.units == 0) {
      // Zero alone is nothing to compute; in a list or a register, zero figures.
      EXPECT_EQ(one.status, 1);
      EXPECT_EQ(one.err, "velmorantis: l'importo e' zero: non c'e' niente da calcolare\n");
    } else {
      EXPECT_EQ(one.status, 0) << one.err;
      // The search starts before the closing newline and so finds the one that ends the line
      // above. With no line above, npos plus one wraps to 0 and the whole output is compared.
      const std::string last = one.out.substr(one.out.rfind('\n', one.out.size() - 2) + 1);
      EXPECT_EQ(last, "Totale      E. " + amountText(row.units, Currency::kEuro) + "\n");
    }
    EXPECT_EQ(list.status, 0) << list.err;
    // The total is the last column; the 2 counts the semicolon before it and the newline after it.
    EXPECT_EQ(list.out.substr(list.out.size() - total.size() - 2), ";" + total + "\n");
    EXPECT_EQ(record.status, 0) << record.err;
    EXPECT_EQ(record.out.substr(record.out.size() - total.size() - 2), ";" + total + "\n");
  }
}

}  // namespace
}  // namespace velmorantis
