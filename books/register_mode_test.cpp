// The books' engines driven from memory, as a page or another front
// would drive them: the same rows and reports as the command line's.
#include "books/register_mode.hpp"

#include <gtest/gtest.h>

#include <string>

#include "books/amount_list.hpp"
#include "books/list_io.hpp"

namespace velmorantis {
namespace {

// What one run leaves behind. Rows and messages stay in separate strings, so a test can check that
// a bad record is reported without its message mixing into the rows.
struct Answer {
  int status;
  std::string output;
  std::string errors;
};

// Each call has its own streams, so no run sees what another wrote. The streams are declared
// before io and so outlive it, and input is only viewed during the call. The output is read while
// io still exists, so keepRegister must have delivered everything by the time it returns.
Answer registerOf(std::string_view input, const RegisterSettings& settings) {
  MemoryStreams memory{.input = input};
  ListIo io(memoryStreams(memory));
  const int status = keepRegister(settings, io);
  return {status, memory.output, memory.errors};
}

constexpr std::string_view kRegister =
    "data;importo\n2026-01-05;122,00\n2026-02-01;x\n2026-02-09;\"1.220,00\"\n2026-04-01;10,00\n";
constexpr std::string_view kBadX =
    "riga 3: importo non valido \"x\": carattere non ammesso 'x' (solo cifre, punti delle "
    "migliaia e una virgola)\n";

// At this rate 122,00 splits into 100,00 and 22,00, and a summary prints it as 22. It applies
// until a test names a rateColumn.
RegisterSettings byName() {
  return {.rate = 2200, .markChoice = "--decimale", .column = "importo", .header = true};
}

// One bad record makes the status 1 but stops nothing: it is written with three empty fields, so
// every row keeps five columns. The quoted amount comes back with its quotes and thousands point,
// while the computed figures carry neither. For 10,00 the taxable amount is 8,20 after rounding
// and the VAT 1,80, so the two still add up to the total.
TEST(BooksInMemory, ARegisterKeepsEveryRecordWithItsFigures) {
  const Answer answer = registerOf(kRegister, byName());
  EXPECT_EQ(answer.status, 1);
  EXPECT_EQ(answer.output,
            "data;importo;imponibile;iva;totale\n"
            "2026-01-05;122,00;100,00;22,00;122,00\n"
            "2026-02-01;x;;;\n"
            "2026-02-09;\"1.220,00\";1000,00;220,00;1220,00\n"
            "2026-04-01;10,00;8,20;1,80;10,00\n");
  EXPECT_EQ(answer.errors, kBadX);
}

// A bare record takes the quick way, one with a quoted field the full
// way: the same figures either way, repeated past a block so that blocks
// cut some of the records.
TEST(BooksInMemory, ARecordHasTheSameFiguresEitherWay) {
  RegisterSettings settings = byName();
  settings.rateColumn = "aliquota";
  for (const std::string date : {"2026-01-05", "", " x "}) {
    for (const std::string rest :
         {";122,00;22", "; 1.220,00 ;4", ";99.999.999,99;10", ";0,01;22", ";5;5", ";1.234,5;22",
          ";12.345.678,90;22\r", ";1234567890,12;4,5", ";7;99,99"}) {
      const std::string header = "data;importo;aliquota\n";
      // Only the quotes around the date differ from the bare record below, so a difference in the
      // figures can only come from the way taken.
      const std::string quoted = "\"" + date + "\"" + rest;
      const Answer full = registerOf(header + quoted + "\n", settings);
      ASSERT_EQ(full.status, 0) << full.errors;
      const std::string heading = "data;importo;aliquota;imponibile;iva;totale\n";
      // What follows the echoed record, including the newline, which is why rows adds none of its
      // own. A closing carriage return is left out of the length here and cut from bare in the
      // loop below, so both sides treat it alike.
      const std::string figures =
          full.output.substr(heading.size() + quoted.size() - (rest.back() == '\r' ? 1 : 0));
      const std::string bare = date + rest;
      std::string input = header;
      std::string rows = heading;
      for (int i = 0; i < 3000; ++i) {
        input += bare + "\n";
        rows += bare.substr(0, bare.size() - (rest.back() == '\r' ? 1 : 0)) + figures;
      }
      const Answer quick = registerOf(input, settings);
      EXPECT_EQ(quick.status, 0) << bare;
      EXPECT_EQ(quick.output, rows) << bare;
    }
  }
}

// The bad record is dated in the first quarter, yet it counts in no period, only in the closing
// row of discarded records. The first quarter sums 122,00 and 1.220,00 to 1342,00. Splitting the
// grand total 1352,00 at 22 gives 1108,20 and 243,80, the same as adding up the records, so the
// two pairs of columns agree on this data.
TEST(BooksInMemory, ASummaryByQuarterSumsEachPeriod) {
  RegisterSettings settings = byName();
  settings.summary = true;
  settings.dateColumn = "data";
  settings.period = PeriodKind::kQuarter;
  const Answer answer = registerOf(kRegister, settings);
  EXPECT_EQ(answer.status, 1);
  EXPECT_EQ(answer.output,
            "periodo;aliquota;righe;totale;imponibile;iva;imponibile_sul_totale;iva_sul_totale\n"
            "2026-T1;22;2;1342,00;1100,00;242,00;1100,00;242,00\n"
            "2026-T1;tutte;2;1342,00;1100,00;242,00;1100,00;242,00\n"
            "2026-T2;22;1;10,00;8,20;1,80;8,20;1,80\n"
            "2026-T2;tutte;1;10,00;8,20;1,80;8,20;1,80\n"
            "tutti;22;3;1352,00;1108,20;243,80;1108,20;243,80\n"
            "tutti;tutte;3;1352,00;1108,20;243,80;1108,20;243,80\n"
            "tutti;scartate;1;;;;;\n"
            "tutti;metodo;modulo\n");
  EXPECT_EQ(answer.errors, kBadX);
}

// The engine takes any settings, not only those the command line lets
// through: a field named without a header makes the first record one,
// and a field's number past any range is a field the records lack.
TEST(BooksInMemory, SettingsTheCommandLineRefusesAreTakenSafely) {
  RegisterSettings named = byName();
  named.header = false;
  EXPECT_EQ(registerOf(kRegister, named).output, registerOf(kRegister, byName()).output);

  // The number exceeds 64 bits, so it must not wrap round to a field that exists. Without a header
  // the single line is a record, kept with empty figures.
  RegisterSettings far{.rate = 2200, .column = "99999999999999999999999"};
  const Answer answer = registerOf("122,00\n", far);
  EXPECT_EQ(answer.status, 1);
  EXPECT_EQ(answer.output, "122,00;;;\n");
  EXPECT_EQ(answer.errors.rfind("riga 1: manca il campo ", 0), 0U) << answer.errors;
}

Answer listOf(std::string_view input) {
  MemoryStreams memory{.input = input};
  ListIo io(memoryStreams(memory));
  const int status = keepList({.rate = 2200, .markChoice = "--decimale"}, io);
  return {status, memory.output, memory.errors};
}

// Each line of a long list, in whatever place the blocks cut it, has the
// row or the report it has alone (after a mark the list began with).
TEST(BooksInMemory, AListLineHasItsRowWhereverItStands) {
  // Every point here is settled as a thousands mark by a comma in the same line. A line such as
  // "122.00" could be judged by its neighbours, and its answer alone would no longer predict its
  // answer in the list.
  const std::string_view lines[] = {"1.234,56",
                                    "12,5",
                                    "7",
                                    "  3,10 ",
                                    "4,00\r",
                                    "-5,00",
                                    "x",
                                    "",
                                    "0",
                                    "123456789012,34",
                                    "1.234.567.890,12",
                                    "12345678901234567890123456789012345",
                                    "999.999.999.999,99"};
  const std::string header = "importo;imponibile;iva;totale\n";
  // The mark must neither reach the output nor spoil the first amount, since rows starts with the
  // plain header.
  std::string input(kByteOrderMark);
  std::string rows = header;
  std::string errors;
  for (int i = 0; i < 12000; ++i) {
    const std::string_view line =
        lines[static_cast<std::size_t>(i * 7 + i / 13) % std::size(lines)];
    input += line;
    input += '\n';
    const Answer alone = listOf(std::string(line) + "\n");
    // The min keeps substr from throwing if a line alone gives less output than the header.
    rows += alone.output.substr(std::min(header.size(), alone.output.size()));
    if (!alone.errors.empty()) {
      ASSERT_EQ(alone.errors.rfind("riga 1: ", 0), 0U) << alone.errors;
      // substr(6) drops "riga 1" and keeps the rest from the colon on, so for i = 41 the report
      // becomes "riga 42: ...".
      errors += "riga " + std::to_string(i + 1) + alone.errors.substr(6);
    }
  }
  const Answer answer = listOf(input);
  EXPECT_EQ(answer.status, 1);
  EXPECT_EQ(answer.output, rows);
  EXPECT_EQ(answer.errors, errors);
}

// The whole number 100 settles nothing and "abc" is merely reported. 12.500 is taken as 12500,00
// and fixes points as thousands marks, so 122.00 is refused rather than converted, and gets no
// row. Its message quotes the earlier text and line, which must therefore be remembered after that
// row is written.
TEST(BooksInMemory, AListReadsItsPointsOneWay) {
  MemoryStreams memory{.input = "100\nabc\n12.500\n122.00\n"};
  ListIo io(memoryStreams(memory));
  EXPECT_EQ(keepList({.rate = 2200, .markChoice = "--decimale"}, io), 1);
  EXPECT_EQ(memory.output,
            "importo;imponibile;iva;totale\n"
            "100;81,97;18,03;100,00\n"
            "12.500;10245,90;2254,10;12500,00\n");
  EXPECT_EQ(memory.errors,
            "riga 2: importo non valido \"abc\": carattere non ammesso 'a' (solo cifre, punti "
            "delle migliaia e una virgola)\n"
            "riga 4: \"122.00\" ha il punto decimale, \"12.500\" alla riga 3 quello delle "
            "migliaia: la colonna usa il punto nei due modi; dire quale con --decimale punto o "
            "--decimale virgola\n");
}

}  // namespace
}  // namespace velmorantis
