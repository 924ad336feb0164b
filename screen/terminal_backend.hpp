// The console's backend on a real terminal.
#pragma once

#include <string>

namespace velmorantis {

struct TextConsole;

struct TerminalBackend {
  int inFd = 0;
  int outFd = 1;
};

bool openTerminal(TerminalBackend& terminal, std::string& error);
void closeTerminal(TerminalBackend& terminal);
void terminalPoll(TerminalBackend& terminal, TextConsole& console);
void terminalSleep(TerminalBackend& terminal, TextConsole& console, int seconds);
float terminalClock(TerminalBackend& terminal, TextConsole& console);
int terminalYear();
void terminalBell(TerminalBackend& terminal);

}  // namespace velmorantis
