// The text console: an 80 x 43 grid of cells in 16 colours, a cursor, a key
// queue, the clock, the date and a pseudo-random source. Every screen is
// drawn and every key read through these operations; nothing above this
// header knows what device is behind them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "console/console_types.hpp"
#include "console/pc_colours.hpp"

namespace velmorantis {

struct TextConsole;

// What a console needs from the world beyond its grid, as one set of
// operations: the real terminal provides them (openConsole), and a test
// provides a script. A console with no device draws into its grid only,
// never has a key, and reads the system's clock and date.
struct ConsoleDevice {
  void (*poll)(TextConsole&);                // make the grid visible; queue the keys that came
  void (*sleep)(TextConsole&, int seconds);  // as sleepSeconds, keys queued meanwhile
  float (*clock)(TextConsole&);              // secondsSinceMidnight
  int (*year)(TextConsole&);
  void (*bell)(TextConsole&);  // with whatever the grid has new
  void (*close)(TextConsole&);
};

struct TextConsole {
  Grid grid{};                          // what the program has drawn
  int colour = kWhite;                  // colour of the characters written from now on
  int row = 1;                          // cursor row, 1..43
  int column = 1;                       // cursor column, 1..81; 81 = past the end of the row
  KeyQueue keys;                        // keys pressed and not yet read
  std::uint32_t randomState = 0x50000;  // 24-bit state of randomUnit
  bool changed = true;                  // grid differs from what the device was last shown
  // The whole grid was blanked since then (changed is set too): the device
  // erases for real.
  bool cleared = false;
  const ConsoleDevice* device = nullptr;  // none: a grid only
  std::shared_ptr<void> deviceState;      // the device's own record
};

// The device's own record, of the type the device keeps there.
template <typename DeviceState>
DeviceState& deviceState(TextConsole& console) {
  return *static_cast<DeviceState*>(console.deviceState.get());
}

// Takes the terminal (standard input and output unless told otherwise). On
// failure the terminal is exactly as it was and error says why.
bool openConsole(TextConsole& console, std::string& error, int inFd = 0, int outFd = 1);
// Gives the terminal back and removes what openConsole installed; safe to
// call more than once.
void closeConsole(TextConsole& console);

void clearScreen(TextConsole& console);
void moveTo(TextConsole& console, int row, int column);
// One of the 16 PC colours (PcColour); any other number is ignored.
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

}  // namespace velmorantis
