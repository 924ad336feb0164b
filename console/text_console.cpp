/*
 * Keeps a grid of coloured characters with a cursor, and turns text, numbers and field templates
 * into its cells. The writing calls end in putChar and lineEnd, which decide wrapping and
 * scrolling; they alter only the console's state and flag changed cells, without calling the
 * device. Bell, keys, sleep, clock and year go through the device that openConsole attaches and
 * closeConsole removes. With none attached, time comes from the system, the bell is silent and
 * only keys already queued are returned.
 */
#include "console/text_console.hpp"

#include <cassert>

#include "console/system_clock.hpp"
#include "console/terminal_backend.hpp"
#include "text/ascii.hpp"
#include "text/utf8.hpp"

namespace velmorantis {

namespace {

void blankRow(TextConsole& console, int row) {
  for (int column = 1; column <= kColumns; ++column) console.grid[cellIndex(row, column)] = Cell{};
}

// Column 1 of the next row; at the foot of the scroll area its rows move up
// instead, and row 43, below the area, never moves.
void lineEnd(TextConsole& console) {
  // A line end on row kRows scrolls the area above it and leaves the cursor on kScrollBottom, so
  // later text does not return to the fixed row.
  console.column = 1;
  if (console.row == kRows) console.row = kScrollBottom;
  if (console.row == kScrollBottom) {
    // Rows are copied from the top down, so each is read before it is overwritten.
    for (int row = 1; row < kScrollBottom; ++row) {
      for (int column = 1; column <= kColumns; ++column) {
        console.grid[cellIndex(row, column)] = console.grid[cellIndex(row + 1, column)];
      }
    }
    blankRow(console, kScrollBottom);
    console.changed = true;
  } else {
    ++console.row;
  }
}

// Wraps before writing, not after: a glyph in the last column leaves the cursor at kColumns + 1,
// and the row ends only when another glyph comes. A writeLine that exactly fills a row therefore
// advances one row, not two.
void putChar(TextConsole& console, char32_t glyph) {
  if (console.column > kColumns) lineEnd(console);
  console.grid[cellIndex(console.row, console.column)] =
      Cell{glyph, static_cast<std::uint8_t>(console.colour)};
  ++console.column;
  console.changed = true;
}

// An item that does not fit in the rest of its row starts on the next one.
void writeItem(TextConsole& console, const std::u32string& text) {
  // Ranges from kColumns at column 1 down to 0 at the pending wrap, so the cast never sees a
  // negative. An item longer than a whole row starts at column 1 and is broken by putChar.
  const std::size_t room = static_cast<std::size_t>(kColumns - (console.column - 1));
  if (text.size() > room && console.column != 1) lineEnd(console);
  for (char32_t glyph : text) putChar(console, glyph);
}

bool fieldAt(const std::u32string& pattern, std::size_t pos, std::size_t& end) {
  if (pattern[pos] != U'\\') return false;
  end = pos + 1;
  while (end < pattern.size() && pattern[end] == U' ') ++end;
  return end < pattern.size() && pattern[end] == U'\\';
}

}  // namespace

bool openConsole(TextConsole& console, std::string& error, int inFd, int outFd) {
  console = TextConsole{};
  // Must follow the reset, since opening may already queue keys typed meanwhile.
  return openTerminal(console, error, inFd, outFd);
}

void closeConsole(TextConsole& console) {
  if (console.device != nullptr) console.device->close(console);
  console.device = nullptr;
  console.deviceState.reset();
}

void clearScreen(TextConsole& console) {
  // The cells return to their default, but the current colour stays as set.
  console.grid.fill(Cell{});
  console.row = 1;
  console.column = 1;
  console.changed = true;
  console.cleared = true;
}

void moveTo(TextConsole& console, int row, int column) {
  assert(row >= 1 && row <= kRows && column >= 1 && column <= kColumns);
  if (row < 1 || row > kRows || column < 1 || column > kColumns) return;
  console.row = row;
  console.column = column;
}

void setColour(TextConsole& console, int colour) {
  assert(colour >= kBlack && colour < kPcColourCount);
  if (colour >= kBlack && colour < kPcColourCount) console.colour = colour;
}

void write(TextConsole& console, std::string_view text) { writeItem(console, decodeUtf8(text)); }

void writeLine(TextConsole& console, std::string_view text) {
  write(console, text);
  lineEnd(console);
}

void writeNumber(TextConsole& console, std::int64_t value) {
  // Sign place, digits, one trailing blank.
  std::string text(1, value < 0 ? '-' : ' ');
  text += std::to_string(magnitude(value));
  text += ' ';
  write(console, text);
}

void writeFormatted(TextConsole& console, std::string_view fieldTemplate,
                    std::initializer_list<std::string_view> items) {
  const std::u32string pattern = decodeUtf8(fieldTemplate);
  std::size_t pos = 0;
  std::size_t end = 0;
  const auto writeLiterals = [&] {
    while (pos < pattern.size() && !fieldAt(pattern, pos, end)) putChar(console, pattern[pos++]);
  };
  for (std::string_view item : items) {
    writeLiterals();
    if (pos >= pattern.size()) break;  // more items than fields
    const std::size_t width = end - pos + 1;
    std::u32string text = decodeUtf8(item);
    text.resize(width, U' ');
    for (char32_t glyph : text) putChar(console, glyph);
    pos = end + 1;
  }
  writeLiterals();
  lineEnd(console);
}

void beep(TextConsole& console) {
  if (console.device != nullptr) console.device->bell(console);
}

KeyCode pollKey(TextConsole& console) {
  if (console.device != nullptr) console.device->poll(console);
  if (console.keys.empty()) return {};
  KeyCode key = std::move(console.keys.front());
  console.keys.pop_front();
  return key;
}

void sleepSeconds(TextConsole& console, int seconds) {
  // A negative count becomes 0, which a device still receives; without one, 0 returns at once.
  if (seconds < 0) seconds = 0;
  if (console.device != nullptr) {
    console.device->sleep(console, seconds);
  } else if (seconds > 0) {
    // No key can come to end it; without a time limit it would never end.
    systemSleep(seconds);
  }
}

float secondsSinceMidnight(TextConsole& console) {
  if (console.device != nullptr) return console.device->clock(console);
  LocalClock clock;
  return systemClock(clock);
}

int currentYear(TextConsole& console) {
  return console.device != nullptr ? console.device->year(console) : systemYear();
}

float randomUnit(TextConsole& console) {
  constexpr std::uint64_t kMultiplier = 0xFD43FD;
  constexpr std::uint64_t kAddend = 0xC39EC3;
  constexpr std::uint64_t kModulus = 1u << 24;
  // The 64-bit product cannot overflow, as both factors stay below 2^24. From state 0 the next is
  // 0xC39EC3, or 12820163, giving about 0.764; the result is never 1.
  console.randomState =
      static_cast<std::uint32_t>((console.randomState * kMultiplier + kAddend) % kModulus);
  // A 24-bit integer over 2^24 is exact in single precision.
  return static_cast<float>(console.randomState) / static_cast<float>(kModulus);
}

}  // namespace velmorantis
