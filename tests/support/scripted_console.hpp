// A console device for tests: keys, clock and date come from a script,
// and the bell is counted. Nothing touches the terminal.
#pragma once

#include <cstdint>
#include <deque>
#include <stdexcept>

#include "console/text_console.hpp"

namespace velmorantis {

// A key of the script. It is pressed once afterPolls polls have been made
// in all and the clock has reached atSeconds.
struct ScriptedKey {
  KeyCode key;
  std::uint64_t afterPolls = 0;
  double atSeconds = -1;
};

// Thrown by pollKey when the script has no key left to give, so that a
// test driving the whole program ends instead of polling forever.
struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("the scripted console has no key left") {}
};

struct ScriptedBackend {
  std::deque<ScriptedKey> script;  // keys not yet pressed, in order
  double clock = 12 * 3600.0;      // seconds since midnight of the next reading
  double clockStep = 0.001;        // added after every reading; 0 stops the clock
  int year = 2026;
  int bells = 0;            // bells sounded
  std::uint64_t polls = 0;  // pollKey calls so far
  double slept = 0;         // seconds spent in sleepSeconds
  bool closed = false;      // closeConsole was called
};

// A console whose device is a fresh script.
TextConsole makeScriptedConsole();
ScriptedBackend& script(TextConsole& console);

// Moves the keys whose moment has come from the script into the queue.
void pressDueKeys(ScriptedBackend& backend, KeyQueue& queue);
// The clock moves on by its step, restarting at midnight.
void advanceScriptedClock(ScriptedBackend& backend);

}  // namespace velmorantis
