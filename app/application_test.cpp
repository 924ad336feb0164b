/*
 * Plays scripted keys through the calculator and checks what they leave behind: the state fields,
 * the text and colours on the console, the bells rung and the exit status. Most cases build a
 * Program from a key list that starts with the focus on Euro, so down(n) picks the position and
 * the keys after it act there. One group skips the loop and hands keys straight to openEntry and
 * takeEntryKey, to show that the entry code does not read the keyboard. Expected figures are
 * written as the form prints them, with points for thousands and a comma for decimals, so a change
 * of formatting fails here as well as a change of arithmetic.
 */
#include "app/application.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "app/amount_entry.hpp"
#include "app/custom_rate.hpp"
#include "app/entry.hpp"
#include "support/console_support.hpp"
#include "support/golden_screen.hpp"
#include "support/program.hpp"

namespace velmorantis {
namespace {

using support::colourAt;
using support::down;
using support::kDown;
using support::kEnter;
using support::kEsc;
using support::kLeft;
using support::kRight;
using support::kSpace;
using support::kUp;
using support::Program;
using support::textAt;
using support::operator+;

// Right-aligns a figure in the 14 columns of a summary line, as wide as "000.000.000,00". The text
// must not be longer than 14: the subtraction is unsigned and would wrap to a huge count.
std::string padded(const std::string& shown) { return std::string(14 - shown.size(), ' ') + shown; }

TEST(StartUp, DrawsTheFormWithTheCurrencyOfTheYear) {
  struct Row {
    int year;
    const char* golden;
    std::int16_t euro, lire;
    const char* letter;
  };
  // 2001 and 2002 stand on either side of the changeover, so a boundary moved by one year fails
  // one of these rows.
  const Row rows[] = {{2026, "form_euro.txt", 1, 0, "E"},
                      {2002, "form_euro.txt", 1, 0, "E"},
                      {2001, "form_lire.txt", 0, 1, "L"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.year);
    Program run({}, row.year);
    support::expectScreen(run.console, row.golden);
    EXPECT_EQ(run.state.marks[0], row.euro);
    EXPECT_EQ(run.state.marks[1], row.lire);
    EXPECT_EQ(run.state.currencyLetter, row.letter);
    // Compared exactly, not within a tolerance: the rate made from hundredths must be the same
    // double as the literal.
    EXPECT_EQ(run.state.rate, 0.20);
    EXPECT_EQ(run.state.marks[2], 1);
    EXPECT_EQ(run.state.focus, 0);
    EXPECT_EQ(run.state.amountDigits, 8);
    // The length is passed because the key begins with a NUL; built from the bare literal, the
    // string would end there and be empty.
    EXPECT_EQ(run.state.keyUp, std::string("\0H", 2));
  }
}

TEST(MainLoop, FocusWrapsBothWaysAndSidewaysKeysDoNothing) {
  struct Row {
    std::vector<KeyCode> keys;
    int focus;
  };
  // Up from 0 gives -1 and wraps to 8; the ninth Down gives 9 and wraps to 0. In the last row only
  // the two Downs count, so the focus ends at 2.
  const Row rows[] = {
      {{kUp}, 8},
      {{kUp, kDown}, 0},
      {down(8), 8},
      {down(9), 0},
      {{kDown, kLeft, kRight, "x", kDown}, 2},
  };
  for (const Row& row : rows) {
    Program run(row.keys);
    EXPECT_EQ(run.state.focus, row.focus);
    // The focused position alone is yellow.
    for (int position = 0; position < 9; ++position) {
      // The column of the opening bracket: 22 for the currency and rate boxes, 39 for the three
      // amount lines, whose labels stand before it.
      const int column = position < 6 ? 22 : 39;
      const int row_ =
          std::array{12, 13, 17, 18, 19, 20, 24, 25, 26}[static_cast<std::size_t>(position)];
      EXPECT_EQ(colourAt(run.console, row_, column), position == row.focus ? 14 : 15) << position;
    }
  }
}

TEST(MainLoop, EscEndsFromAnyPositionWithStatusZero) {
  for (int position = 0; position < 9; ++position) {
    // Moving the focus onto an entry position does not open the entry, so Esc still reaches
    // takeFocusKey and ends the loop, even at positions 5 to 8.
    Program run(down(position) + std::vector<KeyCode>{kEsc});
    EXPECT_TRUE(run.endedByEsc) << position;
    EXPECT_EQ(run.status, 0);
  }
  // Esc on the introduction only moves it on.
  Program run({});
  EXPECT_FALSE(run.endedByEsc);
}

TEST(AmountEntry, DigitsShiftInFromTheRightInBothCurrencies) {
  const std::vector<KeyCode> nine = {"1", "2", "3", "4", "5", "6", "7", "8", "9"};
  // The first digit both opens the entry and counts as typed. Nine digits go into eight places, so
  // the 1 falls out and 23456789 hundredths remain, 234.567,89.
  Program euro(down(6) + nine);
  EXPECT_EQ(euro.state.totalDigits, "23456789");
  EXPECT_DOUBLE_EQ(euro.state.total, 234567.89);
  EXPECT_EQ(euro.entry(24), "[ E.     234.567,89 ]");

  // After Enter on Lire the focus is at 1, so five more Downs reach the total at 6. Lire have no
  // hundredths: the digit 5 is worth 5, where in Euro it is 0,05.
  Program lire(down(1) + std::vector<KeyCode>{kEnter} + down(5) + std::vector<KeyCode>{"5"});
  EXPECT_EQ(lire.state.totalDigits, "00000005");
  EXPECT_EQ(lire.state.total, 5);
  EXPECT_EQ(lire.entry(24), "[ L.              5 ]");

  Program cents(down(6) + std::vector<KeyCode>{"5"});
  EXPECT_DOUBLE_EQ(cents.state.total, 0.05);
  EXPECT_EQ(cents.entry(24), "[ E.           0,05 ]");
}

TEST(AmountEntry, EnterComputesAndTheFocusStays) {
  // A total of 4,82 at 20 %, with an arrow and a letter ignored meanwhile.
  Program run(down(6) + std::vector<KeyCode>{"4", kUp, "8", "z", "2", kEnter});
  // 4,82 / 1,20 is 4,0167, shown as 4,02; the VAT is the remaining 0,80, so the two lines add up
  // to the total.
  EXPECT_EQ(run.summary(10), padded("4,02"));
  EXPECT_EQ(run.summary(12), padded("0,80"));
  EXPECT_EQ(run.summary(15), padded("4,82"));
  EXPECT_EQ(run.state.focus, 6);
  EXPECT_EQ(run.bells(), 0);
  // The VAT and taxable amount lines show the zero text while the summary has them.
  EXPECT_EQ(run.entry(25), "[ E. 000.000.000,00 ]");

  // An open entry gets the key before the focus code does, so this Esc confirms the VAT instead of
  // ending the program. 200,00 at 20 % gives 1.000,00 taxable and 1.200,00 in total.
  Program byEsc(down(7) + std::vector<KeyCode>{"2", "0", "0", "0", "0", kEsc});
  EXPECT_FALSE(byEsc.endedByEsc);
  EXPECT_EQ(byEsc.summary(10), padded("1.000,00"));
  EXPECT_EQ(byEsc.summary(15), padded("1.200,00"));
}

TEST(AmountEntry, EnterOnAnEmptyTotalComputesFromTheDerivedTotal) {
  // A VAT of 200 Lire derives a total of 1.200; Enter on the total clears
  // the VAT and computes again from it.
  const std::vector<KeyCode> lire = down(1) + std::vector<KeyCode>{kEnter};
  Program run(lire + down(6) + std::vector<KeyCode>{"2", "0", "0", kEnter, kUp, kEnter});
  // openAmountEntry clears the two amounts that are not focused and leaves the total's value
  // alone, which is why 1.200 is still there to compute from although no digit of it was typed.
  EXPECT_EQ(run.state.vatDigits, "");
  EXPECT_EQ(run.entry(24), "[ L. 00.000.000.000 ]");
  EXPECT_EQ(run.entry(25), "[ L. 00.000.000.000 ]");
  EXPECT_EQ(run.summary(10), padded("1.000"));
  EXPECT_EQ(run.summary(12), padded("200"));
  EXPECT_EQ(run.summary(15), padded("1.200"));
  EXPECT_EQ(run.state.knownAmount, KnownAmount::kTotal);
}

TEST(AmountEntry, SpaceOnAnotherAmountDiscardsTheFirstAtOnce) {
  Program run(down(6) + std::vector<KeyCode>{"7", "7", kEnter, kDown, kSpace});
  // The state is checked here, not the screen, because takeFormKey does not call drawMarks while
  // an entry is open.
  EXPECT_EQ(run.state.totalDigits, "");
  EXPECT_EQ(run.state.total, 0);
  EXPECT_EQ(run.state.totalText, "000.000.000,00");
  // The lines are drawn again with the first digit of the new amount.
  Program typed(down(6) + std::vector<KeyCode>{"7", "7", kEnter, kDown, kSpace, "3"});
  EXPECT_EQ(typed.entry(24), "[ E. 000.000.000,00 ]");
  EXPECT_EQ(typed.entry(25), "[ E.           0,03 ]");
}

TEST(AmountEntry, ShiftKeepsTheLastEightDigits) {
  EXPECT_EQ(shiftDigit("", '5', 8), "00000005");
  // Eleven zeros, the eight digits and the new one make twenty characters, of which the last eight
  // are kept.
  EXPECT_EQ(shiftDigit("12345678", '9', 8), "23456789");
}

TEST(Entry, TakesTheKeysTheLoopGivesAndReadsNoneItself) {
  struct Row {
    std::int16_t focus;
    std::vector<KeyCode> keys;  // the first opens the entry
    std::string typed;          // the rate's text or the amount's digits then
    int bells;
  };
  // A paste replaces the digits and typing goes on from them: 1.220,50 becomes 00122050, and a 1
  // after it gives 01220501. A refused paste rings once and leaves the 9 typed before it.
  const Row rows[] = {
      {5, {"2", "2", kUp, "0"}, "02.20", 0},
      {5, {kSpace, pasteKey("4,5")}, "04.50", 0},
      {6, {"1", "x", "2"}, "00000012", 0},
      {7, {kSpace, pasteKey("1.220,50"), "1"}, "01220501", 0},
      {8, {"9", pasteKey("cento")}, "00000009", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.typed);
    // The form waiting at the position, its script spent: a poll would throw.
    Program run(down(row.focus));
    // Taken once the moves have been played, so that any later difference comes from the entry
    // code alone.
    const std::uint64_t polls = script(run.console).polls;
    for (std::size_t i = 0; i < row.keys.size(); ++i) {
      run.state.key = row.keys[i];
      // openEntry also consumes the key that opens the entry; giving it to takeEntryKey as well
      // would type the first digit twice.
      if (i == 0) {
        openEntry(run.state, run.console);
      } else {
        takeEntryKey(run.state, run.console);
      }
    }
    // In the order of positions 5 to 8, so that the focus less kFocusCustomRate is the index.
    const std::string* typed[] = {&run.state.customRateText, &run.state.totalDigits,
                                  &run.state.vatDigits, &run.state.taxableDigits};
    EXPECT_EQ(*typed[row.focus - kFocusCustomRate], row.typed);
    EXPECT_TRUE(run.state.entryOpen);
    EXPECT_EQ(run.state.focus, row.focus);
    EXPECT_EQ(run.bells(), row.bells);

    run.state.key = kEnter;
    takeEntryKey(run.state, run.console);
    EXPECT_FALSE(run.state.entryOpen);
    // Ending the entry, with its computation and drawing, must not poll for a key either.
    EXPECT_EQ(script(run.console).polls, polls);
  }
}

TEST(RateSelection, ARateDerivesAgainFromTheTotal) {
  const std::vector<KeyCode> lire = down(1) + std::vector<KeyCode>{kEnter};
  // VAT 200 Lire at 20 %, then 10 %.
  Program run(lire + down(6) + std::vector<KeyCode>{"2", "0", "0", kEnter} +
              std::vector<KeyCode>{kUp, kUp, kUp, kUp, "3"});
  // The total of 1.200 is kept, not the typed VAT: 1.200 / 1,10 is 1.091 rounded, leaving 109.
  // Starting from the VAT of 200 would give a total of 2.200 instead.
  EXPECT_EQ(run.summary(10), padded("1.091"));
  EXPECT_EQ(run.summary(12), padded("109"));
  EXPECT_EQ(run.summary(15), padded("1.200"));
  EXPECT_EQ(run.state.rate, 0.10);
  EXPECT_EQ(textAt(run.console, 18, 22, 3), "[X]");
  EXPECT_EQ(textAt(run.console, 17, 22, 3), "[ ]");

  // With no amount entered only the mark and the rate change.
  Program plain(down(4) + std::vector<KeyCode>{kSpace});
  EXPECT_EQ(plain.state.rate, 0.04);
  EXPECT_EQ(plain.bells(), 0);
  EXPECT_EQ(plain.summary(15), "000.000.000,00");
}

TEST(CustomRate, DigitsShiftIntoTheFieldAndEnterSetsTheRate) {
  struct Row {
    std::vector<KeyCode> keys;  // from the custom-rate position
    std::string field;          // over "Altra%"
    double rate;
  };
  // Until Enter or Esc the field changes but the rate stays at 0.20. Ending with nothing typed
  // gives rate 0. Opening the entry again keeps its digits, so 2200 followed by a 5 becomes 2005,
  // or 20.05.
  const Row rows[] = {
      {{"2"}, "00.02%", 0.20},
      {{"2", "2"}, "00.22%", 0.20},
      {{"2", "2", "0"}, "02.20%", 0.20},
      {{"2", "2", "0", "0", kEnter}, "22.00%", 0.22},
      {{"1", "2", "3", "4", "5", kEnter}, "23.45%", 0.2345},
      {{kEnter}, "     %", 0},
      {{kSpace, kUp, "x", "1", "2", "3", "5", kEsc}, "12.35%", 0.1235},
      {{kEnter, kSpace, "0", "0", "2", "9", kEnter}, "00.29%", 0.0029},
      {{"2", "2", "0", "0", kEnter, kSpace, "5", kEnter}, "20.05%", 0.2005},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.field);
    Program run(down(5) + row.keys);
    EXPECT_EQ(textAt(run.console, 20, 26, 6), row.field);
    EXPECT_EQ(run.state.rate, row.rate);
    EXPECT_EQ(run.state.focus, 5);
    EXPECT_FALSE(run.endedByEsc);
    EXPECT_EQ(textAt(run.console, 20, 22, 3), "[X]");
    EXPECT_EQ(textAt(run.console, 17, 22, 3), "[ ]");
  }
}

TEST(CustomRate, RateZeroWithATotalSoundsTheBell) {
  // Enter on the untouched custom rate opens and ends the entry at once, which puts rate 0 in
  // force while a total of 120,00 is present.
  Program run(down(6) + std::vector<KeyCode>{"1", "2", "0", "0", "0", kEnter, kUp, kEnter});
  EXPECT_EQ(run.bells(), 1);
  EXPECT_EQ(run.summary(15), padded("120,00"));  // the last result stays
  EXPECT_EQ(run.state.rate, 0);
}

TEST(CustomRate, TheLastTextStaysAfterAFixedRateIsChosen) {
  // Up from the custom rate lands on the third fixed rate, so 4 % takes over while the field still
  // shows the 00.07% typed earlier.
  Program run(down(5) + std::vector<KeyCode>{"7", kEnter, kUp, kEnter});
  EXPECT_EQ(textAt(run.console, 20, 26, 6), "00.07%");
  EXPECT_EQ(run.state.rate, 0.04);
  EXPECT_EQ(rateOf("00.03"), 0.0003);
  EXPECT_EQ(rateOf("99.99"), 0.9999);
  EXPECT_EQ(rateOf(""), 0);
}

TEST(CurrencySwitch, ChangesTheLettersAndDiscardsTheAmounts) {
  // A total of 120,00 computed, then Lire.
  Program run(down(6) + std::vector<KeyCode>{"1", "2", "0", "0", "0", kEnter} + down(4) +
              std::vector<KeyCode>{kEnter});
  for (int row : {10, 12, 15}) EXPECT_EQ(textAt(run.console, row, 49, 1), "L");
  for (int row : {24, 25, 26}) EXPECT_EQ(run.entry(row), "[ L.                ]");
  EXPECT_EQ(run.summary(15), padded("120,00"));  // the figures stay until the next computation
  // One sum is enough for all three, since none of these amounts can be negative and so cancel
  // another.
  EXPECT_EQ(run.state.total + run.state.vat + run.state.taxable, 0);
  EXPECT_EQ(run.state.totalDigits, "");
  EXPECT_EQ(run.state.activeCurrencyMark, 1);
  EXPECT_EQ(textAt(run.console, 13, 22, 3), "[X]");

  // Euro again: the letters come back, the amounts stay empty.
  Program back(down(1) + std::vector<KeyCode>{kEnter, kUp, kEnter});
  for (int row : {10, 12, 15}) EXPECT_EQ(textAt(back.console, row, 49, 1), "E");
  EXPECT_EQ(back.entry(24), "[ E.                ]");
}

TEST(CurrencySwitch, TheActiveCurrencyChangesNothing) {
  // Three Downs from the total wrap round to Euro. There the 3 acts as a choice of the box, not as
  // a digit of an amount, and choosing the active currency must leave the total as it is.
  Program run(down(6) + std::vector<KeyCode>{"5", kEnter} + down(3) + std::vector<KeyCode>{"3"});
  EXPECT_EQ(run.state.totalDigits, "00000005");
  EXPECT_EQ(run.entry(24), "[ E.           0,05 ]");
  EXPECT_DOUBLE_EQ(run.state.total, 0.05);
}

// A paste on an amount or the custom rate is read as the command line
// reads it and fills the entry as if its digits had been typed; anything
// else pasted is refused with the bell and changes nothing.
TEST(Paste, FillsTheEntryUnderTheFocusOrRingsTheBell) {
  struct Row {
    const char* what;
    int downs;  // from Euro
    const char* pasted;
    int row;  // where the result shows
    const char* shown;
    int bells;
  };
  // The limit is eight digits counted in hundredths: 999.999,99 just fits, while 1.000.000 needs
  // nine and is refused. In "1220.5" a single point with one digit after it is read as decimal,
  // giving 122050 hundredths.
  const Row rows[] = {
      {"total", 6, "1.220,50", 24, "    Importo Totale [ E.       1.220,50 ]", 0},
      {"total, calculator's point", 6, "1220.5", 24, "    Importo Totale [ E.       1.220,50 ]", 0},
      {"total, a pasted figure", 6, "\xE2\x82\xAC 12", 24,
       "    Importo Totale [ E.          12,00 ]", 0},
      {"VAT", 7, "220", 25, "    Importo I.V.A. [ E.         220,00 ]", 0},
      {"taxable", 8, "999.999,99", 26, "Importo Imponibile [ E.     999.999,99 ]", 0},
      {"too many digits", 6, "1.000.000", 24, "    Importo Totale [ E. 000.000.000,00 ]", 1},
      {"not an amount", 6, "12x", 24, "    Importo Totale [ E. 000.000.000,00 ]", 1},
      {"a credit note", 6, "-5", 24, "    Importo Totale [ E. 000.000.000,00 ]", 1},
      {"a spreadsheet cell, its line end", 6, "244,00\r\n", 24,
       "    Importo Totale [ E.         244,00 ]", 0},
      {"blanks and line ends around", 7, " \t22\n", 25, "    Importo I.V.A. [ E.          22,00 ]",
       0},
      {"a plus: digits only", 6, "+5", 24, "    Importo Totale [ E. 000.000.000,00 ]", 1},
      {"a trailing minus", 6, "5-", 24, "    Importo Totale [ E. 000.000.000,00 ]", 1},
      {"parentheses", 6, "(5)", 24, "    Importo Totale [ E. 000.000.000,00 ]", 1},
      {"custom rate, a line end", 5, "22\n", 20, "  [X] 22.00%", 0},
      {"keys inside act as none", 6, "\x1b[A\r9", 24, "    Importo Totale [ E. 000.000.000,00 ]",
       1},
      {"too long", 6, "1111111111111111111111111111111111111111111111111111111111111111111111", 24,
       "    Importo Totale [ E. 000.000.000,00 ]", 1},
      {"custom rate", 5, "22%", 20, "  [X] 22.00%", 0},
      {"custom rate, a comma", 5, "4,5", 20, "  [X] 04.50%", 0},
      {"custom rate, not one", 5, "cento", 20, "  [X] Altra%", 1},
      {"on a box", 2, "22", 17, "  [X] 20.00%", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Program run(down(row.downs) + std::vector<KeyCode>{pasteKey(row.pasted)});
    // Reading from column 20 takes in the label or the box too. A refused paste on the custom rate
    // still marks its box, but "Altra%" stays in the field.
    EXPECT_EQ(textAt(run.console, row.row, 20, static_cast<int>(std::string(row.shown).size())),
              row.shown);
    EXPECT_EQ(run.bells(), row.bells);
  }
  // The pasted total computes on Enter like a typed one.
  Program total(down(6) + std::vector<KeyCode>{pasteKey("122"), kEnter}, 2026, {2200, 1000, 400});
  EXPECT_EQ(total.summary(10), "        100,00");
}

// With the register's way in force the form says so below the summary;
// with its own way that cell stays blank, as the golden screens show.
TEST(Form, SaysWhenTheRegistersWayIsInForce) {
  Program form({});
  // The trailing underscore is needed because register is a reserved word in C++.
  Program register_({}, 2026, kDefaultFixedRates, SplitMethod::kExactUnits);
  EXPECT_EQ(textAt(form.console, 18, 37, 15), std::string(15, ' '));
  EXPECT_EQ(textAt(register_.console, 18, 37, 15), "Metodo registro");
  // It stays after a computation, which writes only the summary lines.
  Program computed(down(6) + std::vector<KeyCode>{pasteKey("15"), kEnter}, 2026, {2200, 1000, 400},
                   SplitMethod::kExactUnits);
  EXPECT_EQ(textAt(computed.console, 18, 37, 15), "Metodo registro");
  // 15,00 / 1,22 is 12,295 and a little more, which rounds up to 12,30.
  EXPECT_EQ(computed.summary(10), "         12,30");
}

}  // namespace
}  // namespace velmorantis
