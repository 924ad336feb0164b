// Draws a known grid through the real terminal backend and answers keys,
// for the end-to-end tests of the terminal layer:
//   Esc ends with status 0, "c" crashes (SIGSEGV), "a" aborts through an
//   uncaught exception, "x" changes one cell, "s" changes many over a few
//   hundred frames, and every key's bytes are shown on row 43.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>

#include "console/text_console.hpp"

namespace {

using namespace velmorantis;

void drawKnownGrid(TextConsole& console) {
  // Row r, column c: a glyph from the set the program uses, colour by column.
  const char* glyphs[] = {"─", "│", "┌", "┐", "└", "┘", "┬", "┴",
                          "┼", "═", "█", "à", "é", "A", "7", "%"};
  for (int row = 1; row <= 42; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const bool blank = (row * 7 + column) % 5 == 0;
      moveTo(console, row, column);
      setColour(console, (row + column) % 16);
      write(console, blank ? " " : glyphs[(row * 3 + column) % 16]);
    }
  }
  moveTo(console, 43, 1);
  setColour(console, 15);
  write(console, "pronto");
}

// Changes cells all over the grid; flushing between the changes, what the
// terminal ends up showing was sent as many small frames, else as one.
void scramble(TextConsole& console, bool flushing) {
  const char* glyphs[] = {" ", "#", "─", "█", "é", "q", "┼", "═"};
  unsigned state = 12345;
  for (int change = 0; change < 3000; ++change) {
    state = state * 1103515245u + 12345u;
    const unsigned value = state >> 8;
    moveTo(console, static_cast<int>(value % 42) + 1, static_cast<int>(value / 42 % 80) + 1);
    setColour(console, static_cast<int>(value / 3360 % 16));
    write(console, glyphs[value / 53760 % 8]);
    if (flushing && change % 10 == 0) pollKey(console);
  }
}

}  // namespace

int main(int argc, char** argv) {
  TextConsole console;
  std::string error;
  if (!openConsole(console, error)) {
    std::fprintf(stderr, "grid_demo: %s\n", error.c_str());
    return 1;
  }
  if (argc > 1) std::ofstream(argv[1]) << getpid() << "\n";
  drawKnownGrid(console);
  // "scrambled": the grid as "s" leaves it, drawn in one frame.
  KeyCode key = argc > 2 && std::string(argv[2]) == "scrambled" ? "s" : "";
  if (!key.empty()) scramble(console, false);
  for (;; key = pollKey(console)) {
    if (key.empty()) continue;
    if (key == "\x1b") break;
    if (key == "c") std::raise(SIGSEGV);
    if (key == "a") throw std::runtime_error("uncaught");
    if (key == "s" && argc <= 2) scramble(console, true);
    if (key == "x") {
      moveTo(console, 1, 1);
      setColour(console, 14);
      write(console, "X");
    }
    std::string shown = "key";
    for (char byte : key) shown += " " + std::to_string(static_cast<unsigned char>(byte));
    moveTo(console, 43, 1);
    setColour(console, 15);
    write(console, shown + std::string(40 - shown.size() % 40, ' '));
  }
  closeConsole(console);
  return 0;
}
