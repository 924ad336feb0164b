/*
 * Replays scripted keys against a simulated clock, so a sleep takes no real time. The clock holds
 * seconds within a day, and readings and sleeps move it. Keys reach the queue in script order, so
 * one that is not due holds back those behind it.
 */
#include "screen/scripted_backend.hpp"

#include <cmath>

namespace velmorantis {

namespace {

constexpr double kDay = 86400;

bool isDue(const ScriptedKey& key, const ScriptedBackend& backend) {
  return key.afterPolls <= backend.polls && key.atSeconds <= backend.clock;
}

}  // namespace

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

// In binary 0.29 * 100 falls just under 29; the small addition keeps floor from giving 28.
float readScriptedClock(ScriptedBackend& backend) {
  // Whole hundredths, as the system clock gives them.
  const double hundredths = std::floor(backend.clock * 100 + 1e-6);
  advanceScriptedClock(backend);
  return static_cast<float>(hundredths / 100);
}

void scriptedSleep(ScriptedBackend& backend, KeyQueue& queue, int seconds) {
  // Keys pressed before the call are already in the queue; they do not
  // shorten the wait.
  pressDueKeys(backend, queue);
  const double start = backend.clock;
  const bool unlimited = seconds == 0;
  const double end = start + seconds;
  if (!backend.script.empty()) {
    const ScriptedKey& next = backend.script.front();
    // Polls stand still during a sleep, so a key short of them cannot end it.
    if (next.afterPolls <= backend.polls && next.atSeconds > start &&
        (unlimited || next.atSeconds <= end)) {
      backend.slept += next.atSeconds - start;
      backend.clock = next.atSeconds;
      pressDueKeys(backend, queue);
      return;
    }
  }
  // Zero seconds waits for a key alone; if none can come, the clock stays put.
  if (!unlimited) {
    backend.slept += seconds;
    backend.clock = end >= kDay ? end - kDay : end;
  }
}

}  // namespace velmorantis
