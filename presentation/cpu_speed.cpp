#include "presentation/cpu_speed.hpp"

#include <cmath>

#include "presentation/banners.hpp"
#include "presentation/presentation_layout.hpp"

namespace velmorantis {

std::int64_t speedFigure(double loopsPerSecond) {
  // The scale of the machine the figure was first calibrated on: 795
  // passes a second there were a 25.04 MHz processor. A build whose pass
  // runs at another speed shows another figure; only the banners' pace
  // depends on loopsPerSecond itself.
  constexpr double kReferenceMHz = 25.04;
  constexpr double kReferencePasses = 795;
  const double figure = std::nearbyint(loopsPerSecond * kReferenceMHz / kReferencePasses);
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
  showSpeedLine(state, console);
  sleepSeconds(console, 1);
}

void showSpeedLine(CalculatorState& state, TextConsole& console) {
  state.loopsPerSecond = state.loopCount / state.measureSeconds;
  state.cpuMHz = speedFigure(state.loopsPerSecond);

  moveTo(console, kSpeedRow, kSpeedColumn);
  write(console, "CPU MHz: ");
  writeNumber(console, state.cpuMHz);
  writeLine(console);
}

}  // namespace velmorantis
