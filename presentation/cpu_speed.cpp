#include "presentation/cpu_speed.hpp"

#include <cmath>

#include "presentation/banners.hpp"

namespace velmorantis {

std::int64_t speedFigure(double loopsPerSecond) {
  const double figure = std::nearbyint(loopsPerSecond * 25.04 / 795);
  // Far beyond any real rate; only keeps the conversion defined.
  constexpr double kLimit = 1e15;
  if (!(figure >= 0)) return 0;
  if (figure > kLimit) return static_cast<std::int64_t>(kLimit);
  return static_cast<std::int64_t>(figure);
}

void showCpuSpeed(CalculatorState& state, TextConsole& console) {
  state.measureSeconds = 1 + static_cast<double>(randomUnit(console));
  state.loopCount = 0;
  const double start = secondsSinceMidnight(console);
  state.waitUntil = start + state.measureSeconds;
  while (calibrationPass(state, console, start)) {
  }

  state.loopsPerSecond = state.loopCount / state.measureSeconds;
  state.cpuMHz = speedFigure(state.loopsPerSecond);

  moveTo(console, 1, 1);
  write(console, "CPU MHz: ");
  writeNumber(console, state.cpuMHz);
  writeLine(console);
  sleepSeconds(console, 1);
}

}  // namespace velmorantis
