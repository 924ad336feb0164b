#include "support/scripted_console.hpp"

#include <cmath>
#include <memory>

namespace velmorantis {

namespace {

constexpr double kDay = 86400;

bool isDue(const ScriptedKey& key, const ScriptedBackend& backend) {
  return key.afterPolls <= backend.polls && key.atSeconds <= backend.clock;
}

void scriptedPoll(TextConsole& console) {
  ScriptedBackend& backend = script(console);
  pressDueKeys(backend, console.keys);
  ++backend.polls;
  // Time passes while the program polls, so keys due by the clock come.
  advanceScriptedClock(backend);
  if (console.keys.empty() && backend.script.empty()) throw ScriptExhausted{};
}

float scriptedClock(TextConsole& console) {
  ScriptedBackend& backend = script(console);
  // Whole hundredths, as the system clock gives them.
  const double hundredths = std::floor(backend.clock * 100 + 1e-6);
  advanceScriptedClock(backend);
  return static_cast<float>(hundredths / 100);
}

// Waits on the scripted clock: until the next key of the script that is
// due within the time, or for the whole time. Keys pressed before the call
// are already in the queue; they do not shorten the wait.
void scriptedSleep(TextConsole& console, int seconds) {
  ScriptedBackend& backend = script(console);
  KeyQueue& queue = console.keys;
  pressDueKeys(backend, queue);
  const double start = backend.clock;
  const bool unlimited = seconds == 0;
  const double end = start + seconds;
  if (!backend.script.empty()) {
    const ScriptedKey& next = backend.script.front();
    if (next.afterPolls <= backend.polls && next.atSeconds > start &&
        (unlimited || next.atSeconds <= end)) {
      backend.slept += next.atSeconds - start;
      backend.clock = next.atSeconds;
      pressDueKeys(backend, queue);
      return;
    }
  }
  if (!unlimited) {
    backend.slept += seconds;
    backend.clock = end >= kDay ? end - kDay : end;
  }
}

int scriptedYear(TextConsole& console) { return script(console).year; }
void scriptedBell(TextConsole& console) { ++script(console).bells; }
void scriptedClose(TextConsole& console) { script(console).closed = true; }

constexpr ConsoleDevice kScriptedDevice = {scriptedPoll, scriptedSleep, scriptedClock,
                                           scriptedYear, scriptedBell,  scriptedClose};

}  // namespace

TextConsole makeScriptedConsole() {
  TextConsole console;
  console.device = &kScriptedDevice;
  console.deviceState = std::make_shared<ScriptedBackend>();
  return console;
}

ScriptedBackend& script(TextConsole& console) { return deviceState<ScriptedBackend>(console); }

void advanceScriptedClock(ScriptedBackend& backend) {
  backend.clock += backend.clockStep;
  if (backend.clock >= kDay) backend.clock -= kDay;
}

void pressDueKeys(ScriptedBackend& backend, KeyQueue& queue) {
  while (!backend.script.empty() && isDue(backend.script.front(), backend)) {
    queue.push_back(std::move(backend.script.front().key));
    backend.script.pop_front();
  }
}

}  // namespace velmorantis
