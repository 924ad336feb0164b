// Draws a known grid through the real terminal backend and answers keys,
// for the end-to-end tests of the terminal layer:
//   Esc ends with status 0, "c" crashes (SIGSEGV), "a" aborts through an
//   uncaught exception, "x" changes one cell, and every key's bytes are
//   shown on row 43.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>

#include "screen/text_console.hpp"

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
  for (;;) {
    const KeyCode key = pollKey(console);
    if (key.empty()) continue;
    if (key == "\x1b") break;
    if (key == "c") std::raise(SIGSEGV);
    if (key == "a") throw std::runtime_error("uncaught");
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
