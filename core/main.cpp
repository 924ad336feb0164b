#include <string>

#include "screen/text_console.hpp"

int main() {
  velmorantis::TextConsole console;
  std::string error;
  if (!velmorantis::openConsole(console, error)) return 1;
  velmorantis::closeConsole(console);
  return 0;
}
