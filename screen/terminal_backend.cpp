#include "screen/terminal_backend.hpp"

#include "screen/text_console.hpp"

namespace velmorantis {

bool openTerminal(TerminalBackend&, std::string& error) {
  error = "terminale non disponibile";
  return false;
}
void closeTerminal(TerminalBackend&) {}
void terminalPoll(TerminalBackend&, TextConsole&) {}
void terminalSleep(TerminalBackend&, TextConsole&, int) {}
float terminalClock(TerminalBackend&, TextConsole&) { return 0; }
int terminalYear() { return 2026; }
void terminalBell(TerminalBackend&) {}

}  // namespace velmorantis
