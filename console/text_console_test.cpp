/*
 * Exercises the console operations on scripted consoles and reads the outcome back from the grid,
 * the cursor and the key queue. The tests build a new console for each scenario, so cursor,
 * colour, keys and random state do not leak from one into the next. Time and typed input come from
 * the scripted backend: a test sets its clock and queues script entries first, then polls, sleeps
 * or reads the clock. The final test needs no console and compares clockReading with plain
 * division over a whole day.
 */
#include "console/text_console.hpp"

#include <gtest/gtest.h>

#include <string>

#include "console/system_clock.hpp"
#include "support/console_support.hpp"

namespace velmorantis {
namespace {

using support::textAt;

// The defaulted comparison lets one EXPECT_EQ check row and column together.
struct Cursor {
  int row, column;
  bool operator==(const Cursor&) const = default;
};
Cursor cursorOf(const TextConsole& console) { return {console.row, console.column}; }

// Labels each row with its own number, so that a test can tell which row moved where. moveTo
// places every label, because ending lines with writeLine would scroll at the foot.
void fillRows(TextConsole& console) {
  for (int row = 1; row <= kRows; ++row) {
    moveTo(console, row, 1);
    write(console, "row " + std::to_string(row));
  }
}

TEST(TextConsole, WritesWrapAtColumn81) {
  TextConsole console = makeScriptedConsole();
  write(console, std::string(80, 'a'));
  EXPECT_EQ(cursorOf(console), (Cursor{1, 81}));
  writeLine(console);
  EXPECT_EQ(cursorOf(console), (Cursor{2, 1}));  // one row down, not two

  moveTo(console, 5, 1);
  write(console, std::string(80, 'b'));
  write(console, "c");
  EXPECT_EQ(textAt(console, 6, 1, 1), "c");
  EXPECT_EQ(cursorOf(console), (Cursor{6, 2}));

  // An item longer than a row wraps inside itself.
  moveTo(console, 8, 1);
  // 85 characters are 80 on row 8 and 5 on row 9, which leaves the cursor in column 6.
  write(console, std::string(85, 'd'));
  EXPECT_EQ(textAt(console, 9, 1, 5), "ddddd");
  EXPECT_EQ(cursorOf(console), (Cursor{9, 6}));
}

TEST(TextConsole, AnItemThatDoesNotFitStartsOnTheNextRow) {
  struct Row {
    int column;
    Cursor start;  // where the 10-character item lands
  };
  // From column 75 ten characters would need column 84, so the item moves to row 4. From 71 they
  // end exactly in column 80 and stay.
  const Row rows[] = {{75, {4, 1}}, {71, {3, 71}}, {1, {3, 1}}, {81, {4, 1}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.column);
    TextConsole console = makeScriptedConsole();
    moveTo(console, 3, row.column == 81 ? 80 : row.column);
    // Column 81 is reached by filling column 80, the way ordinary output gets there.
    if (row.column == 81) write(console, "x");
    write(console, "0123456789");
    EXPECT_EQ(textAt(console, row.start.row, row.start.column, 10), "0123456789");
  }
  TextConsole console = makeScriptedConsole();
  moveTo(console, 3, 75);
  // An empty item must not move the cursor or start a row.
  write(console, "");
  EXPECT_EQ(cursorOf(console), (Cursor{3, 75}));
}

TEST(TextConsole, LineEndAtTheFootScrollsRowsOneTo42) {
  // Both rows give the same result: rows 1 to 42 move up, row 43 keeps its text and the cursor
  // ends on row 42.
  for (int row : {42, 43}) {
    SCOPED_TRACE(row);
    TextConsole console = makeScriptedConsole();
    fillRows(console);
    moveTo(console, row, 10);
    writeLine(console);
    EXPECT_EQ(cursorOf(console), (Cursor{42, 1}));
    // The blank after the 2 tells row 2 from rows 20 to 29.
    EXPECT_EQ(textAt(console, 1, 1, 6), "row 2 ");
    EXPECT_EQ(textAt(console, 41, 1, 6), "row 42");
    EXPECT_EQ(textAt(console, 42, 1, 80), std::string(80, ' '));
    EXPECT_EQ(textAt(console, 43, 1, 6), "row 43");
  }
  // Writing on past column 80 of row 43 scrolls the same way.
  TextConsole console = makeScriptedConsole();
  fillRows(console);
  moveTo(console, 43, 80);
  // Filling the last cell only leaves the cursor past the end; it is the next character that
  // scrolls, and it lands on row 42.
  write(console, "y");
  write(console, "z");
  EXPECT_EQ(textAt(console, 43, 80, 1), "y");
  EXPECT_EQ(textAt(console, 42, 1, 1), "z");
  EXPECT_EQ(textAt(console, 41, 1, 6), "row 42");
}

TEST(TextConsole, WriteFormattedCutsAndPadsItsFields) {
  struct Row {
    std::string pattern;
    std::vector<std::string> items;
    std::string written;
  };
  // A field is as wide as its two backslashes and the blanks between them: 12 blanks make 14
  // characters, and two adjacent backslashes make 2, so LIRE becomes LI.
  const std::vector<Row> rows = {
      {"\\            \\", {"0123456789ABCDEF"}, "0123456789ABCD"},
      {"\\            \\", {"abc"}, "abc           "},
      {"\\   \\%", {"22.00"}, "22.00%"},
      {"\\   \\%", {""}, "     %"},
      {"[ \\\\ \\            \\ ]", {"E.", "000.000.000,00"}, "[ E. 000.000.000,00 ]"},
      {"[ \\\\ \\            \\ ]", {"LIRE", "1"}, "[ LI 1              ]"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.pattern);
    TextConsole console = makeScriptedConsole();
    moveTo(console, 7, 60);  // no fit test: the text runs on past column 80
    // An initializer_list has its length fixed where it is written, so each item count needs its
    // own call.
    if (row.items.size() == 1) {
      writeFormatted(console, row.pattern, {row.items[0]});
    } else {
      writeFormatted(console, row.pattern, {row.items[0], row.items[1]});
    }
    std::string shown = textAt(console, 7, 60, 21) + textAt(console, 8, 1, 21);
    EXPECT_EQ(shown.substr(0, row.written.size()), row.written);
    EXPECT_EQ(console.column, 1);
  }
}

TEST(TextConsole, NumbersHaveASignPlaceAndATrailingBlank) {
  const struct {
    std::int64_t value;
    std::string text;
  } rows[] = {{233, " 233 "}, {0, " 0 "}, {-5, "-5 "}, {-12, "-12 "}, {945123, " 945123 "}};
  for (const auto& row : rows) {
    TextConsole console = makeScriptedConsole();
    writeNumber(console, row.value);
    EXPECT_EQ(textAt(console, 1, 1, static_cast<int>(row.text.size())), row.text);
    // " 233 " takes five cells, so the cursor stands in column 6.
    EXPECT_EQ(console.column, static_cast<int>(row.text.size()) + 1);
  }
}

TEST(TextConsole, ClearKeepsTheColourAndCellsKeepTheirs) {
  TextConsole console = makeScriptedConsole();
  EXPECT_EQ(console.colour, 15);
  setColour(console, 4);
  // Five bytes in UTF-8 but two cells: the grid counts characters, not bytes.
  write(console, "é█");
  setColour(console, 9);
  EXPECT_EQ(support::colourAt(console, 1, 1), 4);
  EXPECT_EQ(textAt(console, 1, 1, 2), "é█");
  clearScreen(console);
  EXPECT_EQ(console.colour, 9);
  EXPECT_EQ(cursorOf(console), (Cursor{1, 1}));
  EXPECT_EQ(textAt(console, 1, 1, 2), "  ");
}

TEST(TextConsole, RandomSourceStartsTheSameEveryRun) {
  for (int run = 0; run < 2; ++run) {
    TextConsole console = makeScriptedConsole();
    // Compared exactly, since a fixed starting state must give the same floats in each new
    // console.
    EXPECT_EQ(randomUnit(console), 0.7055475115776062f);
    EXPECT_EQ(randomUnit(console), 0.5334240198135376f);
  }
}

TEST(TextConsole, ClockCountsHundredthsAndRestartsAtMidnight) {
  TextConsole console = makeScriptedConsole();
  ScriptedBackend& backend = script(console);
  // 13:05:07 is 47107 seconds; the .429 must be cut to 42 hundredths, not rounded to 43.
  backend.clock = ((13 * 60 + 5) * 60 + 7) + 0.429;  // 13:05:07.42 and a bit
  EXPECT_EQ(secondsSinceMidnight(console), static_cast<float>(4710742 / 100.0));
  backend.clock = 86399.99;
  // The second reading falls 0.02 later, at 86400.01, which must come out as about 0.01.
  backend.clockStep = 0.02;
  const float beforeMidnight = secondsSinceMidnight(console);
  const float afterMidnight = secondsSinceMidnight(console);
  EXPECT_LT(afterMidnight, beforeMidnight);
  EXPECT_LT(afterMidnight, 0.02f);
  // Polling moves the scripted clock on too, across midnight the same way.
  backend.clock = 86399.9995;
  backend.script.push_back({"k"});
  pollKey(console);
  EXPECT_LT(backend.clock, 0.02);
}

TEST(TextConsole, KeysComeInOrderAndPollNeverWaits) {
  TextConsole console = makeScriptedConsole();
  support::pressKeys(console, {support::kUp, "7"});
  // Enter is expected on the sixth call, after two keys and three empty answers.
  script(console).script.push_back({support::kEnter, 5});
  EXPECT_EQ(pollKey(console), support::kUp);
  EXPECT_EQ(pollKey(console), "7");
  EXPECT_EQ(pollKey(console), "");  // polls 3 and 4: nothing yet
  EXPECT_EQ(pollKey(console), "");
  EXPECT_EQ(pollKey(console), "");
  EXPECT_EQ(pollKey(console), support::kEnter);
  // With the script used up a poll throws, so code that waits for a key in a loop ends instead of
  // spinning forever.
  EXPECT_THROW(pollKey(console), ScriptExhausted);
}

TEST(TextConsole, SleepEndsAtAKeyPressedMeanwhileAndLeavesItQueued) {
  TextConsole console = makeScriptedConsole();
  ScriptedBackend& backend = script(console);
  backend.clock = 100;
  // A key from before the sleep must not cut it short; only "b" does, a quarter of a second in.
  backend.script.push_back({"a", 0, 99});      // typed before the sleep
  backend.script.push_back({"b", 0, 100.25});  // typed during it
  sleepSeconds(console, 1);
  EXPECT_DOUBLE_EQ(backend.clock, 100.25);
  EXPECT_EQ(pollKey(console), "a");
  EXPECT_EQ(pollKey(console), "b");

  const double before = backend.clock;
  sleepSeconds(console, 1);  // nothing typed: the whole second
  EXPECT_DOUBLE_EQ(backend.clock, before + 1);
}

}  // namespace
}  // namespace velmorantis

namespace velmorantis {
namespace {

TEST(TerminalClock, EveryReadingOfTheDayIsTheExactQuotientRounded) {
  // 8,640,000 is the number of hundredths in 24 hours, so the loop covers each possible reading.
  for (std::int64_t hundredths = 0; hundredths < 8'640'000; ++hundredths) {
    const float exact = static_cast<float>(static_cast<double>(hundredths) / 100);
    if (clockReading(hundredths) != exact) {
      // FAIL leaves the test at the first mismatch, so a wrong formula reports one value and not
      // millions.
      FAIL() << hundredths;
    }
  }
}

}  // namespace
}  // namespace velmorantis
