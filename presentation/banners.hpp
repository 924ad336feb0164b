// The three banners over the bottom box (rows 35 to 41), the key wait that
// rotates them while it polls, and the short pause.
#pragma once

#include <string>
#include <string_view>

#include "console/text_console.hpp"
#include "state/calculator_state.hpp"

namespace velmorantis {

// text centred in width columns (the odd blank on the right), padded with blanks.
std::string centred(std::string_view text, std::size_t width);

void drawFreewareBanner(const CalculatorState& state, TextConsole& console);
void drawAdSpaceBanner(const CalculatorState& state, TextConsole& console);
// Banner 3 ends with the short pause; its lines alone are for a front end
// that pauses on its own clock.
void drawVisitBanner(CalculatorState& state, TextConsole& console);
void drawVisitBannerLines(const CalculatorState& state, TextConsole& console);
// Banner 1, 2, 3, 1, ... in turn.
void rotateBanner(CalculatorState& state, TextConsole& console);
// The next banner of the cycle without banner 3's pause; true when the
// banner drawn was banner 3, whose pause the caller then owes.
bool drawNextBanner(CalculatorState& state, TextConsole& console);

// The rotation's tick, which every poll of the key wait gives: one
// addition and one comparison, and the next banner once the polls since
// the last exceed nine seconds' worth of calibration passes.
inline void bannerTick(CalculatorState& state, TextConsole& console) {
  state.pollCount += 1;
  if (state.pollCount > 9 * state.loopsPerSecond) {
    rotateBanner(state, console);
    state.pollCount = 0;
  }
}

// One pass of the key wait: one poll and one tick. Its cost against a
// calibration pass sets the time between banners. True when a key was read.
inline bool keyWaitPass(CalculatorState& state, TextConsole& console) {
  state.key = pollKey(console);
  bannerTick(state, console);
  return !state.key.empty();
}

// Polls until a key arrives and leaves it in state.key. Idle time is
// measured by counting polls against the calibration rate: past nine
// seconds' worth of calibration passes the next banner is drawn.
void waitKey(CalculatorState& state, TextConsole& console);

// 0.1 second by the clock, keys left waiting.
void shortPause(CalculatorState& state, TextConsole& console);

// Whether reading, taken after start, is still before deadline
// (start + length); a reading smaller than start has passed midnight.
inline bool clockBefore(double start, double reading, double deadline) {
  constexpr double kDay = 86400;
  if (reading < start) reading += kDay;
  return reading < deadline;
}

}  // namespace velmorantis
