// Times a counting loop against the clock: the figure of the "CPU MHz: "
// line, and the calibration rate that paces the banners.
#pragma once

#include <cstdint>

#include "core/calculator_state.hpp"
#include "screen/text_console.hpp"

namespace velmorantis {

// The figure shown for a calibration rate, rounded with ties to even.
std::int64_t speedFigure(double loopsPerSecond);

// Measures for 1 + randomUnit seconds, writes the line at row 1 in the
// colour the logo left, then pauses a second (a key ends the pause).
void showCpuSpeed(CalculatorState& state, TextConsole& console);

}  // namespace velmorantis
