// The calculation from the command line: amount and rate syntax, options,
// and the same figures as the form for the same input.
#include "cli/quick_calculation.hpp"
#include "cli/book_modes.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "arithmetic/amount_syntax.hpp"
#include "arithmetic/amount_text.hpp"
#include "arithmetic/summary_text.hpp"
#include "cli/command_line.hpp"
#include "cli/help_text.hpp"
#include "cli/messages.hpp"
#include "cli/settings_file.hpp"
#include "form/form_layout.hpp"
#include "support/captured_file.hpp"
#include "support/program.hpp"
#include "text/utf8.hpp"

namespace velmorantis {
namespace {

using support::down;
using support::kDown;
using support::kEnter;
using support::operator+;
using support::Program;
using support::textAt;

// What a FILE* received.
using support::contents;

// What one invocation leaves behind: the exit status and the full text of both streams, so a test
// can compare them exactly.
struct Printed {
  int status;
  std::string out, err;
};

Currency currencyOf(bool euro) { return euro ? Currency::kEuro : Currency::kLire; }

// Parses the arguments and carries out the action within the test process. A calculation goes to
// computeOne, a list to computeList, and a parse error is written out here. Other actions, such as
// help or the form, write nothing and give back the status from parsing. The currency comes from
// euro and is not taken from line.currency, so a test that passes --lire must also pass false.
Printed run(const std::vector<std::string>& arguments, bool euro, const std::string& input = "") {
  const CommandLine line = parseCommandLine(arguments);
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  // For a parse error this value stays to the end, so the 2 set by the parser reaches the test. A
  // calculation or a list replaces it.
  int status = line.status;
  if (line.action == CommandLine::kCompute) status = computeOne(line, currencyOf(euro), out, err);
  if (line.action == CommandLine::kList) {
    // computeList reads from a descriptor and not from a stream, so the input has to be in a real
    // file. The rewind pushes out what fwrite still holds in its buffer and takes the file back to
    // its start; without it the read would find nothing.
    std::FILE* in = std::tmpfile();
    std::fwrite(input.data(), 1, input.size(), in);
    std::rewind(in);
    status = computeList(line, currencyOf(euro), fileno(in), fileno(out), fileno(err));
    std::fclose(in);
  }
  // The text already has the program's name in front and a line end behind it, so it goes out as
  // it is.
  if (line.action == CommandLine::kError) std::fputs(line.text.c_str(), err);
  return {status, contents(out), contents(err)};
}

// Runs each text through parseAmount without naming a decimal mark. The comma is then the decimal
// sign, and a point is weighed by what follows it. In Euro, "1.220" has three digits after the
// point and is 122000 cents, while "1.22" has two and is 122 cents.
TEST(AmountSyntax, ReadsItalianAndCalculatorWritingAndSaysWhatIsWrong) {
  struct Row {
    const char* text;
    bool euro;
    // In the currency's smallest unit: cents for Euro, whole Lire for Lire. 1.220,50 Euro is
    // 122050, and 1.234.567 Lire is 1234567. The -1 of refused rows is not compared.
    std::int64_t units;  // when it is read
    const char* error;   // empty when it is read
  };
  // Some literals are cut in two after a byte escape, because a hexadecimal escape takes in every
  // hexadecimal digit that follows. Written in one piece, the minus sign before 122,00 would
  // swallow the figure's own digits.
  const Row rows[] = {
      {"1.220,50", true, 122050, ""},
      {"1220,5", true, 122050, ""},
      {"1220.5", true, 122050, ""},
      {"1.220", true, 122000, ""},
      {"1.22", true, 122, ""},
      {"  7  ", true, 700, ""},
      {"\t0,05", true, 5, ""},
      {"0", true, 0, ""},
      {"0012", false, 12, ""},
      {"1.234.567", false, 1234567, ""},
      {"21.474.836,47", true, 2147483647, ""},
      {"9999999999999", false, 9999999999999, ""},
      {"", true, -1, "importo non valido \"\": manca l'importo"},
      {"   ", true, -1, "importo non valido \"\": manca l'importo"},
      // Credit notes, pasted figures: signs, marks, blanks between thousands.
      {"-5", true, -500, ""},
      {"\xE2\x88\x92"
       "122,00",
       true, -12200, ""},
      {"- 1.220,00", true, -122000, ""},
      {"€ 1.220,00", true, 122000, ""},
      {"1.220,00 €", true, 122000, ""},
      {"-€1.220,00", true, -122000, ""},
      {"€ -1.220,00", true, -122000, ""},
      {"12 EUR", true, 1200, ""},
      {"euro 12", true, 1200, ""},
      {"E. 12,50", true, 1250, ""},
      {"L. 1.000", false, 1000, ""},
      {"1000 Lit.", false, 1000, ""},
      {"Lire 1 000 000", false, 1000000, ""},
      {"1 220,00", true, 122000, ""},
      {"1\xC2\xA0"
       "220,00",
       true, 122000, ""},
      {"1\xE2\x80\xAF"
       "220,00",
       true, 122000, ""},
      {"1 220.5", true, 122050, ""},
      {"\xC2\xA0"
       "12\xC2\xA0",
       true, 1200, ""},
      {"L. 1.000", true, -1,
       "importo non valido \"L. 1.000\": e' in Lire, ma il calcolo e' in Euro (un importo non si "
       "converte)"},
      {"12 €", false, -1,
       "importo non valido \"12 €\": e' in Euro, ma il calcolo e' in Lire (un importo non si "
       "converte)"},
      {"1 22", true, -1,
       "importo non valido \"1 22\": punti delle migliaia fuori posto (gruppi di tre cifre)"},
      {"12 ,50", true, -1,
       "importo non valido \"12 ,50\": uno spazio fuori posto (separa le migliaia, tra due "
       "cifre)"},
      {"1,2 3", true, -1,
       "importo non valido \"1,2 3\": uno spazio fuori posto (separa le migliaia, tra due cifre)"},
      {"--5", true, -1,
       "importo non valido \"--5\": carattere non ammesso '-' (solo cifre, punti delle migliaia e "
       "una virgola)"},
      {"€", true, -1, "importo non valido \"€\": manca l'importo"},
      {"12£", true, -1,
       "importo non valido \"12£\": carattere non ammesso '£' (solo cifre, punti delle migliaia "
       "e una virgola)"},
      {"12\xE2", true, -1,
       "importo non valido \"12\xE2\": carattere non ammesso '\xE2' (solo cifre, punti delle "
       "migliaia e una virgola)"},

      {"1,2,3", true, -1, "importo non valido \"1,2,3\": piu' di una virgola"},
      {"1.2345", true, -1,
       "importo non valido \"1.2345\": punti delle migliaia fuori posto (gruppi di tre cifre)"},
      {"1234.567,00", true, -1,
       "importo non valido \"1234.567,00\": punti delle migliaia fuori posto (gruppi di tre "
       "cifre)"},
      {"1..000", true, -1,
       "importo non valido \"1..000\": punti delle migliaia fuori posto (gruppi di tre cifre)"},
      {"1.", true, -1,
       "importo non valido \"1.\": punti delle migliaia fuori posto (gruppi di tre cifre)"},
      {"1,234", true, -1, "importo non valido \"1,234\": al massimo due decimali"},
      {"12,", true, -1, "importo non valido \"12,\": mancano i decimali dopo la virgola"},
      {",50", true, -1, "importo non valido \",50\": mancano le cifre prima dei decimali"},
      {"1,000.5", true, -1, "importo non valido \"1,000.5\": un punto dopo la virgola"},
      {"1.000,00", false, -1, "importo non valido \"1.000,00\": le Lire non hanno decimali"},
      {"1220.5", false, -1, "importo non valido \"1220.5\": le Lire non hanno decimali"},
      {"100000000000000", false, -1,
       "importo non valido \"100000000000000\": troppe cifre (al piu' 99.999.999.999.999 "
       "Lire)"},
  };
  for (const Row& row : rows) {
    // The currency belongs in the trace because the same text can stand in the table twice: "L.
    // 1.000" is read in Lire and refused in Euro.
    SCOPED_TRACE(std::string(row.text) + (row.euro ? " Euro" : " Lire"));
    const ParsedNumber parsed = parseAmount(row.text, currencyOf(row.euro));
    // An empty expected error is what marks a row as one to be read, so no separate flag can
    // disagree with the message.
    EXPECT_EQ(parsed.ok, *row.error == '\0');
    if (parsed.ok) {
      EXPECT_EQ(parsed.units, row.units);
    }
    // Compared for good rows too: a text that is read must leave the error empty.
    EXPECT_EQ(parsed.error, row.error);
  }
}

// Signs as banks write them, the point-decimal convention, and what each
// reading takes the point for, Euro throughout.
TEST(AmountSyntax, ReadsEverySignAndBothDecimalMarks) {
  constexpr DecimalMark kComma = DecimalMark::kComma;
  constexpr DecimalMark kPoint = DecimalMark::kPoint;
  constexpr PointUse kNone = PointUse::kNone;
  constexpr PointUse kThousands = PointUse::kThousands;
  constexpr PointUse kDecimal = PointUse::kDecimal;
  struct Row {
    const char* text;
    // The mark changes the value of the same text. "12.500" is 1250000 cents when the comma is the
    // decimal mark, and 1250 when the point is, since a third decimal is let through if it is
    // zero. "12.505" is refused.
    DecimalMark mark;
    std::int64_t units;  // when it is read
    // What the point in the text was taken for. It is kNone when the text has no point, even if it
    // has thousands: "1,000,000" groups with commas.
    PointUse point;
    // Whether a sign was written, not whether the amount is negative. A leading plus sets it and
    // leaves the units positive; a trailing minus or a pair of parentheses sets it and makes them
    // negative.
    bool sign;
    const char* error;  // empty when it is read
  };
  const Row rows[] = {
      {"+122,00", kComma, 12200, kNone, true, ""},
      {"1.234,56-", kComma, -123456, kThousands, true, ""},
      {"(1.234,56)", kComma, -123456, kThousands, true, ""},
      {"( 12 )", kComma, -1200, kNone, true, ""},
      {"€ 12,00-", kComma, -1200, kNone, true, ""},
      {"(€ 12,00)", kComma, -1200, kNone, true, ""},
      {"12\xE2\x88\x92", kComma, -1200, kNone, true, ""},
      {"12.500", kComma, 1250000, kThousands, false, ""},
      {"122.00", kComma, 12200, kDecimal, false, ""},
      {"1,234.56", kPoint, 123456, kDecimal, false, ""},
      {"1234.56", kPoint, 123456, kDecimal, false, ""},
      {"12.500", kPoint, 1250, kDecimal, false, ""},
      {"12.5", kPoint, 1250, kDecimal, false, ""},
      {"1,000,000", kPoint, 100000000, kNone, false, ""},
      {"+1,234.56", kPoint, 123456, kDecimal, true, ""},
      {"(1,234.56)", kPoint, -123456, kDecimal, true, ""},
      {"1 234.56", kPoint, 123456, kDecimal, false, ""},
      {"999.999.999.999,99", kComma, 99999999999999, kThousands, false, ""},
      {"999,999,999,999.99", kPoint, 99999999999999, kDecimal, false, ""},
      {"1.234,56", kPoint, -1, kNone, false,
       "importo non valido \"1.234,56\": una virgola dopo il punto"},
      {"1.2.3", kPoint, -1, kNone, false, "importo non valido \"1.2.3\": piu' di un punto"},
      {"12.505", kPoint, -1, kNone, false,
       "importo non valido \"12.505\": al massimo due decimali"},
      {"12,500", kComma, -1, kNone, false,
       "importo non valido \"12,500\": al massimo due decimali"},
      {"1,5", kPoint, -1, kNone, false,
       "importo non valido \"1,5\": virgole delle migliaia fuori posto (gruppi di tre cifre)"},
      {"12.", kPoint, -1, kNone, false,
       "importo non valido \"12.\": mancano i decimali dopo il punto"},
      {"12 €", kPoint, 1200, kNone, false, ""},
      {"12a", kPoint, -1, kNone, false,
       "importo non valido \"12a\": carattere non ammesso 'a' (solo cifre, virgole delle migliaia "
       "e "
       "un punto)"},
      {"+-5", kComma, -1, kNone, false,
       "importo non valido \"+-5\": carattere non ammesso '-' (solo cifre, punti delle migliaia e "
       "una virgola)"},
      {"-5-", kComma, -1, kNone, false,
       "importo non valido \"-5-\": carattere non ammesso '-' (solo cifre, punti delle migliaia e "
       "una virgola)"},
      {"(5", kComma, -1, kNone, false,
       "importo non valido \"(5\": carattere non ammesso '(' (solo cifre, punti delle migliaia e "
       "una virgola)"},
      {"(-5)", kComma, -1, kNone, false,
       "importo non valido \"(-5)\": carattere non ammesso '-' (solo cifre, punti delle migliaia e "
       "una virgola)"},
      {"+", kComma, -1, kNone, false, "importo non valido \"+\": manca l'importo"},
      {"()", kComma, -1, kNone, false, "importo non valido \"()\": manca l'importo"},
      {"1.000.000.000.000,00", kComma, -1, kNone, false,
       "importo non valido \"1.000.000.000.000,00\": troppe cifre (al piu' 999.999.999.999,99 "
       "Euro)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.text) + (row.mark == kComma ? " virgola" : " punto"));
    const ParsedNumber parsed = parseAmount(row.text, Currency::kEuro, row.mark);
    EXPECT_EQ(parsed.error, row.error);
    // Refused rows carry placeholders for units, point and sign, so they are done once the message
    // matches.
    if (*row.error != '\0') continue;
    EXPECT_EQ(parsed.units, row.units);
    EXPECT_EQ(parsed.point, row.point);
    EXPECT_EQ(parsed.sign, row.sign);
  }
}

// The reading of plain figures as the list had it before its quick way
// was rewritten: digits left to right, then the decimals.
bool plainFigureAsBefore(std::string_view text, bool euro, DecimalMark mark, std::int64_t& units,
                         PointUse& point) {
  if (text.size() > 18) return false;
  const char decimal = decimalChar(mark);
  const char group = mark == DecimalMark::kComma ? '.' : ',';
  std::int64_t whole = 0;
  std::size_t digits = 0;
  // Digits since the last thousands mark, or since the start. The grouping rules are checked on
  // this number, while digits counts the whole part.
  std::size_t run = 0;
  bool grouped = false;
  std::size_t i = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      whole = whole * 10 + (c - '0');
      ++digits;
      ++run;
      continue;
    }
    // Any other character ends the whole part with i standing on it. Whether it is the decimal
    // mark or something foreign is settled after the loop.
    if (c != group) break;
    // A mark needs digits before it, which turns away ",5" and "1..000". The first group may have
    // one to three digits and the later ones exactly three, so "1234.567" stops here with a run of
    // four.
    if (run == 0 || (grouped ? run != 3 : run > 3)) return false;
    grouped = true;
    run = 0;
  }
  // The last group has no mark after it and is checked here. With the comma as decimal mark,
  // "1.22" ends on a run of two and is turned away. False means that the text is not a plain
  // figure, not that it is wrong: parseAmount reads it as 122 cents.
  if (run == 0 || (grouped && run != 3) || digits > 14) return false;
  std::int64_t cents = 0;
  const bool decimals = i < text.size();
  if (decimals) {
    const std::size_t count = text.size() - i - 1;
    // Lire take no decimals, and Euro take one or two after the right mark. A foreign character
    // where the whole part stopped fails the comparison with decimal.
    if (!euro || text[i] != decimal || count == 0 || count > 2) return false;
    for (std::size_t k = 1; k <= 2; ++k) {
      // A missing second decimal counts as zero. In "12.345.678,9" count is 1, so cents goes to 9
      // and then to 90, and the result is 1234567890 units.
      const char c = k <= count ? text[i + k] : '0';
      if (c < '0' || c > '9') return false;
      cents = cents * 10 + (c - '0');
    }
  }
  units = euro ? whole * 100 + cents : whole;
  // The limit is on units, so the same text can pass in one currency and fail in the other:
  // 99999999999999 is within it as Lire and a hundred times too large as Euro. By now units has
  // been written, so a caller may use it only after a true.
  if (units > kMostAmountUnits) return false;
  // The point can have one role per convention. When it groups, it is reported if a group was
  // seen; when it is the decimal mark, if decimals were seen. A comma in either role gives kNone.
  point = grouped && group == '.'      ? PointUse::kThousands
          : decimals && decimal == '.' ? PointUse::kDecimal
                                       : PointUse::kNone;
  return true;
}

// The list's quick way in takes what it took before, with the same value
// and the same reading of the point, in both conventions and currencies:
// every text of up to six characters over digits and the separators, and
// random longer ones; what it takes parseAmount reads the same.
TEST(AmountSyntax, TheQuickWayInReadsAsParseAmountDoes) {
  // Two digits, both separators and a letter for whatever does not belong. Zero is one of the
  // digits so that leading zeros come up. Lengths one to six give 5 + 25 + 125 + 625 + 3125 +
  // 15625 = 19530 texts.
  constexpr std::string_view kShort = "05.,a";
  std::vector<std::string> texts;
  // Holds the texts of one length. Each round lengthens them by every character of kShort, which
  // makes the next length without repeats.
  std::vector<std::string> level = {""};
  for (int length = 1; length <= 6; ++length) {
    std::vector<std::string> next;
    for (const std::string& text : level) {
      for (char c : kShort) next.push_back(text + c);
    }
    // The copy into texts has to come before next is moved into level, because the move takes its
    // contents away.
    texts.insert(texts.end(), next.begin(), next.end());
    level = std::move(next);
  }
  // A fixed seed, and remainders in place of a library distribution, give the same texts on each
  // run and with each standard library, so a failure can be repeated.
  std::mt19937 random(23);
  // Sixteen of the 22 characters are digits, so that a fair share of the random texts are figures
  // and not just runs of separators.
  constexpr std::string_view kAlphabet = "0123456789012345..,, -";
  for (int i = 0; i < 200000; ++i) {
    std::string text;
    // One to twenty characters, which goes past the 18 that the quick way accepts.
    const std::size_t length = random() % 20 + 1;
    for (std::size_t k = 0; k < length; ++k) text += kAlphabet[random() % kAlphabet.size()];
    texts.push_back(std::move(text));
  }
  // Texts at the limits, which chance would hardly produce: the largest amount and the next one
  // up, fourteen digits and fifteen, fourteen digits with decimals, a single decimal, and a point
  // followed by one digit.
  for (const char* edge : {"999.999.999.999,99", "1.000.000.000.000,00", "99999999999999",
                           "100000000000000", "99999999999999,99", "12.345.678,9", "1.2"}) {
    texts.emplace_back(edge);
  }
  for (const std::string& text : texts) {
    for (Currency currency : {Currency::kEuro, Currency::kLire}) {
      for (DecimalMark mark : {DecimalMark::kComma, DecimalMark::kPoint}) {
        const bool euro = currency == Currency::kEuro;
        std::int64_t units = -1;
        PointUse point = PointUse::kNone;
        std::int64_t before = -1;
        PointUse pointBefore = PointUse::kNone;
        const bool taken = plainFigure(text, euro, mark, units, point);
        // Both must agree on whether the text is taken before their values mean anything. The
        // assertions stop at the first difference, since several hundred thousand combinations
        // pass through here and one cause could otherwise fill the output.
        ASSERT_EQ(taken, plainFigureAsBefore(text, euro, mark, before, pointBefore)) << text;
        // A text the quick way leaves alone says nothing about parseAmount, which also reads
        // signs, blanks and points used as decimals.
        if (!taken) continue;
        ASSERT_EQ(units, before) << text;
        ASSERT_EQ(point, pointBefore) << text;
        const ParsedNumber parsed = parseAmount(text, currency, mark);
        ASSERT_TRUE(parsed.ok) << text;
        ASSERT_EQ(units, parsed.units) << text;
        ASSERT_EQ(point, parsed.point) << text;
      }
    }
  }
}

// Rates are held in hundredths of a percent, so "4,5" is 450 and the accepted values run from 1 to
// 9999. Comma and point both serve as the decimal mark here, and a percent sign may follow the
// figure.
TEST(RateSyntax, TakesHundredthsOfAPercentFromOneHundredthTo99Point99) {
  struct Row {
    const char* text;
    std::int64_t hundredths;  // -1: refused
  };
  const Row rows[] = {{"22", 2200},    {"4,5", 450},  {"10.00", 1000}, {"0.01", 1},
                      {"99,99", 9999}, {" 5 ", 500},  {"22%", 2200},   {"0", -1},
                      {"100", -1},     {"1,234", -1}, {"", -1},        {"4,", -1},
                      {",5", -1},      {"-4", -1},    {"4.5.1", -1},   {"ventidue", -1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const ParsedNumber parsed = parseRate(row.text);
    // The parser's own message is added on a mismatch, to show why a rate that should have been
    // read was refused.
    EXPECT_EQ(parsed.ok, row.hundredths >= 0) << parsed.error;
    if (parsed.ok) {
      EXPECT_EQ(parsed.units, row.hundredths);
    }
  }
  // The table checks only that a text is refused. This fixes the wording for a well-formed rate
  // that is out of range.
  EXPECT_EQ(parseRate("0").error, "aliquota non valida \"0\": deve stare tra 0,01 e 99,99");
}

TEST(CommandLine, OptionsGoodAndBad) {
  // Without arguments the action is the form.
  EXPECT_EQ(parseCommandLine({}).action, CommandLine::kRun);

  const CommandLine rates = parseCommandLine({"--aliquote", "22/10/4"});
  EXPECT_EQ(rates.action, CommandLine::kRun);
  EXPECT_EQ(rates.fixedRates, (std::array<int, 3>{2200, 1000, 400}));
  // An option takes its value after an equals sign as well as in the next argument, and each of
  // the three rates may use its own decimal mark.
  EXPECT_EQ(parseCommandLine({"--aliquote=5,5/4.5/0,01"}).fixedRates,
            (std::array<int, 3>{550, 450, 1}));

  const CommandLine one = parseCommandLine({"--iva=44", "--aliquota", "22", "--lire"});
  EXPECT_EQ(one.action, CommandLine::kCompute);
  EXPECT_EQ(one.known, KnownAmount::kVat);
  // The amount is still text at this stage. It is turned into units later, when the currency is
  // known, because "1.000,00" is good in Euro and refused in Lire.
  EXPECT_EQ(one.amount, "44");
  EXPECT_EQ(calculationRate(one), 2200);
  EXPECT_EQ(one.currency, Currency::kLire);
  // Without --aliquota, the first fixed rate; without a currency, the year decides.
  const CommandLine plain = parseCommandLine({"--aliquote", "22/10/4", "--imponibile", "100"});
  EXPECT_EQ(calculationRate(plain), 2200);
  // calculationRate works out the fallback without storing it, so it can still be told whether a
  // rate was given.
  EXPECT_FALSE(plain.rateHundredths.has_value());
  EXPECT_FALSE(plain.currency.has_value());
  // The amount "-" turns the calculation into a list read from standard input.
  EXPECT_EQ(parseCommandLine({"--totale", "-"}).action, CommandLine::kList);
  // The decimal mark: the point in a comma-separated register unless told.
  EXPECT_EQ(decimalMarkOf(parseCommandLine({"--totale", "-"})), DecimalMark::kComma);
  EXPECT_EQ(decimalMarkOf(parseCommandLine({"--totale", "-", "--colonna", "2"})),
            DecimalMark::kComma);
  // A comma that separates fields cannot also mark decimals without quoting, so choosing it as
  // separator moves the default to the point. The next check shows that an explicit --decimale
  // overrides that.
  EXPECT_EQ(
      decimalMarkOf(parseCommandLine({"--totale", "-", "--colonna", "2", "--separatore", ","})),
      DecimalMark::kPoint);
  EXPECT_EQ(decimalMarkOf(parseCommandLine(
                {"--totale", "-", "--colonna", "2", "--separatore", ",", "--decimale", "virgola"})),
            DecimalMark::kComma);
  EXPECT_EQ(decimalMarkOf(parseCommandLine({"--totale", "5", "--decimale=punto"})),
            DecimalMark::kPoint);
  // The currency and the method serve the form too.
  const CommandLine form = parseCommandLine({"--lire", "--metodo=registro"});
  EXPECT_EQ(form.action, CommandLine::kRun);
  EXPECT_EQ(form.currency, Currency::kLire);
  EXPECT_EQ(form.method, SplitMethod::kExactUnits);

  // The first of help and version wins, whatever follows.
  EXPECT_EQ(parseCommandLine({"--help", "--version"}).action, CommandLine::kHelp);
  EXPECT_EQ(parseCommandLine({"--version", "--help"}).action, CommandLine::kVersion);
  // Reading goes from left to right and stops at the help option, so the unknown option after it
  // is not reported. In the opposite order, the first row of the table below, the unknown option
  // is the error.
  EXPECT_EQ(parseCommandLine({"-h", "--bogus"}).action, CommandLine::kHelp);
  EXPECT_EQ(parseCommandLine({"--version"}).text, "velmorantis 1.0.0\n");

  // The ending shared by the parser's errors; the table holds just the part that differs.
  const std::string see = " (vedere velmorantis --help)\n";
  struct Bad {
    std::vector<std::string> arguments;
    std::string message;
  };
  // When two options clash, the message names them in the order they were given, as the pairs
  // --totale and --iva, and --imponibile and --totale show. An option without its value is told
  // what is missing by name, so a new option needs its own wording.
  const Bad bad[] = {
      {{"--bogus", "--help"}, "opzione non valida: '--bogus'"},
      {{"-x"}, "opzione non valida: '-x'"},
      {{"totale"}, "argomento non valido: 'totale'"},
      {{""}, "argomento non valido: ''"},
      {{"--totale"}, "--totale: manca l'importo"},
      {{"--totale", "-", "--colonna"}, "--colonna: manca il campo"},
      {{"--totale", "-", "--colonna", "2", "--separatore"}, "--separatore: manca il separatore"},
      {{"--totale", "5", "--iva", "1"}, "--totale e --iva: si calcola da un importo solo"},
      {{"--aliquota", "22"},
       "--aliquota vale per un calcolo: serve anche --totale, --iva o --imponibile"},
      {{"--metodo", "libro"}, "--metodo: \"libro\" non e' un metodo: modulo o registro"},
      {{"--metodo"}, "--metodo: manca il metodo, modulo o registro"},
      {{"--totale", "5", "--euro", "--lire"}, "--euro e --lire: una valuta sola"},
      {{"--totale", "5", "--aliquota", "N8"},
       "aliquota non valida \"N8\": si scrive in cifre, con al piu' due decimali (22, 4,5, "
       "10.00) (oppure 0, esente o un codice natura da N1 a N7)"},
      {{"--totale", "5", "--decimale", "virgole"},
       "--decimale: \"virgole\" non e' un segno decimale: virgola o punto"},
      {{"--totale", "5", "--decimale"}, "--decimale: manca il segno decimale, virgola o punto"},
      {{"--aliquote", "22,10,4"},
       "--aliquote vuole tre aliquote separate da '/', come 22/10/4: \"22,10,4\""},
      {{"--aliquote", "22/10/4/5"},
       "--aliquote vuole tre aliquote separate da '/', come 22/10/4: \"22/10/4/5\""},
      {{"--aliquote", "22//4"}, "--aliquote: aliquota non valida \"\": manca l'aliquota"},
      {{"--aliquote", "22/10/100"},
       "--aliquote: aliquota non valida \"100\": deve stare tra 0,01 e 99,99"},
      // One rule for every repeated option: an error, the value no matter.
      {{"--totale", "5", "--aliquota", "22", "--aliquota=22"}, "--aliquota: si da' una volta sola"},
      {{"--aliquote", "22/10/4", "--aliquote", "20/10/4"}, "--aliquote: si da' una volta sola"},
      {{"--iva", "5", "--iva", "5"}, "--iva: si da' una volta sola"},
      {{"--lire", "--totale", "5", "--lire"}, "--lire: si da' una volta sola"},
      {{"--imponibile", "5", "--totale", "5"},
       "--imponibile e --totale: si calcola da un importo solo"},
      // Registers.
      {{"--totale", "-", "--colonna", "0"},
       "--colonna: i campi si contano da 1 a 999999, o si nominano"},
      {{"--totale", "-", "--colonna", "99999999999999999999"},
       "--colonna: i campi si contano da 1 a 999999, o si nominano"},
      {{"--totale", "5", "--colonna", "3"},
       "--colonna vale per una lista: serve l'importo \"-\", come --totale -"},
      {{"--totale", "-", "--riepilogo"}, "--riepilogo vale per un registro: serve anche --colonna"},
      {{"--totale", "-", "--colonna", "3", "--separatore", ":"},
       "--separatore: \":\" non e' un separatore: ; , | o tab"},
      // Summaries by group, and merges.
      {{"--totale", "-", "--colonna", "3", "--riepilogo", "--per", "mese"},
       "--per vuole la data di ogni record: --colonna-data"},
      {{"--totale", "-", "--colonna", "3", "--riepilogo", "--colonna-data", "1"},
       "--colonna-data vale con --per"},
      {{"--totale", "-", "--colonna", "3", "--per", "mese", "--colonna-data", "1"},
       "--per raggruppa il riepilogo: serve anche --riepilogo"},
      {{"--totale", "-", "--colonna", "3", "--raggruppa", "fattura"},
       "--raggruppa raggruppa il riepilogo: serve anche --riepilogo"},
      {{"--totale", "-", "--colonna", "3", "--riepilogo", "--per", "mese", "--colonna-data", "1",
        "--raggruppa", "2"},
       "--per e --raggruppa: un raggruppamento solo"},
      {{"--totale", "-", "--colonna", "3", "--riepilogo", "--per", "giorno"},
       "--per: \"giorno\" non e' un periodo: mese, trimestre o anno"},
      {{"--totale", "-", "--riepilogo", "--per", "mese", "--colonna-data", "1"},
       "--riepilogo vale per un registro: serve anche --colonna"},
      {{"--unisci"}, "--unisci: manca il file di un riepilogo (- per lo standard input)"},
      {{"--totale", "5", "--unisci", "a"}, "--unisci unisce riepiloghi: non calcola un importo"},
      {{"--unisci", "a", "--metodo", "registro", "b"}, "argomento non valido: 'b'"},
  };
  for (const Bad& row : bad) {
    SCOPED_TRACE(row.message);
    const CommandLine error = parseCommandLine(row.arguments);
    EXPECT_EQ(error.action, CommandLine::kError);
    // A command line that cannot be understood ends with 2, the same status a malformed amount
    // gives.
    EXPECT_EQ(error.status, 2);
    EXPECT_EQ(error.text, "velmorantis: " + row.message + see);
  }
}

// A field's number: 1 to 999999, one under, at and one over each end,
// the same for every option that names a field.
TEST(CommandLine, AFieldNumberGoesFromOneTo999999) {
  struct Row {
    const char* number;
    bool taken;
  };
  // Both ends with their neighbours. "000001" shows that leading zeros do not change the number,
  // and "1000000" is the first value past the upper end.
  const Row rows[] = {{"0", false},     {"1", true},        {"2", true},      {"999998", true},
                      {"999999", true}, {"1000000", false}, {"000001", true}, {"9999999", false}};
  // Each entry stops just before the field number, so its last element is the option being tested.
  // The second one names the amount's field first, because without --colonna the line would not be
  // a register.
  const std::vector<std::string> registers[] = {
      {"--totale", "-", "--colonna"}, {"--totale", "-", "--colonna", "3", "--colonna-aliquota"}};
  for (const std::vector<std::string>& before : registers) {
    const std::string& option = before.back();
    for (const Row& row : rows) {
      SCOPED_TRACE(option + " " + row.number);
      // The number is added to a copy. before serves for the remaining rows, and option refers to
      // an element inside it.
      std::vector<std::string> arguments = before;
      arguments.emplace_back(row.number);
      const CommandLine line = parseCommandLine(arguments);
      if (row.taken) {
        EXPECT_EQ(line.action, CommandLine::kRegister) << line.text;
      } else {
        EXPECT_EQ(line.text, "velmorantis: " + option +
                                 ": i campi si contano da 1 a 999999, o si nominano"
                                 " (vedere velmorantis --help)\n");
      }
    }
  }
}

// The keys that give the form the rate and the amount, from the focus on
// Euro: the currency, the custom rate typed in full, then the amount.
std::vector<KeyCode> formKeys(int hundredths, bool euro, char known, std::int64_t units) {
  std::vector<KeyCode> keys;
  // Down once and Enter selects Lire, which leaves the focus one place lower than at the start.
  // That is why the next step goes down four times and not five to reach the same custom rate.
  if (!euro) keys = down(1) + std::vector<KeyCode>{kEnter};
  keys = keys + down(euro ? 5 : 4);
  // Adding 10000 and dropping the leading 1 pads the rate to four digits: 400 becomes 10400 and
  // then "0400", and 1 becomes "0001". The field is thus filled in full whatever the rate.
  const std::string rate = std::to_string(10000 + hundredths).substr(1);
  for (char digit : rate) keys.push_back(std::string(1, digit));
  keys.push_back(kEnter);
  // From the custom rate the total is one step down and the VAT two; any other letter goes three
  // steps down, to the taxable amount.
  keys = keys + down(known == 'T' ? 1 : known == 'V' ? 2 : 3);
  // The amount is typed in units without separators: 1.220,00 Euro goes in as 122000.
  for (char digit : std::to_string(units)) keys.push_back(std::string(1, digit));
  keys.push_back(kEnter);
  return keys;
}

TEST(CommandLine, AMergeTakesTheOptionsItsSummariesWereWrittenWith) {
  // The file names run from --unisci to the next option, so --per ends the list. A name after a
  // later option is an error, as the last row of the bad table shows. No amount option is needed
  // for a merge.
  const CommandLine alone =
      parseCommandLine({"--unisci", "a.csv", "-", "--per", "trimestre", "--metodo", "registro"});
  EXPECT_EQ(alone.action, CommandLine::kMerge);
  EXPECT_EQ(alone.mergeFiles, (std::vector<std::string>{"a.csv", "-"}));
  EXPECT_EQ(alone.period, PeriodKind::kQuarter);
  EXPECT_EQ(alone.method, SplitMethod::kExactUnits);
  // The summary's own command line with --unisci merges.
  const CommandLine same = parseCommandLine({"--totale", "-", "--colonna", "3", "--riepilogo",
                                             "--raggruppa", "2", "--unisci", "-", "b.csv"});
  EXPECT_EQ(same.action, CommandLine::kMerge);
  // Kept as text, since a field can be given by name as well as by number.
  EXPECT_EQ(same.groupColumn, "2");
  EXPECT_EQ(same.mergeFiles, (std::vector<std::string>{"-", "b.csv"}));
}

// Each row is worked out twice, once by typing it into the form and once through the command line,
// and both are held against the same three expected lines. A change in the rounding or the layout
// of one side alone fails here.
TEST(QuickCalculation, GivesTheFiguresAndTextsOfTheForm) {
  struct Row {
    int hundredths;
    bool euro;
    char known;
    std::int64_t units;
    const char* taxable;  // as the summary shows them; empty: refused
    const char* vat;
    const char* total;
  };
  // The three figures add up even when rounding steps in. For a total of 9 at 20%, 9 / 1.2 is 7.5
  // and is taken as 8, whose 20% is 1.6, so the VAT is 2 and the taxable amount shown is 9 - 2 =
  // 7. For a total of 3, 2.5 is taken as 2, the VAT of 0.4 becomes 0, and the taxable amount is 3.
  const Row rows[] = {
      {2000, false, 'T', 1200, "1.000", "200", "1.200"},
      {2000, false, 'T', 3, "3", "0", "3"},     // 2.5 goes to 2
      {2000, false, 'T', 9, "7", "2", "9"},     // 7.5 goes to 8
      {2000, false, 'T', 15, "13", "2", "15"},  // 12.5 goes to 12
      {2000, false, 'T', 99999999, "83.333.333", "16.666.666", "99.999.999"},
      {2000, false, 'V', 99999999, "499.999.995", "99.999.999", "599.999.994"},
      {1000, false, 'V', 1000, "10.000", "1.000", "11.000"},
      {400, false, 'I', 1000, "1.000", "40", "1.040"},
      {400, false, 'V', 85899345, "2.147.483.625", "85.899.345", "2.233.382.970"},
      {2000, true, 'T', 482, "4,02", "0,80", "4,82"},
      {2000, true, 'T', 1, "0,01", "0,00", "0,01"},
      {2000, true, 'T', 99999999, "833.333,33", "166.666,66", "999.999,99"},
      {1000, true, 'I', 100000, "1.000,00", "100,00", "1.100,00"},
      {400, true, 'V', 100, "25,00", "1,00", "26,00"},
      {2200, true, 'T', 122000, "1.000,00", "220,00", "1.220,00"},
      {2200, true, 'V', 4400, "200,00", "44,00", "244,00"},
      {1, true, 'I', 1, "0,01", "0,00", "0,01"},
      {9999, true, 'T', 99999999, "500.024,99", "499.975,00", "999.999,99"},
      // Past 2147483647 units: the form sounds the bell, the command line goes on.
      {400, false, 'V', 85899346, "2.147.483.650", "85.899.346", "2.233.382.996"},
      {400, true, 'V', 85899346, "21.474.836,50", "858.993,46", "22.333.829,96"},
  };
  // In the order T, V, I, which the index chosen further down relies on.
  const char* const options[] = {"--totale", "--iva", "--imponibile"};
  for (const Row& row : rows) {
    // Writes the rate as a user would, always with two decimals: 400 gives "4" and, from 10400
    // without its first three digits, "00", so "4,00". A rate of 1 gives "0,01".
    const std::string rate = std::to_string(row.hundredths / 100) + "," +
                             std::to_string(10000 + row.hundredths).substr(3);
    std::string amount;
    appendPlainUnits(amount, row.units, currencyOf(row.euro));
    SCOPED_TRACE(std::string(1, row.known) + " " + amount + " at " + rate + "%" +
                 (row.euro ? " Euro" : " Lire"));

    // The same amount reaches the two sides in different shapes: bare digits for the form, and the
    // text made by appendPlainUnits for the command line.
    Program form(formKeys(row.hundredths, row.euro, row.known, row.units));
    const Printed printed = run({options[row.known == 'T'   ? 0
                                         : row.known == 'V' ? 1
                                                            : 2],
                                 amount, "--aliquota", rate, row.euro ? "--euro" : "--lire"},
                                row.euro);
    // Right-aligns a figure in 14 columns. The subtraction is unsigned and would wrap for a longer
    // text, so a new row must stay within that width; the longest ones here have 13 characters.
    const auto figure = [](const char* shown) {
      return std::string(14 - std::string(shown).size(), ' ') + shown;
    };
    const std::string letter = row.euro ? "E." : "L.";
    const std::string expected = "Imponibile  " + letter + " " + figure(row.taxable) + "\n" +
                                 "I.V.A.      " + letter + " " + figure(row.vat) + "\n" +
                                 "Totale      " + letter + " " + figure(row.total) + "\n";
    std::string lines;
    // Reads the result lines back from the form's screen, with a line end after each, to make them
    // comparable with the printed output.
    for (int summaryRow : kSummaryRows) {
      lines += textAt(form.console, summaryRow, kSummaryLabelColumn,
                      static_cast<int>(kSummaryLineWidth)) +
               "\n";
    }
    // A VAT at 4 % past 85899345 units makes a taxable amount past 2^31 - 1.
    const bool pastTheForm = row.known == 'V' && row.hundredths == 400 && row.units > 85899345;
    // One bell marks the refusal, and the rows that fit must be entered without any. A bell on one
    // of those would mean that a key was not accepted.
    EXPECT_EQ(form.bells(), pastTheForm ? 1 : 0);
    // Once the form has refused, its summary is not compared; the command line must still give the
    // expected figures.
    if (!pastTheForm) {
      EXPECT_EQ(lines, expected);
    }
    EXPECT_EQ(printed.status, 0) << printed.err;
    EXPECT_EQ(printed.out, expected);
    EXPECT_EQ(printed.err, "");
  }
}

// The notice names the rate and where it came from: the built-in rates, --aliquote on the command
// line, or --aliquote in a settings file. A whole rate is written without decimals, and another
// with two, so 4,5 appears as 4,50%.
TEST(QuickCalculation, SaysWhichRateItUsedWhenNoneWasGiven) {
  EXPECT_EQ(rateNotice(parseCommandLine({"--totale", "5"})),
            "velmorantis: aliquota 20% (la prima aliquota fissa predefinita); un'altra con "
            "--aliquota\n");
  EXPECT_EQ(rateNotice(parseCommandLine({"--totale", "5", "--aliquote", "4,5/10/4"})),
            "velmorantis: aliquota 4,50% (la prima di --aliquote); un'altra con --aliquota\n");
  // The parsed settings are handed to parseCommandLine as its starting point. The path given here
  // is the one the notice quotes.
  const CommandLine settings = parseSettings("--aliquote 22/10/4", "/etc/v.conf");
  EXPECT_EQ(rateNotice(parseCommandLine({"--totale", "5"}, settings)),
            "velmorantis: aliquota 22% (la prima di --aliquote in /etc/v.conf); un'altra con "
            "--aliquota\n");
}

// Two kinds of failure with two statuses: 1 for an amount that is read but leaves nothing to
// calculate, and 2 for one that cannot be read. In a list a zero is not a failure and gets a row
// of zeros.
TEST(QuickCalculation, ZeroIsNothingToCompute) {
  const Printed zero = run({"--totale", "0,00"}, true);
  EXPECT_EQ(zero.status, 1);
  EXPECT_EQ(zero.err, "velmorantis: l'importo e' zero: non c'e' niente da calcolare\n");
  const Printed bad = run({"--totale", "1,2,3"}, true);
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.err, "velmorantis: importo non valido \"1,2,3\": piu' di una virgola\n");
}

TEST(QuickCalculation, ListsStreamOneRowForEachGoodLine) {
  // Long enough to cross the reading chunks, with a line split between two.
  std::string input =
      "\xEF\xBB\xBF"
      "1.220,00\r\n\n   \n12,2\nabc\n";
  // The first column repeats the amount as it was written, and the calculated ones have no
  // thousands points, hence "1.220,00" beside "1220,00".
  std::string expected =
      "importo;imponibile;iva;totale\n1.220,00;1000,00;220,00;1220,00\n"
      "12,2;10,00;2,20;12,20\n";
  // The opening lines take 27 bytes and each of these takes 4, so a read of 65536 bytes ends one
  // byte into a "122". The amount has to be put together again from the two reads.
  for (int i = 0; i < 20000; ++i) {
    input += "122\n";
    expected += "122;100,00;22,00;122,00\n";
  }
  input += "0\n244";  // zero, no line end
  expected += "0;0,00;0,00;0,00\n244;200,00;44,00;244,00\n";
  const Printed list = run({"--totale", "-", "--aliquota", "22"}, true, input);
  // A bad line makes the status 1 but does not stop the list: the lines after it are in the
  // expected output.
  EXPECT_EQ(list.status, 1);
  EXPECT_EQ(list.out, expected);
  EXPECT_EQ(list.err,
            "riga 5: importo non valido \"abc\": carattere non ammesso 'a' (solo cifre, punti "
            "delle migliaia e una virgola)\n");

  // No rate is given, so the first built-in one applies: a VAT of 200 at 20% is a taxable amount
  // of 1000.
  const Printed lire = run({"--iva", "-", "--lire"}, false, "200\n");
  EXPECT_EQ(lire.status, 0);
  EXPECT_EQ(lire.out, "importo;imponibile;iva;totale\n200;1000;200;1200\n");
  // Empty input still gets the header.
  EXPECT_EQ(run({"--totale", "-"}, true, "").out, "importo;imponibile;iva;totale\n");
}

TEST(QuickCalculation, ALineTooLongEndsTheListAfterTheLinesBeforeIt) {
  // The list reads 64 KiB at a time: the long line begins before the first
  // read's end and ends after it, or is the whole of one read, or has no
  // end at all; the lines before it are answered, nothing after it is.
  std::string before;
  std::string expected = "importo;imponibile;iva;totale\n";
  // Stops at 64536 bytes, or 16134 lines of four bytes. The long line then begins 1000 bytes
  // before the end of the first read and is number 16135 in the message.
  while (before.size() < 65536 - 1000) {
    before += "122\n";
    expected += "122;100,00;22,00;122,00\n";
  }
  const std::string line = "riga " + std::to_string(before.size() / 4 + 1);
  // In turn: a line that crosses into the second read with a good line after it, one a byte over
  // the limit and without an end, one longer than a whole read, and one whose 4097th byte is a
  // letter before CR LF. The last is refused for its length and not for the letter.
  for (const std::string& after :
       {std::string(5000, '1') + "\n244\n", std::string(4097, '1'), std::string(70000, '1') + "\n",
        std::string(4096, '1') + "x\r\n"}) {
    SCOPED_TRACE(after.size());
    const Printed list = run({"--totale", "-", "--aliquota", "22"}, true, before + after);
    // Unlike a bad amount, which gives 1 and lets the list go on, a line that is too long ends it
    // with 2.
    EXPECT_EQ(list.status, 2);
    EXPECT_EQ(list.out, expected);
    EXPECT_EQ(list.err, "velmorantis: standard input: " + line +
                            ": riga troppo lunga per un importo (oltre 4096 byte)\n");
  }
  // At the limit, with its CR LF: an amount like the others.
  const Printed edge =
      run({"--totale", "-", "--aliquota", "22"}, true, std::string(4093, ' ') + "122\r\n");
  EXPECT_EQ(edge.status, 0);
  EXPECT_EQ(edge.out, "importo;imponibile;iva;totale\n122;100,00;22,00;122,00\n");
}

TEST(QuickCalculation, AReadErrorIsReportedAndFails) {
  const CommandLine line = parseCommandLine({"--totale", "-"});
  std::FILE* directory = std::fopen("/", "r");
  if (directory == nullptr) GTEST_SKIP() << "reads a folder as a file, which POSIX systems open";
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  EXPECT_EQ(computeList(line, Currency::kEuro, fileno(directory), fileno(out), fileno(err)), 1);
  std::fclose(directory);
  EXPECT_EQ(contents(out), "");  // no header: nothing could be read
  EXPECT_EQ(contents(err), "velmorantis: lettura dell'ingresso non riuscita: e' una cartella\n");
}

TEST(QuickCalculation, AFailedWriteIsReportedAndFails) {
  struct Row {
    const char* path;
    const char* mode;
    const char* reason;
  };
  // The rows keep a pointer into this string, so it has to outlive them and stay unchanged.
  const std::string readOnly = testing::TempDir() + "velmorantis-read-only";
  // Opening with "r" needs a file that exists, so an empty one is created first. A stream opened
  // that way then refuses writes.
  std::fclose(std::fopen(readOnly.c_str(), "w"));
  const Row rows[] = {
      {"/dev/full", "w", "spazio esaurito"},
      {readOnly.c_str(), "r", "aperto solo in lettura"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    // The same text is expected from printText and from computeList, so both have to report a
    // failed write in the same words.
    const std::string message =
        std::string("velmorantis: scrittura dell'uscita non riuscita: ") + row.reason + "\n";
    std::FILE* out = std::fopen(row.path, row.mode);
    // /dev/full, whose every write fails with ENOSPC, is Linux's and a few others'.
    if (out == nullptr && std::string_view(row.path) == "/dev/full") continue;
    ASSERT_NE(out, nullptr);
    std::FILE* err = std::tmpfile();
    // Writes to a stream may be buffered, and a full device may show itself only when the buffer
    // is emptied. The failure has to be known before printText returns its status.
    EXPECT_EQ(printText(helpText(), out, err), 1);
    EXPECT_EQ(contents(err), message);
    std::FILE* in = std::tmpfile();
    std::fputs("1\n", in);
    std::rewind(in);
    // A fresh stream, so that the second message is compared alone and not after the first.
    err = std::tmpfile();
    EXPECT_EQ(computeList(parseCommandLine({"--totale", "-"}), Currency::kEuro, fileno(in),
                          fileno(out), fileno(err)),
              1);
    EXPECT_EQ(contents(err), message);
    std::fclose(in);
    std::fclose(out);
  }
  std::remove(readOnly.c_str());
}

// What a message quotes can neither act on a terminal nor hide or turn
// round the text around it.
TEST(Messages, ShowEveryInvisibleCharacterAsItsBytes) {
  struct Row {
    std::string text;
    std::string shown;
  };
  // Readable characters beyond ASCII stay as they are, and the others become one \x escape for
  // each byte. The last row ends in the middle of a character: its two stray bytes are shown as
  // escapes and not passed on.
  const Row rows[] = {
      {"caff\xC3\xA8 \xE2\x82\xAC 5", "caff\xC3\xA8 \xE2\x82\xAC 5"},  // letters and signs stay
      {"a\x1b[2Jb\x7f", "a\\x1b[2Jb\\x7f"},
      {"\xC2\x9B", "\\xc2\\x9b"},                           // a C1 control
      {"x\xE2\x80\xAEgpj.exe", "x\\xe2\\x80\\xaegpj.exe"},  // right-to-left override
      {"\xE2\x80\xAA\xE2\x80\xAD\xE2\x81\xA6\xE2\x81\xA9",
       "\\xe2\\x80\\xaa\\xe2\\x80\\xad\\xe2\\x81\\xa6\\xe2\\x81\\xa9"},
      {"\xEF\xBB\xBF--aliquote", "\\xef\\xbb\\xbf--aliquote"},  // byte-order mark
      {"a\xE2\x80\x8B"
       "b\xE2\x80\x8F"
       "c",
       "a\\xe2\\x80\\x8bb\\xe2\\x80\\x8fc"},
      {"\xE2\x80\xA8\xC2\xAD", "\\xe2\\x80\\xa8\\xc2\\xad"},
      {"\xF3\xA0\x80\x81", "\\xf3\\xa0\\x80\\x81"},  // a tag
      {"12\xE2\x82", "12\\xe2\\x82"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.shown);
    EXPECT_EQ(visibleText(row.text), row.shown);
  }
}

TEST(FixedRates, TheCommandLineGivesTheFormTodaysRates) {
  const std::array<int, 3> today = {2200, 1000, 500};
  // No keys are sent, so this is the form as it opens: the three rates in the order given, with
  // the first one marked and in use.
  Program run({}, 2026, today);
  EXPECT_EQ(textAt(run.console, 17, 20, 12), "  [X] 22.00%");
  EXPECT_EQ(textAt(run.console, 18, 20, 12), "  [ ] 10.00%");
  EXPECT_EQ(textAt(run.console, 19, 20, 12), "  [ ]  5.00%");
  EXPECT_EQ(run.state.rate, 0.22);
  // Four steps down from the first position pass the second currency and two rates and reach the
  // third rate, which Enter selects.
  Program third(down(4) + std::vector<KeyCode>{kEnter}, 2026, today);
  EXPECT_EQ(third.state.rate, 0.05);
  EXPECT_EQ(third.state.marks[kFocusThirdRate], 1);
  // The label is always six characters wide, with a blank in place of a missing tens digit, so the
  // rates line up in their column.
  EXPECT_EQ(rateLabel(400), " 4.00%");
  EXPECT_EQ(rateLabel(9999), "99.99%");
  EXPECT_EQ(rateLabel(1), " 0.01%");
}

}  // namespace
}  // namespace velmorantis

namespace velmorantis {
namespace {

// The help is read in a terminal of 80 columns: a line of 80 would leave
// the cursor in the last column, and one wider breaks in the middle.
TEST(Help, EveryLineFitsSeventyNineColumns) {
  std::string_view text = helpText();
  // Takes one line off the front in each round. The number serves the failure message alone.
  for (int number = 1; !text.empty(); ++number) {
    const std::size_t end = text.find('\n');
    // Without a further line end, end is npos and substr takes the rest, so a last line that is
    // not terminated is measured too.
    const std::string_view line = text.substr(0, end);
    // The length is taken after decoding, so an accented letter or a euro sign counts as one
    // column and not as its two or three bytes.
    EXPECT_LE(decodeUtf8(line).size(), 79u) << "line " << number << ": " << line;
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
}

}  // namespace
}  // namespace velmorantis
