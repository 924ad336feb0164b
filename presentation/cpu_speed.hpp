// Times a counting loop against the clock: the figure of the "CPU MHz: "
// line, and the calibration rate that paces the banners.
#pragma once

#include <cstdint>

#include "console/text_console.hpp"
#include "presentation/banners.hpp"
#include "state/calculator_state.hpp"

namespace velmorantis {

// The figure shown for a calibration rate, rounded with ties to even.
std::int64_t speedFigure(double loopsPerSecond);

// One pass of the calibration loop: one addition, one clock read, one
// comparison; nothing else, for the figure and the banner interval rest on
// its cost. True while the measurement that began at start goes on.
inline bool calibrationPass(CalculatorState& state, TextConsole& console, double start) {
  state.loopCount += 1;
  return clockBefore(start, secondsSinceMidnight(console), state.waitUntil);
}

// Measures for 1 + randomUnit seconds, writes the line at row 1 in the
// colour the logo left, then pauses a second (a key ends the pause).
void showCpuSpeed(CalculatorState& state, TextConsole& console);
// The end of the measurement: the rate and the figure from the passes
// counted, and the line at row 1.
void showSpeedLine(CalculatorState& state, TextConsole& console);

}  // namespace velmorantis
