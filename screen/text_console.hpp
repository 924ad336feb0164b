// The text console: an 80 x 43 grid of cells in 16 colours, a cursor, a key
// queue, the clock, the date and a pseudo-random source. Every screen is
// drawn and every key read through these operations; the backend behind
// them is either the real terminal or a script for tests, and nothing
// above this header knows which.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

#include "screen/console_types.hpp"
#include "screen/scripted_backend.hpp"
#include "screen/terminal_backend.hpp"

namespace velmorantis {

struct TextConsole {
  Grid grid{};                          // what the program has drawn
  int colour = kWhite;                  // colour of the characters written from now on
  int row = 1;                          // cursor row, 1..43
  int column = 1;                       // cursor column, 1..81; 81 = past the end of the row
  KeyQueue keys;                        // keys pressed and not yet read
  std::uint32_t randomState = 0x50000;  // 24-bit state of randomUnit
  bool changed = true;                  // grid differs from what the terminal was last sent
  std::variant<ScriptedBackend, TerminalBackend> backend;
};

// A console on a script: for tests, and for anything that draws without a terminal.
TextConsole makeScriptedConsole();
ScriptedBackend& script(TextConsole& console);

// Takes the terminal (standard input and output unless told otherwise). On
// failure the terminal is as it was and error says why.
bool openConsole(TextConsole& console, std::string& error, int inFd = 0, int outFd = 1);
// Gives the terminal back; safe to call more than once.
void closeConsole(TextConsole& console);

void clearScreen(TextConsole& console);
void moveTo(TextConsole& console, int row, int column);
void setColour(TextConsole& console, int colour);
void write(TextConsole& console, std::string_view text);
void writeLine(TextConsole& console, std::string_view text = {});
void writeNumber(TextConsole& console, std::int64_t value);
// Writes the items through the string fields of the template ("\", blanks,
// "\"), each cut or padded to its field, then ends the line.
void writeFormatted(TextConsole& console, std::string_view fieldTemplate,
                    std::initializer_list<std::string_view> items);
void beep(TextConsole& console);
KeyCode pollKey(TextConsole& console);
void sleepSeconds(TextConsole& console, int seconds);
float secondsSinceMidnight(TextConsole& console);
int currentYear(TextConsole& console);
float randomUnit(TextConsole& console);

// The text of a row as UTF-8, and the cell at a place: for tests and tools.
std::string rowText(const TextConsole& console, int row);
const Cell& cellAt(const TextConsole& console, int row, int column);

}  // namespace velmorantis
